/*
 * Edit messages enter through EditMessage, which adds optional timing and hands them to
 * HandleEditMessage; there they become key, character, paste and menu calls on line_, whose answer
 * decides whether the edit still sees the message. The constructor wires the line's helper objects
 * together with references and callbacks, so these share one edit_, list_ and parts_. Requests
 * from the command window take the opposite way: they arrive as method calls and are passed to the
 * line, the pins, the browser, the menus or a foreign window. Menu callbacks stay empty until
 * JoinMenus has run, so each use tests them first.
 */
#include "launcher/win/LauncherInput_win.h"

#include <cstdio>

#include "support/Messages.h"
#include "engine/DashCommands.h"
#include "engine/Execute.h"
#include "engine/win/ShellLaunch.h"
#include "launcher/ItemActions.h"
#include "launcher/win/EngineWindow_win.h"
#include "launcher/win/LauncherView_win.h"
#include "launcher/win/SettingsHost_win.h"
#include "support/tools.h"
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

// GetKeyState gives the state as of the message being handled, not of this instant; its sign bit
// is set while the key is down.
bool KeyHeld(int vk) { return ::GetKeyState(vk) < 0; }

}  // namespace

// Members are built in the header's declaration order, whatever the order written here, so edit_,
// matching_ and list_ exist before the objects that take references to them. The lambdas may name
// members built later, such as lineWindow_ and line_ in the list's refresh, only because they look
// them up when called; none of them may be called while the constructor is still building members.
// Use parts_ here, since the parameter has been moved from.
TLauncherInput::TLauncherInput(TForm& window, Parts parts, HWND edit, ShellScanPort& scan)
    : window_(window),
      parts_(std::move(parts)),
      drops_([this](const String& text) { parts_.messages().ShowMessage(text); },
             [this](std::unique_ptr<TExeWord> word) { parts_.settings.Open({0, {}, {}, std::move(word)}); }),
      elements_({.browser = parts_.browser, .view = parts_.view, .inputLine = parts_.inputLine}, *this),
      edit_(edit, {.inputLine = parts_.inputLine}),
      matching_(*this, {.view = parts_.view}),
      list_(window, {.edit = edit_,
                     .fuzzy = matching_.Fuzzy(),
                     .completion = matching_.Completion(),
                     .scan = scan,
                     .windowControl = parts_.windowControl,
                     .browser = parts_.browser,
                     .elements = elements_,
                     .refresh =
                         [this] {
                           // A refresh that arrives while the window is closing is dropped rather
                           // than started on a line about to go away.
                           if (lineWindow_.Closing()) return;
                           line_.ProcessInput(TInputAction::Refresh);
                         }}),
      lineWindow_(window, {.launcherState = parts_.launcherState,
                           .desktop = parts_.desktop,
                           .windowControl = parts_.windowControl,
                           .flags = parts_.flags,
                           .toast = parts_.toast,
                           .edit = edit_,
                           .list = list_,
                           .view = parts_.view,
                           .lineHandle = edit,
                           .applyDesign = [this](const String& sender) { parts_.setDesign(u"", false, true, sender); }}),
      browser_({.browser = parts_.browser, .toast = parts_.toast, .edit = edit_, .list = list_}),
      actions_({.edit = edit_,
                .setNewWord = [this](const String& text, bool selectAll) { SetNewWord(text, selectAll, false); },
                .desktop = parts_.desktop,
                .toast = parts_.toast,
                .execute = parts_.execute,
                .elements = elements_,
                .makeAssist =
                    [this] {
                      return CreateLauncherInputAssist(*this,
                                                       [this](const DoExecuteArgs& args) { parts_.execute(args); });
                    },
                .itemMenu =
                    [this] {
                      // The menus are joined after construction, so the callback reads menus_ at
                      // the time of the call and does nothing before that.
                      if (menus_.item) menus_.item();
                    }}),
      line_(InputLineData{}, {.edit = edit_,
                              .window = lineWindow_,
                              .list = list_,
                              .browser = browser_,
                              .matching = matching_,
                              .actions = actions_}) {
  drops_.AcceptDropsOn(edit);
  wchar_t file[MAX_PATH];
  const DWORD n = ::GetEnvironmentVariableW(L"QX_KEY_TIMING", file, MAX_PATH);
  // The call returns 0 when the variable is unset or empty, and the needed size when the buffer is
  // too small, so only a completely copied path switches timing on.
  if (n > 0 && n < MAX_PATH) timingFile_.assign(file, n);
  keytiming::Current().on = !timingFile_.empty();
}

