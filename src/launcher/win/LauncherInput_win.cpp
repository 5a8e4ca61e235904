#include "launcher/win/LauncherInput_win.h"

#include <algorithm>
#include <cstdio>

#include "cmdwindow/BrowserHost.h"
#include "engine/CalcFront.h"
#include "support/Messages.h"
#include "engine/DashCommands.h"
#include "engine/Execute.h"
#include "engine/WindowControl.h"
#include "engine/win/ShellLaunch.h"
#include "launcher/ItemActions.h"
#include "launcher/MainFormLifecycle.h"
#include "launcher/win/EngineWindow_win.h"
#include "launcher/win/LauncherView_win.h"
#include "launcher/win/SettingsHost_win.h"
#include "skin/Skin.h"
#include "store/Exclude.h"
#include "store/Index.h"
#include "support/tools.h"
#include "support/win/JvBMPListBox.h"
#include "support/win/MyShellCtrls.h"
#include "support/win/tools_win.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/Form.h"
#include "ui/Handle.h"
#include "ui/KeyTiming.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// The shell's own path of an item outside the file system.
struct TShellPaths final : ShellPathPort {
  String GetShellItemPath(const TMyShellItem& item) override {
    return qx::GetShellItemPath(item.ShellRef(), ShellOptionsFromSettings());
  }
};

class TCopyPath final : public CopyPathPort {
 public:
  TCopyPath(TLauncherInput& input, const TLauncherInput::Parts& parts) : input_(input), parts_(parts) {}
  void SetNewWord(const String& text, bool selectAll) override { input_.SetNewWord(text, selectAll, false); }
  bool SetClipboardText(const String& text) override { return parts_.ui().SetClipboardText(text); }
  void Toast(const String& text) override { parts_.toast(text); }

 private:
  TLauncherInput& input_;
  const TLauncherInput::Parts& parts_;
};

bool KeyHeld(int vk) { return ::GetKeyState(vk) < 0; }

}  // namespace

TLauncherInput::TLauncherInput(TForm& window, Parts parts, HWND edit, ShellScanPort& scan)
    : window_(window),
      parts_(std::move(parts)),
      scan_(scan),
      edit_(edit),
      fuzzy_(FuzzyData{}, *this),
      completion_(CompletionData{}, fuzzy_, *this, folders_),
      line_(InputLineData{}, *this),
      listServices_(*this, fuzzy_),
      drops_([this](const String& text) { parts_.ui().ShowMessage(text); },
             [this](std::unique_ptr<TExeWord> word) { parts_.settings.Open({0, {}, {}, std::move(word)}); }),
      elements_({.browser = parts_.browser, .view = parts_.view, .ui = parts_.ui}, *this) {
  drops_.AcceptDropsOn(edit);
  wchar_t file[MAX_PATH];
  const DWORD n = ::GetEnvironmentVariableW(L"QX_KEY_TIMING", file, MAX_PATH);
  if (n > 0 && n < MAX_PATH) timingFile_.assign(file, n);
  keytiming::Current().on = !timingFile_.empty();
}

