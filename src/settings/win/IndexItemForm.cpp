/*
 * Runs the dialog that edits one folder to index and tries it out with a test scan, and reshapes
 * the same window into a viewer of the whole index. Execute and ShowIndexViewer create the window
 * if needed, fill it and enter RunModal, which waits until a handler sets modalResult_. A test
 * scan goes from TestButtonClick to a worker thread, which posts its result back as a message, and
 * ScanDone then shows it and joins the thread. Controls are touched on the main thread alone; the
 * worker sees just its job, the window handle and the stop token in scan_.
 */
#include "settings/win/IndexItemForm.h"

#include <commctrl.h>
#include <objbase.h>
#include <shobjidl.h>

#include "support/MyShellCtrlsCore.h"
#include "support/TextFile.h"
#include "ui/Com.h"
#include "ui/Dpi.h"
#include "ui/Subclass.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// The worker's result reaches the dialog as this message; lParam owns a
// TTestScanResult.
constexpr UINT kMsgTestScanDone = WM_APP + 200;
constexpr UINT_PTR kTimer1 = 1;
constexpr UINT_PTR kSubclassId = 0x4949;  // "II"
// Counted on from 201 to 210, the ids stay clear of the system's IDOK (1) and IDCANCEL (2), so Esc
// and the Cancel button arrive as different commands.
enum : int {
  kIdPath = 201, kIdBrowse, kIdExtensions, kIdLevel, kIdItems, kIdMemo, kIdTest, kIdStop, kIdOk, kIdCancel,
};

// The buffer has room for the terminating null: "lnk;exe" gives n = 7 and 8 characters.
// GetWindowTextLengthW may report more than the text holds, so the length comes from what was
// really copied; an empty or failed read gives an empty string.
String WindowText(HWND h) {
  const int n = ::GetWindowTextLengthW(h);
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(h, buf.data(), n + 1);
  return FromW(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
}

void SetText(HWND h, const String& text) { ::SetWindowTextW(h, W(text)); }

}  // namespace

TIndexItemForm::TIndexItemForm(TIndexItemFormDeps deps) : deps_(std::move(deps)) {}

TIndexItemForm::~TIndexItemForm() {
  // The scan writes only its own result, but it must end before the state it
  // reads (the stop token) goes away.
  scan_.RequestStop();
  // Destroying a std::thread that is still joinable ends the program, so this waits until the scan
  // returns, however long it takes to notice the stop.
  if (worker_.joinable()) worker_.join();
  DestroyHandle();
}

