/*
 * Carries out what the command engine asks of the launcher window, mostly by passing each request
 * to the launcher's input, its show and hide logic, the command window or a Windows call. The
 * input line's fail colour is kept here as a flag, and each change of it invalidates the edit
 * control. Requests that reach for the command window, the settings form or the incognito folder
 * test first that it is there. After a command, a timer of the launcher window holds back the
 * callback given at construction, and AfterTimerRunning is true meanwhile.
 */
#include "launcher/win/EngineWindow_win.h"

#include "cmdwindow/win/CmdForm.h"
#include "launcher/win/LauncherInput_win.h"
#include "launcher/win/LauncherShowHide_win.h"
#include "settings/win/SetupForm.h"
#include "store/Incognito.h"
#include "store/SettingsFile.h"
#include "support/Messages.h"
#include "support/win/tools_win.h"
#include "ui/Application.h"
#include "ui/InputBox.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// The one-shot pause after a command before a stored power or logoff
// command runs, so that the command's own work can finish first.
constexpr UINT kAfterCommandMs = 210;

}  // namespace

// The box belongs to owner, or to the application's handle when owner is null.
void SaveSettingsOrTell(HWND owner) {
  const TSaveResult result = qx::WriteSettings(false);
  // A failed save keeps the old file; say so once, not at every change.
  if (!result.ok() && result.status == TSaveStatus::Failed && result.firstFailure)
    ::MessageBoxW(owner ? owner : Application().Handle(), W(result.message), L"Quorelix", MB_OK | MB_ICONWARNING);
}

// --- The input line --------------------------------------------------------------

void TInputLineUi::SetNewWord(const String& text, bool selectAll) { parts_.input.SetNewWord(text, selectAll, false); }

String TInputLineUi::InputText() { return parts_.input.Edit().Text(); }

void TInputLineUi::FocusInput() { ::SetFocus(parts_.edit); }

void TInputLineUi::AsyncLaunchFailed(const String&) {
  // What a synchronous failure shows: the fail colour.
  PaintFailColour();
  // With the caret at the end and nothing selected, the next key typed adds to the failed text
  // instead of replacing it.
  DropSelection();
}

// The flag alone changes nothing on screen: the invalidation has the control repaint, background
// included, at its next paint message.
void TInputLineUi::ResetInputColour() {
  inputFailed_ = false;
  ::InvalidateRect(parts_.edit, nullptr, TRUE);
}

void TInputLineUi::PaintFailColour() {
  inputFailed_ = true;
  ::InvalidateRect(parts_.edit, nullptr, TRUE);
}

// For EM_SETSEL a start of 0 with an end of -1 means the whole text.
void TInputLineUi::SelectAllInput() { ::SendMessageW(parts_.edit, EM_SETSEL, 0, -1); }

// Start and end at the same position make an empty selection: with 5 characters in the line both
// are 5, behind the last one.
void TInputLineUi::DropSelection() {
  const int n = ::GetWindowTextLengthW(parts_.edit);
  ::SendMessageW(parts_.edit, EM_SETSEL, static_cast<WPARAM>(n), n);
}

void TInputLineUi::ResetCurrentSearch() { parts_.input.Line().ResetCurrentSearch(true); }

// The text goes in first because DropSelection measures the control's current length; before it,
// the caret would land by the old text.
void TInputLineUi::SetInputText(const String& text) {
  parts_.input.Line().SetInputText(text);
  DropSelection();
  FocusInput();
}

// --- The list and the command window ---------------------------------------------

void TListUi::ShowTextInMemo(const String& text, bool focus) {
  if (!parts_.input.Elements().ShowTextInMemo(text, focus)) parts_.messages.ShowMessage(kNoCommandWindowYet);
}

void TListUi::StopListTimer() { parts_.input.List().StopListTimer(); }

// The text passed in is ignored: the input line is processed as it stands.
void TListUi::ShowList(const String&) { parts_.input.Line().ProcessInput(TInputAction::ListForText); }