void TLauncherInput::KeyTimingEnd(int key) {
  // The list paints now rather than when the queue runs dry.
  const double start = keytiming::NowMs();
  if (CommandWindowVisible()) {
    const keytiming::Scope timing(keytiming::kEndPaint);
    ::RedrawWindow(CmdForm->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  const double ms = keyWorkMs_ + (keytiming::NowMs() - start);
  keyWorkMs_ = 0;
  // The key, its milliseconds, then the parts (keytiming::kPartNames).
  char line[256];
  int len = std::snprintf(line, sizeof line, "%d %.3f", key, ms);
  keytiming::State& parts = keytiming::Current();
  for (double& part : parts.ms) {
    len += std::snprintf(line + len, sizeof line - static_cast<size_t>(len), " %.3f", part);
    part = 0;
  }
  len += std::snprintf(line + len, sizeof line - static_cast<size_t>(len), "\r\n");
  HANDLE f = ::CreateFileW(timingFile_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(f, line, static_cast<DWORD>(len), &written, nullptr);
  ::CloseHandle(f);
}

unsigned TLauncherInput::ShiftState() {
  // The whole keyboard in one call: each key asked alone is a trip to the
  // server under Wine.
  BYTE keys[256];
  if (!::GetKeyboardState(keys)) return 0;
  const auto held = [&keys](int vk) { return (keys[vk] & 0x80) != 0; };
  unsigned s = 0;
  if (held(VK_SHIFT)) s |= kShiftDown;
  if (held(VK_MENU)) s |= kAltDown;
  if (held(VK_CONTROL)) s |= kCtrlDown;
  if (held(VK_LBUTTON) || held(VK_RBUTTON) || held(VK_MBUTTON)) s |= kMouseButtonDown;
  return s;
}

void TLauncherInput::EditMessageDone(UINT msg) {
  switch (msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case EM_GETSEL:
    case EM_GETFIRSTVISIBLELINE:
    case WM_GETFONT:
      return;
    default:
      lineText_.reset();
      lineSel_.reset();
  }
}

bool TLauncherInput::EditMessage(UINT msg, WPARAM& wp, LPARAM lp) {
  if (timingFile_.empty()) return HandleEditMessage(msg, wp, lp);
  // A keystroke costs the time of its key-down, character and key-up
  // handling and of the paint that follows, not the time the key is held.
  // The parts count from the key's first message: what ran between keys is
  // no part of it.
  if (keyWorkMs_ == 0 && (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN)) keytiming::Current() = {true, {}};
  const double start = keytiming::NowMs();
  const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN, up = msg == WM_KEYUP || msg == WM_SYSKEYUP;
  const bool consumed = HandleEditMessage(msg, wp, lp);
  if (down || up || msg == WM_CHAR) {
    const double ms = keytiming::NowMs() - start;
    keyWorkMs_ += ms;
    keytiming::Current().ms[down ? keytiming::kKeyDown : up ? keytiming::kKeyUp : keytiming::kKeyChar] += ms;
  }
  if (msg == WM_KEYUP || msg == WM_SYSKEYUP) KeyTimingEnd(static_cast<int>(wp));
  return consumed;
}

// The browser host alone knows whether the start page is shown.
bool TLauncherInput::StartPageShown() {
  TBrowserHost* b = parts_.browser();
  return b && b->State().StartPageShown;
}

bool TLauncherInput::HandleEditMessage(UINT msg, WPARAM& wp, LPARAM lp) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      line_.NoteKeyMessage();
      int key = static_cast<int>(wp);
      const unsigned shift = ShiftState();
      // The main menu's shortcuts come before the line's own keys.
      if (menus_.shortcut &&
          menus_.shortcut(key, (shift & kCtrlDown) != 0, (shift & kAltDown) != 0, (shift & kShiftDown) != 0))
        return true;
      line_.KeyDown(key, shift);
      // The key table leaves Ctrl+P to the input menu's "Pin item".
      if (wp == 'P' && (shift & (kShiftDown | kAltDown | kCtrlDown)) == kCtrlDown) pins_.PinInputItem();
      if (key == 0) return true;
      wp = static_cast<WPARAM>(key);
      return false;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      line_.NoteKeyMessage();
      line_.KeyUp(static_cast<int>(wp), ShiftState());
      return false;
    case WM_CHAR: {
      // Ctrl+Space opened input assist; its blank must not reach the line.
      if (wp == L' ' && KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU)) return true;
      // Characters injected without a scan code (and not marked extended)
      // come from another program, not from the keyboard.
      line_.NoteCharMessage(((lp >> 16) & 0xFF) != 0 || (lp & (1 << 24)) != 0);
      char16_t ch = static_cast<char16_t>(wp);
      line_.KeyPress(ch);
      if (ch == 0) return true;
      wp = ch;
      return false;
    }
    case WM_SYSCHAR:
      // Alt+digit already took its row; the edit would only beep.
      return line_.State().KeyHandled;
    case WM_CONTEXTMENU: {
      // The line's menu is the main menu: at the mouse, or at the line for the Apps key.
      POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      if (lp == -1) {
        RECT r{};
        ::GetWindowRect(edit_, &r);
        pt = POINT{r.left + ScaleDpi(2), r.top + ScaleDpi(2)};
      }
      if (menus_.main) menus_.main(pt);
      return true;
    }
    case WM_PASTE:
    case EM_REPLACESEL:
      if ((::InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_NOTIFY | ISMEX_CALLBACK)) != 0)
        line_.NoteForeignPaste();
      return false;
    default:
      return false;
  }
}