// A window that already exists is reused with its controls and their texts, so callers must fill
// in what they show each time. The new window lacks WS_VISIBLE and stays hidden until RunModal.
bool TIndexItemForm::CreateDialogWindow(HWND owner) {
  if (HandleAllocated()) return true;
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
  // The size of the client area, which AdjustWindowRectEx then grows by the frame and caption. The
  // width of 547 is the 531 wide controls plus a margin of 8 on both sides.
  RECT r{0, 0, ScaleDpi(547), ScaleDpi(544)};
  ::AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Centred on the owner (or the screen without one).
  RECT o{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (owner && ::IsWindowVisible(owner)) ::GetWindowRect(owner, &o);
  // An owner from 100 to 1100 and a dialog 600 wide give 100 + (1000 - 600) / 2 = 300. A dialog
  // wider than its owner sticks out equally on both sides.
  const int x = o.left + ((o.right - o.left) - w) / 2;
  const int y = o.top + ((o.bottom - o.top) - h) / 2;
  return CreateHandle(kIndexItemFormClass, kIndexItemCaption, style, WS_EX_DLGMODALFRAME, owner, x, y, w, h);
}

// Runs inside WM_CREATE, so the control handles are set before CreateDialogWindow returns and its
// callers can use them at once.
void TIndexItemForm::CreateControls() {
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  HWND self = Handle();
  // The negative height asks for a character height rather than a cell height. Controls don't own
  // the font they are given, so font_ and boldFont_ must outlive them; the destructor destroys the
  // window before these members go.
  font_.reset(::CreateFontW(-ScaleDpi(12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Segoe UI"));
  boldFont_.reset(::CreateFontW(-ScaleDpi(12), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                L"Segoe UI"));
  // Positions and sizes are passed unscaled and go through ScaleDpi here, so callers must not
  // scale them first. For a child window the menu argument carries the control's id.
  auto make = [&](DWORD ex, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h,
                  int id) {
    HWND c = ::CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, ScaleDpi(x), ScaleDpi(y), ScaleDpi(w),
                               ScaleDpi(h), self, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst, nullptr);
    ::SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    return c;
  };
  // The group box fills its inside in the dialog's colour (a group box
  // paints only its frame, and the dialog clips it out of its own
  // background); it lies beneath the controls it holds.
  groupBox_ = make(0, L"BUTTON", L"", BS_GROUPBOX | WS_CLIPSIBLINGS, 8, 4, 531, 186, 0);
  SetSubclass(groupBox_, &TIndexItemForm::GroupBoxProc, kSubclassId, 0);
  // The static labels have no member of their own; this list is the one place that keeps their
  // handles, so a label added to the group box must be pushed here or the viewer will leave it
  // visible.
  std::vector<HWND>& group = groupControls_;
  group.clear();
  group.push_back(make(0, L"STATIC", L"Index path:", SS_LEFT, 20, 24, 300, 16, 0));
  pathEdit_ = make(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, 20, 42, 420, 23, kIdPath);
  browseButton_ = make(0, L"BUTTON", L"Browse", WS_TABSTOP | BS_PUSHBUTTON, 448, 41, 80, 25, kIdBrowse);
  group.push_back(make(0, L"STATIC",
                       L"File extensions: (example lnk;exe). If folders should be added, add \\ (example "
                       L"lnk;\\;exe). If all should be added leave this field empty.",
                       SS_LEFT, 20, 72, 508, 32, 0));
  extensionEdit_ = make(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, 20, 106, 508, 23, kIdExtensions);
  group.push_back(make(0, L"STATIC", L"Max sub folder index level depth: (number), 0 = don't index sub folders.",
                       SS_LEFT, 20, 136, 508, 16, 0));
  levelEdit_ = make(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, 20, 154, 100, 23, kIdLevel);
  itemsLabel_ = make(0, L"STATIC", L"Items found:", SS_LEFT, 8, 196, 531, 18, kIdItems);
  ::SendMessageW(itemsLabel_, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_.get()), FALSE);
  testMemo_ = make(WS_EX_CLIENTEDGE, L"EDIT", L"",
                   WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_READONLY,
                   8, 216, 531, 280, kIdMemo);
  // Long scans and the whole index exceed the default 30000 characters.
  ::SendMessageW(testMemo_, EM_SETLIMITTEXT, 0, 0);
  testButton_ = make(0, L"BUTTON", L"Test", WS_TABSTOP | BS_PUSHBUTTON, 8, 506, 90, 28, kIdTest);
  // Stop lies exactly on top of Test, so the two must not be shown together.
  stopButton_ = make(0, L"BUTTON", L"Stop", WS_TABSTOP | BS_PUSHBUTTON, 8, 506, 90, 28, kIdStop);
  ::ShowWindow(stopButton_, SW_HIDE);
  okButton_ = make(0, L"BUTTON", L"OK", WS_TABSTOP | BS_PUSHBUTTON, 355, 506, 88, 28, kIdOk);
  cancelButton_ = make(0, L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 451, 506, 88, 28, kIdCancel);
  // These edits share EditProc, which makes Enter in any of them start the test scan. The form's
  // pointer travels with the subclass.
  for (HWND e : {pathEdit_, extensionEdit_, levelEdit_})
    SetSubclass(e, &TIndexItemForm::EditProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  ::SetWindowPos(groupBox_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Kept for the viewer, which hides the whole group.
  group.insert(group.end(), {groupBox_, pathEdit_, browseButton_, extensionEdit_, levelEdit_});
}

// Returns the texts as typed; the depth stays a string and nothing is checked here.
TScanRow TIndexItemForm::Row() const {
  return TScanRow{WindowText(pathEdit_), WindowText(extensionEdit_), WindowText(levelEdit_)};
}

void TIndexItemForm::SetRow(const TScanRow& row) {
  SetText(pathEdit_, row.path);
  SetText(extensionEdit_, row.extensions);
  SetText(levelEdit_, row.level);
}

// The result is reset first, as one left from an earlier run would end the loop at once. An owner
// that was already disabled is left so. The owner is enabled again before the dialog hides,
// because Windows would otherwise activate some other window.
void TIndexItemForm::RunModal(HWND owner) {
  modalResult_ = TModalResult::None;
  const bool disableOwner = owner && ::IsWindowEnabled(owner);
  if (disableOwner) ::EnableWindow(owner, FALSE);
  Show(SW_SHOW);
  ::SetForegroundWindow(Handle());
  RunModalLoop(Handle(), [this] { return modalResult_ != TModalResult::None; });
  if (disableOwner) ::EnableWindow(owner, TRUE);
  Hide();
}

// The caller's row is written only on OK; after a cancel or a failed window creation it keeps its
// old values.
bool TIndexItemForm::Execute(HWND owner, TScanRow& row) {
  viewer_ = false;
  if (!CreateDialogWindow(owner)) return false;
  SetRow(row);
  SetText(testMemo_, String());
  RunModal(owner);
  if (modalResult_ != TModalResult::Ok) return false;
  row = Row();
  return true;
}

void TIndexItemForm::ShowIndexViewer(HWND owner, const TIndexStore* index) {
  viewer_ = true;
  if (!CreateDialogWindow(owner)) return;
  SetCaption(kIndexViewerCaption);
  SetRow(TScanRow{});
  for (HWND c : groupControls_) ::ShowWindow(c, SW_HIDE);
  RECT box, test;
  ::GetWindowRect(groupBox_, &box);
  ::GetWindowRect(testButton_, &test);
  ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&box), 2);
  ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&test), 2);
  // Hidden controls keep their rectangles, so the group box still marks the free area. Unscaled,
  // the box starts at 4 and Test at 506: the label takes 18, and the memo runs from 22 with a
  // height of 506 - 4 - 18 = 484.
  const int labelH = ScaleDpi(18);
  ::MoveWindow(itemsLabel_, box.left, box.top, box.right - box.left, labelH, TRUE);
  ::MoveWindow(testMemo_, box.left, box.top + labelH, box.right - box.left, test.top - box.top - labelH, TRUE);
  // Without these buttons the viewer is left through WM_CLOSE, from the title bar or Esc.
  for (HWND b : {testButton_, okButton_, cancelButton_}) ::ShowWindow(b, SW_HIDE);

  HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // One text set at once: adding a line at a time grows quadratically.
  const TIndexViewerText view = IndexViewerText(index);
  SetText(testMemo_, view.text);
  ::SetCursor(previous ? previous : ::LoadCursorW(nullptr, IDC_ARROW));
  SetText(itemsLabel_, IndexViewerItemsText(view.lines));
  ::SendMessageW(testMemo_, EM_SETSEL, 0, 0);
  ::SendMessageW(testMemo_, EM_SCROLLCARET, 0, 0);
  RunModal(owner);
}