void TListUi::RefreshListAfterCommand() {
  parts_.input.Line().ProcessInput(TInputAction::Refresh, kSenderAfterCommand);
}

bool TListUi::CompleteFromList() { return parts_.input.Fuzzy().CompleteFromList(true); }

// Both the form object and its window handle must be there; HideCommandWindow does nothing
// otherwise.
bool TListUi::CommandWindowExists() { return CmdForm && CmdForm->HandleAllocated(); }

void TListUi::HideCommandWindow() {
  if (CommandWindowExists()) CmdForm->Hide();
}

// --- The launcher's show, hide and close -----------------------------------------

bool TLauncherStateUi::IsAppActive() { return TLauncherShowHide::IsAppActive(); }

void TLauncherStateUi::ShowLauncher(int lockMs) { parts_.showHide.ManageShowHide(true, false, lockMs); }

void TLauncherStateUi::HideLauncher(int lockMs) { parts_.showHide.ManageShowHide(false, false, lockMs); }

void TLauncherStateUi::SaveSettingsFile() { SaveSettingsOrTell(window_.Handle()); }

// Posted, not sent, so the caller gets control back before the window handles the close; a sent
// message would run the closing inside the command that asked for it.
void TLauncherStateUi::CloseMainWindow() {
  if (window_.Handle()) ::PostMessageW(window_.Handle(), WM_CLOSE, 0, 0);
}

// --- Messages ------------------------------------------------------------------

void TMessageUi::ShowMessage(const String& text) {
  ::MessageBoxW(window_.Handle(), W(text), W(String(kApplicationTitle)),
                MB_OK | (Settings.stayontop ? MB_TOPMOST : 0));
}

void TMessageUi::ShowResultBox(const String& caption, const String& prompt, const String& value) {
  // An input box, so that the result can be selected and copied; what the
  // user does with it there is no answer to anything.
  (void)InputBox(window_.Handle(), caption, prompt, value);
}

// --- The desktop -----------------------------------------------------------------

bool TDesktopUi::ShiftDown() { return ::GetKeyState(VK_SHIFT) < 0; }

// VK_MENU is the Alt key. GetKeyState sets the high bit for a key that is down, which makes the
// result negative.
bool TDesktopUi::AltDown() { return ::GetKeyState(VK_MENU) < 0; }

bool TDesktopUi::KeywordEditorHasSelection() { return SetupForm && SetupForm->KeywordEditorHasSelection(); }

void TDesktopUi::SetDefaultCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); }

void TDesktopUi::ProcessMessages() { Application().ProcessMessages(); }

bool TDesktopUi::SetClipboardText(const String& text) { return WriteClipboardText(window_.Handle(), text); }

WindowHandle TDesktopUi::PrevForegroundWindow() {
  return reinterpret_cast<WindowHandle>(parts_.showHide.PrevForeground());
}

// A handle remembered from earlier may belong to a window closed since, so IsWindow is asked as
// well as the null test.
bool TDesktopUi::WindowExists(WindowHandle window) { return window && ::IsWindow(reinterpret_cast<HWND>(window)); }

void TDesktopUi::ForceForeground(WindowHandle window) {
  if (window) ForceForegroundWindow(reinterpret_cast<HWND>(window));
}

// --- After a command ---------------------------------------------------------------

void TAfterCommandUi::ClearIncognitoFolder() {
  if (parts_.incognito) parts_.incognito->ClearIncognitoFolder(Settings.incognito, false);
}

void TAfterCommandUi::StartAfterTimer() {
  afterTimerOn_ = true;
  window_.StartTimer(kAfterCommandTimer, kAfterCommandMs, [this] {
    // Stopping the timer at its first tick makes the pause a single one. The flag falls before the
    // callback runs, so whatever the callback starts already sees the pause as over.
    window_.StopTimer(kAfterCommandTimer);
    afterTimerOn_ = false;
    parts_.afterPause();
  });
}

}  // namespace qx