void TLauncherInput::StopListTimer() { window_.StopTimer(kListTimer); }

void TLauncherInput::ListTimerFired() {
  window_.StopTimer(kListTimer);
  if (Closing()) return;
  line_.ProcessInput(TInputAction::Refresh);
}

// --- The edit control -------------------------------------------------------------

String TLauncherInput::Text() {
  if (lineText_) return *lineText_;
  const int n = ::GetWindowTextLengthW(edit_);
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(edit_, buf.data(), n + 1);
  String text = FromW(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
  lineText_ = text;
  return text;
}

std::pair<DWORD, DWORD> TLauncherInput::LineSel() {
  if (lineSel_) return *lineSel_;
  DWORD start = 0, end = 0;
  ::SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  lineSel_.emplace(start, end);
  return *lineSel_;
}

int TLauncherInput::SelStart() { return static_cast<int>(LineSel().first); }

int TLauncherInput::SelLength() {
  const auto [start, end] = LineSel();
  return static_cast<int>(end - start);
}

void TLauncherInput::SetSel(int start, int length) {
  ::SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(start + length));
}

void TLauncherInput::SetText(const String& text) { ::SetWindowTextW(edit_, W(text)); }

String TLauncherInput::CopyInputSelection() {
  DWORD from = 0, to = 0;
  ::SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  const String text = Text();
  String selected;
  if (from < to && from < text.size()) selected = text.substr(from, to - from);
  ::SendMessageW(edit_, WM_COPY, 0, 0);
  return selected;
}

void TLauncherInput::CutInputSelection() { ::SendMessageW(edit_, WM_CUT, 0, 0); }

void TLauncherInput::PasteIntoInput() { ::SendMessageW(edit_, WM_PASTE, 0, 0); }

// The engine's text view, which tells the user while there is no command window.
void TLauncherInput::ShowTextInMemo(const String& text) { parts_.ui().ShowTextInMemo(text, true); }

bool TLauncherInput::LineHasFocus() { return ::GetFocus() == edit_; }

void TLauncherInput::FocusLine() {
  if (::IsWindowVisible(edit_) && ::IsWindowEnabled(edit_)) ::SetFocus(edit_);
}

void TLauncherInput::RestoreTextColor() {
  if (parts_.ui().InputInFailColour()) parts_.ui().ResetInputColour();
}

void TLauncherInput::ScrollBackIfNarrow() {
  // A line that shows its first character has nothing to scroll back.
  if (::SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0) == 0) return;
  RECT client;
  ::GetClientRect(edit_, &client);
  const String text = Text();
  HDC dc = ::GetDC(edit_);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(edit_, WM_GETFONT, 0, 0)));
  SIZE size{};
  ::GetTextExtentPoint32W(dc, W(text), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(edit_, dc);
  if (size.cx >= client.right) return;
  // Showing the first character scrolls a narrow text back into place.
  const int start = SelStart(), length = SelLength();
  ::SendMessageW(edit_, EM_SETSEL, 0, 0);
  ::SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
  SetSel(start, length);
}

bool TLauncherInput::CaretNearRightEdge() {
  const String text = Text();
  if (text.empty()) return false;
  POINT caret{};
  if (!::GetCaretPos(&caret)) return false;
  RECT client;
  ::GetClientRect(edit_, &client);
  return caret.x >= client.right - ScaleDpi(5);
}

// --- The launcher window ------------------------------------------------------------

bool TLauncherInput::Closing() { return parts_.flags.MainWindowClosing; }

bool TLauncherInput::IsLauncherHidden() { return !window_.Visible(); }

void TLauncherInput::ShowMainAndFocusLine() {
  if (!window_.Visible()) window_.Show(SW_SHOWNA);
  FocusLine();
}

void TLauncherInput::HideLauncher() { parts_.ui().HideLauncher(kShowHideLockMs); }

void TLauncherInput::CloseMainWindow() { parts_.ui().CloseMainWindow(); }