// Runs at a key's release and writes one line for the work gathered since the last release. With
// 1.2 ms for key-down, 0.3 for the character, 0.1 for key-up and 2.0 for the paint, the total
// written is 3.600. When keys overlap (A down, B down, A up), the line for A also holds B's
// key-down.
void TLauncherInput::KeyTimingEnd(int key) {
  // The list paints now rather than when the queue runs dry.
  const double start = keytiming::NowMs();
  // RDW_UPDATENOW without an invalidate flag paints only what is already marked dirty, so the
  // measurement causes no extra painting.
  if (list_.CommandWindowVisible()) {
    const keytiming::Scope timing(keytiming::kEndPaint);
    ::RedrawWindow(CmdForm->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  // Taken before the text is formatted and the file opened, so the logging does not count itself.
  const double ms = keyWorkMs_ + (keytiming::NowMs() - start);
  // Zero also tells EditMessage that the next key-down begins a new measurement.
  keyWorkMs_ = 0;
  // The key, its milliseconds, then the parts (keytiming::kPartNames).
  char line[256];
  int len = std::snprintf(line, sizeof line, "%d %.3f", key, ms);
  keytiming::State& parts = keytiming::Current();
  // Taken by reference: each part is cleared once written, so it cannot count again for the next
  // key.
  for (double& part : parts.ms) {
    // Each write starts at len, over the previous terminating null, so the parts join into one
    // line.
    len += std::snprintf(line + len, sizeof line - static_cast<size_t>(len), " %.3f", part);
    part = 0;
  }
  len += std::snprintf(line + len, sizeof line - static_cast<size_t>(len), "\r\n");
  // With FILE_APPEND_DATA alone each write lands at the end of the file, and OPEN_ALWAYS creates
  // it at the first key. Sharing lets another program read it meanwhile; if the open fails, this
  // key's line is lost without a message.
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
  // On failure the key counts as pressed without modifiers.
  if (!::GetKeyboardState(keys)) return 0;
  // The high bit means held; the low bit is the toggle state and must be masked out, or Caps Lock
  // style toggling would read as a held key.
  const auto held = [&keys](int vk) { return (keys[vk] & 0x80) != 0; };
  unsigned s = 0;
  if (held(VK_SHIFT)) s |= kShiftDown;
  if (held(VK_MENU)) s |= kAltDown;
  if (held(VK_CONTROL)) s |= kCtrlDown;
  if (held(VK_LBUTTON) || held(VK_RBUTTON) || held(VK_MBUTTON)) s |= kMouseButtonDown;
  return s;
}

// Without a timing file this only forwards. wp is a reference because the handler may replace the
// key or character the edit goes on to receive.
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
  // Only keyboard messages count; the time goes both into the key's total and into the part for
  // its kind of message.
  if (down || up || msg == WM_CHAR) {
    const double ms = keytiming::NowMs() - start;
    keyWorkMs_ += ms;
    keytiming::Current().ms[down ? keytiming::kKeyDown : up ? keytiming::kKeyUp : keytiming::kKeyChar] += ms;
  }
  // Comes after the adding above, so that the key-up's own handling is in the line written. The
  // handler leaves wp alone on key-up, so it is still the released key's code.
  if (msg == WM_KEYUP || msg == WM_SYSKEYUP) KeyTimingEnd(static_cast<int>(wp));
  return consumed;
}

// Returns true when the edit must not get the message. On false the edit handles it with wp as it
// now stands.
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
      // KeyDown may change key: 0 means the line used it up, another value is passed on to the
      // edit. wp keeps the original code until then, which is why the Ctrl+P test below reads wp.
      // That test masks out the mouse button flag, so a held button does not matter, while
      // Ctrl+Shift+P does not match.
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
    // The blank is swallowed only without Alt, because AltGr is reported as Ctrl+Alt and
    // AltGr+Space is ordinary typing.
    case WM_CHAR: {
      // Ctrl+Space opened input assist; its blank must not reach the line.
      if (wp == L' ' && KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU)) return true;
      // Characters injected without a scan code (and not marked extended)
      // come from another program, not from the keyboard.
      line_.NoteCharMessage(((lp >> 16) & 0xFF) != 0 || (lp & (1 << 24)) != 0);
      char16_t ch = static_cast<char16_t>(wp);
      // KeyPress may replace the character or set it to 0 to swallow it; a replacement reaches the
      // edit through wp.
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
      // An lp of -1 is how Windows marks a menu asked for by keyboard. Single negative coordinates
      // are valid on a monitor left of or above the primary one, hence the signed casts: a low
      // word of 0xFF38 is x = -200.
      if (lp == -1) {
        RECT r{};
        ::GetWindowRect(edit_.Handle(), &r);
        pt = POINT{r.left + ScaleDpi(2), r.top + ScaleDpi(2)};
      }
      if (menus_.main) menus_.main(pt);
      return true;
    }
    case WM_PASTE:
    case EM_REPLACESEL:
      // The flags are set only for messages sent from another thread or process, so the launcher's
      // own pastes on this thread are not noted. The text still goes into the edit.
      if ((::InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_NOTIFY | ISMEX_CALLBACK)) != 0)
        line_.NoteForeignPaste();
      return false;
    default:
      return false;
  }
}

