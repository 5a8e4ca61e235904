/*
 * Runs the notes window: a large edit control above a bar with Undo, a find box, its result and a
 * "Stay on top" box. User actions are passed to TNotes, which reads and changes the window through
 * the NotesWindowPort methods. Keys and focus changes inside the controls arrive through the
 * subclass procedure ControlProc, everything else through OnMessage. The notes are saved when the
 * memo loses the focus, when the window is deactivated and when it is closed, and closing only
 * hides it. Once destroying_ is set, both procedures stop calling the notes.
 */
#include "settings/win/NotesForm.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/Dpi.h"
#include "ui/Form.h"
#include "ui/Subclass.h"
#include "ui/WinText.h"

namespace qx {

namespace {

enum : int { kIdMemo = 101, kIdUndo, kIdFind, kIdFindResult, kIdStayOnTop };
constexpr UINT_PTR kSubclassId = 0x4E54;  // "NT"
constexpr int kBarHeight = 30;

// The reported length can be larger than the text, so the result is cut to the characters really
// copied. A failed read gives an empty string.
String WindowText(HWND h) {
  const int n = ::GetWindowTextLengthW(h);
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(h, buf.data(), n + 1);
  return FromW(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
}

// A negative height asks for the character height without the internal leading. The caller owns
// the font and must delete it.
HFONT MakeFont(const wchar_t* name, int height, DWORD charset, DWORD quality) {
  return ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, quality, DEFAULT_PITCH | FF_DONTCARE, name);
}

bool CtrlDown() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }
bool ShiftDown() { return (::GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool AltDown() { return (::GetKeyState(VK_MENU) & 0x8000) != 0; }

}  // namespace

// The size of 585 by 418 is meant for the client area, so the frame is added to it. CreateHandle
// sends WM_CREATE before it returns, so the controls already exist when the constructor ends.
TNotesForm::TNotesForm(TNotes& notes, HWND owner) : notes_(notes) {
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
  RECT r{0, 0, ScaleDpi(585), ScaleDpi(418)};
  ::AdjustWindowRectEx(&r, style, FALSE, 0);
  CreateHandle(kNotesFormClass, kNotesCaption, style, 0, owner, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
               r.bottom - r.top);
}

TNotesForm::~TNotesForm() {
  // No more events to the notes while the window goes away.
  destroying_ = true;
  // The monitor goes before the window, since its callback uses this object. The window is
  // destroyed here, while the members that its message handlers read are still alive.
  FFolderMon.reset();
  DestroyHandle();
}

void TNotesForm::CreateControls() {
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  HWND self = Handle();
  uiFont_.reset(MakeFont(L"Segoe UI", -ScaleDpi(11), DEFAULT_CHARSET, DEFAULT_QUALITY));
  memo_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL |
                                ES_WANTRETURN | ES_NOHIDESEL,
                            0, 0, 10, 10, self, reinterpret_cast<HMENU>(kIdMemo), inst, nullptr);
  // Notes grow past the edit control's default 30000 characters.
  ::SendMessageW(memo_, EM_SETLIMITTEXT, 0, 0);
  undoButton_ = ::CreateWindowExW(0, L"BUTTON", L"Undo", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
                                  10, 10, self, reinterpret_cast<HMENU>(kIdUndo), inst, nullptr);
  findEdit_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                0, 0, 10, 10, self, reinterpret_cast<HMENU>(kIdFind), inst, nullptr);
  ::SendMessageW(findEdit_, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(W(String(kFindPlaceholder))));
  findResult_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, 0, 0, 10,
                                  10, self, reinterpret_cast<HMENU>(kIdFindResult), inst, nullptr);
  stayOnTop_ = ::CreateWindowExW(0, L"BUTTON", L"Stay on top", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                 0, 0, 10, 10, self, reinterpret_cast<HMENU>(kIdStayOnTop), inst, nullptr);
  // The memo is left out because ApplyDesign gives it a font of its own.
  for (HWND c : {undoButton_, findEdit_, findResult_, stayOnTop_})
    ::SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont_.get()), FALSE);
  // The result label is left out: it takes no keyboard input.
  for (HWND c : {memo_, undoButton_, findEdit_, stayOnTop_})
    SetSubclass(c, &TNotesForm::ControlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  // The designed look until the settings are applied.
  ApplyDesign(TNotesDesign{false, 15855875, 5060904, u"Arial", 11, 0});
}