void TLauncherInput::FitOnScreen(bool forced) { parts_.windowControl().FitOnScreen(forced); }

void TLauncherInput::CenterLauncher(int monitor) {
  parts_.windowControl().CenterLauncher(monitor, CommandWindowVisible());
}

void TLauncherInput::Toast(const String& text) { parts_.toast(text); }

void TLauncherInput::ActivatePreviousWindow() {
  const WindowHandle prev = parts_.ui().PrevForegroundWindow();
  if (parts_.ui().WindowExists(prev)) parts_.ui().ForceForeground(prev);
}

std::unique_ptr<TWinInputAssist> TLauncherInput::CreateAssist() {
  return CreateLauncherInputAssist(*this, [this](const DoExecuteArgs& args) { parts_.execute(args); });
}

void TLauncherInput::ShowItemContextMenu() {
  if (menus_.item) menus_.item();
}

void TLauncherInput::CopyFullPathOfInput(bool shiftDown) {
  TShellPaths shell;
  const String path = FullPathOfInput(KeywordList, CurrentItem.get(), Text(), shell);
  TCopyPath port(*this, parts_);
  qx::CopyFullPathOfInput(path, shiftDown, port);
}

void TLauncherInput::StartInputAssist(bool infoShown) {
  if (!assist_) assist_ = CreateAssist();
  assist_->Start(AssistTarget::InputLine, infoShown);
}

void TLauncherInput::HideInputAssist() {
  if (assist_) assist_->HideAssistPopup();
}

void TLauncherInput::OpenEditWindowWithInput() { elements_.OpenEditWindowWithInput(); }

void TLauncherInput::ShowEditWindow() { OpenEditWindowWithInput(); }

void TLauncherInput::DismissListCustomElements(bool dismissAll, bool dismissEdit) {
  elements_.DismissListCustomElements(dismissAll, dismissEdit);
}

bool TLauncherInput::ListElementVisible() { return CommandWindowExists() && elements_.AnyVisible(); }

void TLauncherInput::RefreshIconAndTitle() { parts_.view().RefreshIconAndTitle(); }

void TLauncherInput::SetIconForCurrentWord(const String& text, bool withCurrentItem) {
  const keytiming::Scope timing(keytiming::kWordIcon);
  parts_.view().SetIconForCurrentWord(text, withCurrentItem ? CurrentItem.get() : nullptr, false);
}

void TLauncherInput::SetIconForCurrentWord(const String& text, const TListObject* item, bool tempAllowHint) {
  const keytiming::Scope timing(keytiming::kWordIcon);
  parts_.view().SetIconForCurrentWord(text, const_cast<TListObject*>(item), tempAllowHint);
}

void TLauncherInput::SetIconForCurrentWord() {
  const keytiming::Scope timing(keytiming::kWordIcon);
  parts_.view().SetIconForCurrentWord(Text(), CurrentItem.get(), false);
}

void TLauncherInput::RestartListTimer(int ms) {
  window_.StopTimer(kListTimer);
  window_.StartTimer(kListTimer, static_cast<UINT>(std::max(ms, 1)), [this] { ListTimerFired(); });
}

bool TLauncherInput::IsIdleInfoShown() { return parts_.view().IsIdleInfoShown(); }

void TLauncherInput::ExecuteLine(const String& line, bool forceRunas, bool forceBrowser) {
  DoExecuteArgs args;
  args.mycmdline = line;
  args.forcerunas = forceRunas;
  args.forcebrowser = forceBrowser;
  args.iskeydown = true;
  parts_.execute(args);
}

String TLauncherInput::GetPathFromItem(bool inclFileName) {
  TShellPaths shell;
  return qx::GetPathFromItem(KeywordList, CurrentItem.get(), Text(), inclFileName, shell);
}

// --- The command window -------------------------------------------------------------

bool TLauncherInput::CommandWindowExists() { return CmdForm && CmdForm->HandleAllocated(); }

bool TLauncherInput::CommandWindowVisible() { return CommandWindowExists() && CmdForm->Visible(); }

void TLauncherInput::HideCommandWindow() {
  if (CommandWindowExists()) CmdForm->Hide();
}

void TLauncherInput::TakeNumberedRow(int digit) {
  if (CommandWindowExists()) CmdForm->TakeNumberedRow(digit);
}