// --- Handlers -------------------------------------------------------------------------

void TIndexItemForm::TestButtonClick() {
  // Enter in an edit gets here too, even while the Test button is hidden, so the guard can't rely
  // on the button. Start comes last because it changes the scan state and must not run when the
  // other checks fail.
  if (viewer_ || !HandleAllocated() || !scan_.Start()) return;
  // Assigning to a std::thread that is still joinable would end the program.
  if (worker_.joinable()) worker_.join();
  SetText(testMemo_, String());
  SetText(itemsLabel_, kItemsScanningText);
  StartTimer(kTimer1, 1000, [this] { Timer1Timer(); });
  ::EnableWindow(okButton_, FALSE);
  ::EnableWindow(cancelButton_, FALSE);
  ::ShowWindow(testButton_, SW_HIDE);
  ::ShowWindow(stopButton_, SW_SHOW);

  const HWND target = Handle();
  // The job holds copies of what it reads; stop stays valid because worker_ is
  // joined before the dialog goes.
  TTestScanJob scan = deps_.testScan ? deps_.testScan(Row()) : TTestScanJob();
  const std::atomic<bool>& stop = scan_.StopToken();
  // The capture of stop refers to the atomic inside scan_, not to the local reference, so it stays
  // good after this method returns. The job is moved in and the window handle copied.
  worker_ = std::thread([scan = std::move(scan), target, &stop] {
    // Made before the scan, so the message carries a result even when there is no job or the scan
    // throws. Ownership passes to the message only if posting succeeds; otherwise the worker frees
    // it.
    auto result = std::make_unique<TTestScanResult>();
    {
      // The scan asks the shell: the thread joins COM for it, as the index's worker does.
      const ComApartment com(COINIT_MULTITHREADED);
      // An exception leaving a thread's function would end the program.
      try {
        if (scan) *result = scan(stop);
      } catch (...) {
        // A failing scan shows what it found so far: nothing.
      }
    }
    // The dialog's controls belong to the main thread: hand the result over.
    if (::PostMessageW(target, kMsgTestScanDone, 0, reinterpret_cast<LPARAM>(result.get()))) result.release();
  });
}