void TLauncherInput::ShowTextInMemo(const String& text) { parts_.list().ShowTextInMemo(text, true); }

void TLauncherInput::SetNewWord(const String& text, bool selectAll, bool ignoreDrop) {
  line_.SetNewWord(text, selectAll, ignoreDrop);
}

void TLauncherInput::SetIconForCurrentWord(const String& text, const TListObject* item, bool tempAllowHint) {
  matching_.SetIconForCurrentWord(text, item, tempAllowHint);
}

void TLauncherInput::SetIconForCurrentWord() { matching_.SetIconForCurrentWord(edit_.Text(), true); }

void TLauncherInput::ProcessMessages() { Application().ProcessMessages(); }

// The qx:: prefix is needed here, and in CheckListAuto and KillHist below: without it the member
// of the same name would be found instead of the free function.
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
  // Comes last, since setting an edit's text discards its selection.
  edit_.SetSel(selStart, selLength);
}

// Mirrors the editor's text and caret only; unlike SetInputFromList it does not itself touch
// LastSetText or the completion state.
void TLauncherInput::SetInputFromEditor(const String& text, int caret) {
  line_.SetInputText(text);
  edit_.SetSel(caret, 0);
}

bool TLauncherInput::CheckListAuto() {
  return qx::CheckListAuto(Settings, edit_.Text(), line_.State().InfoTextInInput);
}

bool TLauncherInput::KillHist(const String& rowText) { return qx::KillHist(HistoryList, rowText); }

void TLauncherInput::CloseWindowRow(HWND window) {
  // Posted, not sent, so a hanging program cannot block the launcher. The program may still ask
  // its user or refuse to close.
  if (::IsWindow(window)) ::PostMessageW(window, WM_CLOSE, 0, 0);
}

// Ends the whole process, with all its windows and unsaved work. A window already gone, or one of
// the launcher's own, is passed over silently; only a failed open or terminate, as with a process
// of higher rights, shows the toast.
void TLauncherInput::KillWindowRow(HWND window) {
  DWORD pid = 0;
  if (!::IsWindow(window) || !::GetWindowThreadProcessId(window, &pid) || pid == ::GetCurrentProcessId()) return;
  UniqueKernelHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  if (!process || !::TerminateProcess(process.get(), 1)) parts_.toast(u"Could not end the program.");
}

void TLauncherInput::ShowRowContextMenu(int row, POINT screen) {
  if (menus_.row) menus_.row(row, screen);
}

void TLauncherInput::RunListAction(CmdKeyAction action) {
  switch (action) {
    case CmdKeyAction::PinToggle:
    case CmdKeyAction::UnpinSelected:  // only offered on a pinned row, which the toggle unpins
      pins_.TogglePin(false);
      return;
    // The first argument is the direction, true for up; the second is 0 for a plain move, 1 for
    // the first place and 2 for the last.
    case CmdKeyAction::PinUp: pins_.MovePinned(true, 0); return;
    case CmdKeyAction::PinDown: pins_.MovePinned(false, 0); return;
    case CmdKeyAction::PinFirst: pins_.MovePinned(true, 1); return;
    case CmdKeyAction::PinLast: pins_.MovePinned(false, 2); return;
    case CmdKeyAction::StartPage: browser_.ToggleStartPage(); return;
    case CmdKeyAction::ToggleBrowser: browser_.ToggleInternalBrowser(false, false); return;
    case CmdKeyAction::Help:
      if (menus_.help) menus_.help();
      return;
    case CmdKeyAction::RemoveBrowser: browser_.RemoveBrowser(); return;
    case CmdKeyAction::AddKeyword:
      if (menus_.addKeyword) menus_.addKeyword();
      return;
    case CmdKeyAction::KeywordList: parts_.settings.Open({1, {}, {}}); return;
    case CmdKeyAction::Settings: parts_.settings.Open({int(TSettingsTask::Settings), {}, {}}); return;
    case CmdKeyAction::InputAssist:  // Ctrl+Space in the editor
      actions_.StartEditorAssist();
      return;
    // The command window runs these itself; they never come here.
    case CmdKeyAction::None:
    // Listed by name instead of under a default, so that compiler warnings about unhandled
    // enumerators can point out a newly added action.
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

}  // namespace qx