bool TLauncherInput::BrowserVisibleWithFocus() {
  TBrowserHost* b = parts_.browser();
  return b && b->BrowserVisible(true, true);
}
void TLauncherInput::FocusBrowser() {
  if (TBrowserHost* b = parts_.browser()) b->BrowserSetFocus();
}
void TLauncherInput::DismissBrowser(bool safeRemove) {
  if (TBrowserHost* b = parts_.browser()) b->DismissBrowser(safeRemove);
}
void TLauncherInput::RemoveBrowser() {
  if (TBrowserHost* b = parts_.browser()) b->RemoveBrowser();
}
void TLauncherInput::BrowserUpdateInput(const String& text) {
  if (TBrowserHost* b = parts_.browser()) b->BrowserUpdateInput(text);
}
void TLauncherInput::ToggleStartPage() {
  if (TBrowserHost* b = parts_.browser()) b->ToggleBrowserStartPage(true, true, true);
}

namespace {

// The browser toggle's view of the command window and the browser host.
class TBrowserToggle final : public BrowserTogglePort {
 public:
  TBrowserToggle(TLauncherInput& input, const TLauncherInput::Parts& parts, TBrowserHost& browser)
      : input_(input), parts_(parts), browser_(browser) {}
  bool CommandWindowExists() override { return input_.CommandWindowExists(); }
  bool TextMemoVisible() override { return CmdForm->TextMemoVisible(); }
  void HideTextMemo() override { CmdForm->HideTextMemo(); }
  bool BrowserVisible() override { return browser_.BrowserVisible(true, false); }
  bool PageLoaded() override { return browser_.BrowserExist(); }
  void DismissBrowser(bool safeRemove) override { browser_.DismissBrowser(safeRemove); }
  void DisplayBrowser() override { browser_.DisplayBrowser(); }
  void FocusBrowser() override { browser_.BrowserSetFocus(); }
  void FocusLine() override { input_.FocusLine(); }
  void Toast(const String& text) override { parts_.toast(text); }

 private:
  TLauncherInput& input_;
  const TLauncherInput::Parts& parts_;
  TBrowserHost& browser_;
};

}  // namespace

void TLauncherInput::ToggleInternalBrowser(bool focusOnly, bool safeRemove) {
  TBrowserHost* b = parts_.browser();
  if (!b) return;
  TBrowserToggle port(*this, parts_, *b);
  qx::ToggleInternalBrowser(focusOnly, safeRemove, Settings.browserautoend, port);
}

bool TLauncherInput::EditorPanelVisible() { return CommandWindowExists() && CmdForm->EditorPanelVisible(); }

bool TLauncherInput::EditorPanelHasFocusFree() {
  return EditorPanelVisible() && CmdForm->Visible() && CmdForm->EditorHasFocus();
}

void TLauncherInput::SetMultiText(const String& text, int caret) {
  if (CommandWindowExists()) CmdForm->SetMultiText(text, caret);
}

void TLauncherInput::BuildListContent(const TListRequest& request) {
  TListInput input;
  input.text = Text();
  input.selStart = SelStart();
  input.selLength = SelLength();
  const keytiming::Scope timing(keytiming::kListContent);
  qx::BuildListContent(input, request, listServices_);
}

void TLauncherInput::DisplayList(bool doFocus, bool callerIsList) {
  const keytiming::Scope timing(keytiming::kDisplay);
  if (CommandWindowExists()) CmdForm->DisplayList(doFocus, callerIsList);
}

void TLauncherInput::ClearList() {
  if (CommandWindowExists()) CmdForm->ClearList();
}

int TLauncherInput::ListRowCount() { return ListContent.Count(); }

// --- Matching and completion ---------------------------------------------------------

bool TLauncherInput::SetAutoCompletion(int typ, bool calccount, const String& word, int wordstart,
                                       bool isforward, bool& isshell) {
  const keytiming::Scope timing(keytiming::kComplete);
  return completion_.SetAutoCompletion(typ, calccount, word, wordstart, isforward, isshell);
}

bool TLauncherInput::FuzzyCoversKeywords() { return IsBelowAutoThreshold(0); }