void TIndexItemForm::ScanDone(std::unique_ptr<TTestScanResult> result) {
  StopTimer(kTimer1);
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  // A null result is shown like a scan that found nothing.
  const TTestScanResult r = result ? std::move(*result) : TTestScanResult{};
  // A multi-line edit control breaks lines only at a carriage return and line feed pair.
  SetText(testMemo_, Join(r.paths, u"\r\n"));
  SetText(itemsLabel_, TestScanResultText(static_cast<int>(r.paths.size()), r.scanned));
  ::SendMessageW(testMemo_, EM_SETSEL, 0, 0);
  ::SendMessageW(testMemo_, EM_SCROLLCARET, 0, 0);
  ::EnableWindow(okButton_, TRUE);
  ::EnableWindow(cancelButton_, TRUE);
  ::ShowWindow(testButton_, SW_SHOW);
  ::ShowWindow(stopButton_, SW_HIDE);
  // Posting the result is the worker's last step, so this wait is short. Finished follows the
  // join, so the scan isn't marked as ended while its thread still exists.
  if (worker_.joinable()) worker_.join();
  scan_.Finished();
}

// Only asks for the stop. Test, OK and Cancel come back in ScanDone, once the worker has returned,
// and the timer keeps running until then.
void TIndexItemForm::stopButtonClick() {
  scan_.RequestStop();
  ::ShowWindow(stopButton_, SW_HIDE);
}

// Runs on the main thread each second during a scan; without a text the label keeps what it shows.
void TIndexItemForm::Timer1Timer() {
  if (const auto text = TestScanProgressText(ScannedItemCount.load(), scan_.StopRequested()))
    SetText(itemsLabel_, *text);
}

void TIndexItemForm::BrowseButtonClick() {
  const String current = WindowText(pathEdit_);
  // A typed path that isn't an existing folder opens the picker without a start folder, and
  // cancelling leaves the edit as it was.
  const String start = !current.empty() && DirectoryExists(current) ? current : String();
  const auto picked = deps_.pickFolder ? deps_.pickFolder(Handle(), start) : PickFolderDialog(Handle(), start);
  if (picked) SetText(pathEdit_, *picked);
}

// --- Messages -------------------------------------------------------------------------

LRESULT CALLBACK TIndexItemForm::EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<TIndexItemForm*>(ref);
  // Exceptions must not pass through the system code that calls a window procedure; after one, the
  // message gets its default handling.
  try {
    switch (msg) {
      case WM_GETDLGCODE:
        // The dialog manager would otherwise take Enter for the default button and no WM_CHAR
        // would arrive. Only Enter is claimed, so Tab and Esc keep their usual meaning.
        if (lp && reinterpret_cast<MSG*>(lp)->message == WM_KEYDOWN && reinterpret_cast<MSG*>(lp)->wParam == VK_RETURN)
          return DLGC_WANTALLKEYS;
        break;
      case WM_CHAR:
        if (wp == VK_RETURN) {
          self->TestButtonClick();
          // Swallows the character, since a single-line edit beeps on Enter.
          return 0;
        }
        break;
      case WM_NCDESTROY:
        RemoveSubclass(h, &TIndexItemForm::EditProc, kSubclassId);
        break;
    }
  } catch (...) {
  }
  return DefSubclass(h, msg, wp, lp);
}