// Example at 96 dpi with a client area of 585 by 418: the memo is 388 high and the bar's controls
// start at y = 391 with height 24. Undo is at x = 3, the find box at 84, the result at 290 and the
// check box at 492, which leaves the result 199 wide.
void TNotesForm::Layout() {
  RECT rc;
  ::GetClientRect(Handle(), &rc);
  const int w = rc.right, h = rc.bottom;
  const int bar = ScaleDpi(kBarHeight);
  const int pad = ScaleDpi(3);
  const int rowH = bar - 2 * pad;
  ::MoveWindow(memo_, 0, 0, w, h > bar ? h - bar : 0, TRUE);
  const int y = h - bar + pad;
  int x = pad;
  ::MoveWindow(undoButton_, x, y, ScaleDpi(75), rowH, TRUE);
  x += ScaleDpi(75) + pad * 2;
  ::MoveWindow(findEdit_, x, y, ScaleDpi(200), rowH, TRUE);
  x += ScaleDpi(200) + pad * 2;
  const int boxW = ScaleDpi(90);
  ::MoveWindow(stayOnTop_, w - boxW - pad, y, boxW, rowH, TRUE);
  ::MoveWindow(findResult_, x, y, std::max(0, w - boxW - pad * 2 - x), rowH, TRUE);
}

// --- NotesWindowPort -------------------------------------------------------------

String TNotesForm::MemoText() { return WindowText(memo_); }

void TNotesForm::SetMemoText(const String& text) { ::SetWindowTextW(memo_, W(text)); }

// Counts the lines of the text itself. The edit control's own count would include the extra lines
// made by word wrap.
int TNotesForm::MemoLineCount() { return static_cast<int>(SplitLines(MemoText()).size()); }

void TNotesForm::ShowNotes() {
  // SW_SHOW leaves a minimized window minimized, so it is restored first.
  if (::IsIconic(Handle())) ::ShowWindow(Handle(), SW_RESTORE);
  Show(SW_SHOW);
  ::SetForegroundWindow(Handle());
}

// The qualifier is needed: the bare name would find this member instead of the free function.
void TNotesForm::SetTopmost(bool topmost) { qx::SetTopmost(Handle(), topmost); }