bool TLauncherInput::FuzzyMatch(const String& text, bool setCurrent) {
  return fuzzy_.FuzzyMatch(text, kFuzzyForInput, setCurrent, false);
}

void TLauncherInput::ClearCurrentItem(bool alsoFuzzy) { fuzzy_.ClearCurrentItem(alsoFuzzy); }

bool TLauncherInput::CompleteFromList(bool force) { return fuzzy_.CompleteFromList(force); }

bool TLauncherInput::FallbackToOpenText() { return fuzzy_.FallbackToOpenText(); }

bool TLauncherInput::IsCalcInput(const String& text) { return qx::IsCalcInput(text); }

void TLauncherInput::SetNewWord(const String& text, bool selectAll, bool ignoreDrop) {
  line_.SetNewWord(text, selectAll, ignoreDrop);
}

void TLauncherInput::ProcessMessages() { Application().ProcessMessages(); }

String TLauncherInput::SearchExePath(const String& name) { return qx::SearchExePath(name); }

// --- The command window's requests ----------------------------------------------------

void TLauncherInput::SetInputFromList(const String& text, int selStart, int selLength) {
  line_.SetInputText(text);
  // The taken row is the program's text: later keys compare against it and
  // completion starts again from the first match.
  line_.State().LastSetText = text;
  line_.State().CompletionSuggestion = Trim(text);
  CompletionState.CompletionIndex = 0;
  CompletionState.FolderListStale = true;
  SetSel(selStart, selLength);
}

void TLauncherInput::SetInputFromEditor(const String& text, int caret) {
  line_.SetInputText(text);
  SetSel(caret, 0);
}

bool TLauncherInput::CheckListAuto() {
  return qx::CheckListAuto(Settings, Text(), line_.State().InfoTextInInput);
}

RECT TLauncherInput::LauncherBounds() {
  RECT r{};
  ::GetWindowRect(window_.Handle(), &r);
  return r;
}

int TLauncherInput::ElementsPanelWidth() {
  // The elements sit inside the launcher's border.
  RECT r{};
  ::GetClientRect(window_.Handle(), &r);
  return r.right - r.left - 2 * WindowBorderSize(SkinState, TDpi{IsScaledBuild(), ScreenPixelsPerInch()});
}

int TLauncherInput::SkinImageHeight() { return parts_.view().SkinImageHeight(); }

void TLauncherInput::ShareListPicture(HBITMAP picture, const TPictureDraw& draw, bool halftone) {
  parts_.view().ShareListPicture(picture, draw, halftone);
}

int TLauncherInput::InputLineLeft() {
  RECT r{};
  ::GetWindowRect(edit_, &r);
  ::MapWindowPoints(nullptr, window_.Handle(), reinterpret_cast<POINT*>(&r), 2);
  return r.left;
}

int TLauncherInput::InputLineWidth() {
  RECT r{};
  ::GetClientRect(edit_, &r);
  return r.right - r.left;
}

void TLauncherInput::DrawArrowButton(bool up) { parts_.view().DrawArrowButton(up); }

void TLauncherInput::ApplyDesign(const String& sender) { parts_.setDesign(u"", false, true, sender); }

void TLauncherInput::RepaintLauncher() { ::InvalidateRect(window_.Handle(), nullptr, TRUE); }

bool TLauncherInput::KillHist(const String& rowText) { return qx::KillHist(HistoryList, rowText); }

void TLauncherInput::CloseWindowRow(HWND window) {
  if (::IsWindow(window)) ::PostMessageW(window, WM_CLOSE, 0, 0);
}

void TLauncherInput::KillWindowRow(HWND window) {
  DWORD pid = 0;
  if (!::IsWindow(window) || !::GetWindowThreadProcessId(window, &pid) || pid == ::GetCurrentProcessId()) return;
  UniqueKernelHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  if (!process || !::TerminateProcess(process.get(), 1)) parts_.toast(u"Could not end the program.");
}

void TLauncherInput::ShowRowContextMenu(int row, POINT screen) {
  if (menus_.row) menus_.row(row, screen);
}

void TLauncherInput::PreloadBrowser() {
  if (TBrowserHost* b = parts_.browser())
    b->OpenUrlBrowser(kPreloadUrl, {}, {}, false, false, nullptr, {}, false);
}