LRESULT CALLBACK TIndexItemForm::GroupBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  if (msg == WM_ERASEBKGND) {
    HDC dc = reinterpret_cast<HDC>(wp);
    // Asks the dialog for the brush it gives static controls, so the inside matches its
    // background; the system's button colour stands in when none comes back.
    auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(::GetParent(h), WM_CTLCOLORSTATIC, wp, reinterpret_cast<LPARAM>(h)));
    RECT r{};
    ::GetClientRect(h, &r);
    ::FillRect(dc, &r, brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  if (msg == WM_NCDESTROY) RemoveSubclass(h, &TIndexItemForm::GroupBoxProc, id);
  return DefSubclass(h, msg, wp, lp);
}

LRESULT TIndexItemForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      CreateControls();
      return 0;
    case kMsgTestScanDone:
      // Takes back the ownership that the worker released when it posted the message.
      ScanDone(std::unique_ptr<TTestScanResult>(reinterpret_cast<TTestScanResult*>(lp)));
      return 0;
    case WM_CLOSE:
      // A running scan is told to stop; the dialog closes on a later attempt.
      if (!viewer_ && !FormCloseQuery()) return 0;
      // The message isn't passed on, as default handling would destroy the window. Setting the
      // result ends the modal loop, and RunModal just hides the dialog for reuse.
      modalResult_ = TModalResult::Cancel;
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case kIdTest: TestButtonClick(); return 0;
        case kIdStop: stopButtonClick(); return 0;
        case kIdBrowse: BrowseButtonClick(); return 0;
        case kIdOk:
          // The button is disabled during a scan, but a command can still be sent to the window,
          // and accepting it would end the modal loop with the worker running.
          if (!scan_.Running()) OkButtonClick();
          return 0;
        case kIdCancel:
          if (!scan_.Running()) CancelButtonClick();
          return 0;
        case IDCANCEL:  // Esc through the dialog manager
          ::SendMessageW(Handle(), WM_CLOSE, 0, 0);
          return 0;
      }
      break;
  }
  return TForm::OnMessage(msg, wp, lp);
}

// --- The folder picker ------------------------------------------------

std::optional<String> PickFolderDialog(HWND owner, const String& start) {
  // Shell dialogs need a single-threaded apartment, unlike the scan's thread, which joins the
  // multithreaded one.
  const ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::optional<String> result;
  {
    // The inner block releases the dialog before com goes out of scope, as interfaces must be
    // released before COM is left.
    ComPtr<IFileOpenDialog> dlg;
    if (SUCCEEDED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dlg.put())))) {
      FILEOPENDIALOGOPTIONS opts = 0;
      dlg->GetOptions(&opts);
      // Adds to the default options instead of replacing them. FOS_FORCEFILESYSTEM limits the
      // choice to items with a file system path, which GetDisplayName needs below.
      dlg->SetOptions(opts | FOS_PICKFOLDERS | FOS_PATHMUSTEXIST | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR);
      dlg->SetTitle(W(String(kPickFolderTitle)));
      if (!start.empty()) {
        ComPtr<IShellItem> item;
        if (SUCCEEDED(::SHCreateItemFromParsingName(W(start), nullptr, IID_PPV_ARGS(item.put()))))
          dlg->SetFolder(item.get());
      }
      // Cancelling makes Show return a failure code, so result stays empty just as it does on an
      // error.
      if (SUCCEEDED(dlg->Show(owner))) {
        ComPtr<IShellItem> picked;
        if (SUCCEEDED(dlg->GetResult(picked.put()))) {
          PWSTR path = nullptr;
          if (SUCCEEDED(picked->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) {
            result = FromW(path);
            ::CoTaskMemFree(path);
          }
        }
      }
    }
  }
  return result;
}

}  // namespace qx