bool TNotesForm::StayOnTopChecked() { return ::SendMessageW(stayOnTop_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// BM_SETCHECK raises no BN_CLICKED, so setting the box by code does not run StayOnTopClick.
void TNotesForm::SetStayOnTopChecked(bool checked) {
  ::SendMessageW(stayOnTop_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The fields are filled in the order width, height, top, left. They describe the outer window,
// which is also what SetGeometry expects, so saved values can be put back unchanged.
TNotesGeometry TNotesForm::Geometry() {
  RECT r{};
  ::GetWindowRect(Handle(), &r);
  return TNotesGeometry{r.right - r.left, r.bottom - r.top, r.top, r.left};
}

void TNotesForm::SetGeometry(const TNotesGeometry& g) {
  ::SetWindowPos(Handle(), nullptr, g.left, g.top, g.width, g.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TNotesForm::SetFindResult(const String& text) { ::SetWindowTextW(findResult_, W(text)); }

String TNotesForm::FindBoxText() { return WindowText(findEdit_); }

// Equal start and end place the caret without selecting. EM_SETSEL alone does not scroll, hence
// the last message.
void TNotesForm::PlaceCaret(int pos) {
  ::SetFocus(memo_);
  ::SendMessageW(memo_, EM_SETSEL, static_cast<WPARAM>(pos), static_cast<LPARAM>(pos));
  ::SendMessageW(memo_, EM_SCROLLCARET, 0, 0);
}

// The height is negative for the same reason as in MakeFont: 11 points at 96 dpi give 11 * 96 / 72
// = 14.67, rounded to -15. A size of 0 or less counts as 11, an empty font name as Arial.
void TNotesForm::ApplyDesign(const TNotesDesign& d) {
  // Font sizes are points: the height in pixels follows the screen's DPI.
  const int height = -MulDivNearest(d.fontSize > 0 ? d.fontSize : 11, ScreenPixelsPerInch(), 72);
  // 0 counts as not set; passed on as it is, it would mean ANSI_CHARSET.
  const DWORD charset = d.charset != 0 ? static_cast<DWORD>(d.charset) : DEFAULT_CHARSET;
  const DWORD quality = d.clearType ? CLEARTYPE_QUALITY : DEFAULT_QUALITY;
  const String name = d.fontName.empty() ? String(u"Arial") : d.fontName;
  UniqueGdiObject font(MakeFont(W(name), height, charset, quality));
  if (font) {
    ::SendMessageW(memo_, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    // The old font is released only now, after the memo has switched to the new one. If no font
    // could be made, the old one stays in use.
    memoFont_ = std::move(font);
  }
  memoTextColor_ = static_cast<COLORREF>(d.textColor);
  memoBackColor_ = static_cast<COLORREF>(d.backColor);
  // The repaint requested next makes the memo ask for its colours again, and WM_CTLCOLOREDIT then
  // hands out this brush.
  memoBrush_.reset(::CreateSolidBrush(memoBackColor_));
  ::InvalidateRect(memo_, nullptr, TRUE);
}

void TNotesForm::StartFolderMonitor(const String& folder) {
  try {
    if (!FFolderMon) {
      FFolderMon = std::make_unique<TFolderMon>();
      FFolderMon->OnFolderChange = [this](TFolderMon&, const TFolderItemInfo& item) {
        notes_.NotesFolderChanged(item.Name);
      };
    }
    // An active monitor is stopped before its folder changes, so this can be called again for
    // another folder with the same object.
    if (FFolderMon->IsActive()) FFolderMon->Deactivate();
    FFolderMon->SetFolder(folder);
    FFolderMon->SetMonitoredChanges({TChangeType::ctLastWriteTime});
    FFolderMon->SetMonitorSubFolders(false);
    FFolderMon->Activate();
  } catch (...) {
    // A folder that does not exist (yet) is simply not watched.
  }
}

void TNotesForm::StopFolderMonitor() {
  try {
    // The monitor object is kept, ready for the next StartFolderMonitor.
    if (FFolderMon && FFolderMon->IsActive()) FFolderMon->Deactivate();
  } catch (...) {
  }
}

// --- Messages ---------------------------------------------------------------------

bool TNotesForm::ControlKeyDown(HWND control, WPARAM key) {
  // The buttons and the check box keep their normal key handling.
  if (control != memo_ && control != findEdit_) return false;
  if (key == 'F' && CtrlDown() && !ShiftDown() && !AltDown()) {
    ::SetFocus(findEdit_);
    ::SendMessageW(findEdit_, EM_SETSEL, 0, -1);
    return true;
  }
  // F3 passes true and Shift+F3 false; Enter in the find box searches like plain F3.
  if (key == VK_F3 && !CtrlDown() && !AltDown()) {
    notes_.FindText(!ShiftDown());
    return true;
  }
  return false;
}

bool TNotesForm::ControlChar(HWND control, WPARAM ch) {
  // This character still arrives although the key press was handled, and the edit would answer it
  // with a beep.
  if (ch == 0x06) return true;  // the Ctrl+F character
  if (ch == VK_ESCAPE) {
    Hide();
    return true;
  }
  if (control == findEdit_ && ch == VK_RETURN) {
    notes_.FindText(true);
    return true;
  }
  return false;
}

LRESULT CALLBACK TNotesForm::ControlProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<TNotesForm*>(ref);
  // The default handling still has to run while the window is being destroyed.
  if (self->destroying_) return DefSubclass(h, msg, wp, lp);
  try {
    switch (msg) {
      case WM_GETDLGCODE:
        // Claims only Enter for the find box, so that dialog navigation does not take it; Tab
        // still moves between the controls. lp is null when the question is not about a particular
        // message.
        if (h == self->findEdit_ && lp && reinterpret_cast<MSG*>(lp)->wParam == VK_RETURN)
          return DLGC_WANTALLKEYS;
        break;
      case WM_KEYDOWN:
        if (self->ControlKeyDown(h, wp)) return 0;
        break;
      case WM_CHAR:
        if (self->ControlChar(h, wp)) return 0;
        break;
      case WM_SETFOCUS:
        if (h == self->findEdit_ && self->FindBoxText() == kFindPlaceholder) ::SetWindowTextW(h, L"");
        break;
      case WM_KILLFOCUS:
        // Switching to another window can save twice, here and on WM_ACTIVATE.
        if (h == self->memo_) self->notes_.SaveNotes();
        break;
      case WM_NCDESTROY:
        RemoveSubclass(h, &TNotesForm::ControlProc, kSubclassId);
        break;
    }
  } catch (...) {
  }
  return DefSubclass(h, msg, wp, lp);
}

LRESULT TNotesForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (destroying_) return TForm::OnMessage(msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      CreateControls();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) notes_.SaveNotes();
      break;
    case WM_CLOSE:
      // Closing keeps the window for the next opening.
      notes_.SaveNotes();
      Hide();
      return 0;
    case WM_COMMAND: {
      // Compared by window handle; the control ids are not needed.
      const HWND from = reinterpret_cast<HWND>(lp);
      if (HIWORD(wp) == BN_CLICKED && from == undoButton_) {
        notes_.UndoClick();
        return 0;
      }
      if (HIWORD(wp) == BN_CLICKED && from == stayOnTop_) {
        // The box is an automatic one and has already changed when the click is reported, so this
        // reads the new state.
        notes_.StayOnTopClick(StayOnTopChecked());
        return 0;
      }
      break;
    }
    case WM_CTLCOLOREDIT:
      // The find box sends this message too and keeps the default colours. The brush paints the
      // area around the text, the background colour the area behind it; memoBrush_ goes on owning
      // the brush.
      if (reinterpret_cast<HWND>(lp) == memo_ && memoBrush_) {
        HDC dc = reinterpret_cast<HDC>(wp);
        ::SetTextColor(dc, memoTextColor_);
        ::SetBkColor(dc, memoBackColor_);
        return reinterpret_cast<LRESULT>(memoBrush_.get());
      }
      break;
  }
  return TForm::OnMessage(msg, wp, lp);
}

}  // namespace qx