void TLauncherInput::RunListAction(CmdKeyAction action) {
  switch (action) {
    case CmdKeyAction::PinToggle:
    case CmdKeyAction::UnpinSelected:  // only offered on a pinned row, which the toggle unpins
      pins_.TogglePin(false);
      return;
    case CmdKeyAction::PinUp: pins_.MovePinned(true, 0); return;
    case CmdKeyAction::PinDown: pins_.MovePinned(false, 0); return;
    case CmdKeyAction::PinFirst: pins_.MovePinned(true, 1); return;
    case CmdKeyAction::PinLast: pins_.MovePinned(false, 2); return;
    case CmdKeyAction::StartPage: ToggleStartPage(); return;
    case CmdKeyAction::ToggleBrowser: ToggleInternalBrowser(false, false); return;
    case CmdKeyAction::Help:
      if (menus_.help) menus_.help();
      return;
    case CmdKeyAction::RemoveBrowser: RemoveBrowser(); return;
    case CmdKeyAction::AddKeyword:
      if (menus_.addKeyword) menus_.addKeyword();
      return;
    case CmdKeyAction::KeywordList: parts_.settings.Open({1, {}, {}}); return;
    case CmdKeyAction::Settings: parts_.settings.Open({int(TSettingsTask::Settings), {}, {}}); return;
    case CmdKeyAction::InputAssist:  // Ctrl+Space in the editor
      if (!assist_) assist_ = CreateAssist();
      assist_->Start(AssistTarget::Editor);
      return;
    // The command window runs these itself; they never come here.
    case CmdKeyAction::None:
    case CmdKeyAction::Swallow:
    case CmdKeyAction::TakeNumbered:
    case CmdKeyAction::TakeAndList:
    case CmdKeyAction::CopyPathResetSearch:
    case CmdKeyAction::CopyPath:
    case CmdKeyAction::FitForcedAndCentre:
    case CmdKeyAction::FitAndCentre:
    case CmdKeyAction::CentrePrimary:
    case CmdKeyAction::CentreNearest:
    case CmdKeyAction::FocusInput:
    case CmdKeyAction::RemoveListFocus:
    case CmdKeyAction::CloseWindowRow:
    case CmdKeyAction::KillWindowRow:
    case CmdKeyAction::DeleteRow:
    case CmdKeyAction::Take:
    case CmdKeyAction::TakeExpand:
    case CmdKeyAction::ContextMenu:
    case CmdKeyAction::Select:
    case CmdKeyAction::TakeArrow:
    case CmdKeyAction::CloseEditor:
    case CmdKeyAction::EditMenu:
    case CmdKeyAction::ExecuteEditor:
    case CmdKeyAction::MenuShortcut:
    case CmdKeyAction::HideText:
      return;
  }
}

String TLauncherInput::MinusCommandHint(const String& text) { return GetMinusCommandHint(text, u""); }

bool TLauncherInput::Calculate(const String& text, String& result) {
  TCalculatorFront calc;
  const CalculatorPort::Result r = calc.Calculate(text);
  if (!r.valid) return false;
  result = r.text;
  return true;
}

// --- The builder's services -----------------------------------------------------------

const TItemList& TLauncherInput::TListServices::ListFolderForCompletion(const String& path) {
  owner_.completion_.ListFolderForCompletion(path);
  return FileSystemList;
}

const TShellItemList* TLauncherInput::TListServices::RefreshFolderCache(const String& folder,
                                                                          const String& mask) {
  TScanContext context{owner_.scan_, {}, &PassesScanExcludeList};
  context.settings.indexmode = Settings.indexmode;
  context.settings.includehidden = Settings.includehidden;
  context.settings.nolistprogramsiconcache = Settings.nolistprogramsiconcache;
  qx::RefreshFolderCache(FolderCache, folder, mask, static_cast<int64_t>(::GetTickCount64()), context);
  return FolderCache.listed ? FolderCache.items.get() : nullptr;
}

void TLauncherInput::TListServices::EnumOpenWindows(TWindowList& windows) {
  owner_.parts_.windowControl().EnumOpenWindows(windows);
}

}  // namespace qx
