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

void SaveSettingsOrTell(HWND owner) {
  const TSaveResult result = qx::WriteSettings(false);
  // A failed save keeps the old file; say so once, not at every change.
  if (!result.ok() && result.status == TSaveStatus::Failed && result.firstFailure)
    ::MessageBoxW(owner ? owner : Application().Handle(), W(result.message), L"Quorelix", MB_OK | MB_ICONWARNING);
}

TEngineWindow::TEngineWindow(TForm& window, HWND edit, TLauncherInput& input, TLauncherShowHide& showHide,
                             TIncognitoFolder* incognito, std::function<void()> afterCommand)
    : window_(window),
      edit_(edit),
      input_(input),
      showHide_(showHide),
      incognito_(incognito),
      afterCommand_(std::move(afterCommand)) {}

void TEngineWindow::SetNewWord(const String& text, bool selectAll) { input_.SetNewWord(text, selectAll, false); }

void TEngineWindow::ShowTextInMemo(const String& text, bool focus) {
  if (!input_.Elements().ShowTextInMemo(text, focus)) ShowMessage(kNoCommandWindowYet);
}

String TEngineWindow::InputText() { return input_.Edit().Text(); }

void TEngineWindow::FocusInput() { ::SetFocus(edit_); }

bool TEngineWindow::IsAppActive() { return TLauncherShowHide::IsAppActive(); }

void TEngineWindow::ShowLauncher(int lockMs) { showHide_.ManageShowHide(true, false, lockMs); }

void TEngineWindow::HideLauncher(int lockMs) { showHide_.ManageShowHide(false, false, lockMs); }

void TEngineWindow::AsyncLaunchFailed(const String&) {
  // What a synchronous failure shows: the fail colour.
  PaintFailColour();
  DropSelection();
}

void TEngineWindow::StopListTimer() { input_.List().StopListTimer(); }

void TEngineWindow::ResetInputColour() {
  inputFailed_ = false;
  ::InvalidateRect(edit_, nullptr, TRUE);
}

void TEngineWindow::PaintFailColour() {
  inputFailed_ = true;
  ::InvalidateRect(edit_, nullptr, TRUE);
}

void TEngineWindow::SelectAllInput() { ::SendMessageW(edit_, EM_SETSEL, 0, -1); }

void TEngineWindow::DropSelection() {
  const int n = ::GetWindowTextLengthW(edit_);
  ::SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(n), n);
}

void TEngineWindow::ResetCurrentSearch() { input_.Line().ResetCurrentSearch(true); }

void TEngineWindow::SetInputText(const String& text) {
  input_.Line().SetInputText(text);
  DropSelection();
  FocusInput();
}

void TEngineWindow::ShowList(const String&) { input_.Line().ProcessInput(TInputAction::ListForText); }

void TEngineWindow::RefreshListAfterCommand() { input_.Line().ProcessInput(TInputAction::Refresh, kSenderAfterCommand); }

bool TEngineWindow::CompleteFromList() { return input_.Fuzzy().CompleteFromList(true); }

bool TEngineWindow::ShiftDown() { return ::GetKeyState(VK_SHIFT) < 0; }

bool TEngineWindow::AltDown() { return ::GetKeyState(VK_MENU) < 0; }

bool TEngineWindow::KeywordEditorHasSelection() { return SetupForm && SetupForm->KeywordEditorHasSelection(); }

void TEngineWindow::SetDefaultCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); }

void TEngineWindow::ProcessMessages() { Application().ProcessMessages(); }

bool TEngineWindow::CommandWindowExists() { return CmdForm && CmdForm->HandleAllocated(); }

void TEngineWindow::HideCommandWindow() {
  if (CommandWindowExists()) CmdForm->Hide();
}

void TEngineWindow::SaveSettingsFile() { SaveSettingsOrTell(window_.Handle()); }

void TEngineWindow::CloseMainWindow() {
  if (window_.Handle()) ::PostMessageW(window_.Handle(), WM_CLOSE, 0, 0);
}

void TEngineWindow::ShowMessage(const String& text) {
  ::MessageBoxW(window_.Handle(), W(text), W(String(kApplicationTitle)),
                MB_OK | (Settings.stayontop ? MB_TOPMOST : 0));
}

void TEngineWindow::ShowResultBox(const String& caption, const String& prompt, const String& value) {
  // An input box, so that the result can be selected and copied; what the
  // user does with it there is no answer to anything.
  (void)InputBox(window_.Handle(), caption, prompt, value);
}

void TEngineWindow::ClearIncognitoFolder() {
  if (incognito_) incognito_->ClearIncognitoFolder(Settings.incognito, false);
}

bool TEngineWindow::SetClipboardText(const String& text) { return WriteClipboardText(window_.Handle(), text); }

WindowHandle TEngineWindow::PrevForegroundWindow() {
  return reinterpret_cast<WindowHandle>(showHide_.PrevForeground());
}

bool TEngineWindow::WindowExists(WindowHandle window) { return window && ::IsWindow(reinterpret_cast<HWND>(window)); }

void TEngineWindow::ForceForeground(WindowHandle window) {
  if (window) ForceForegroundWindow(reinterpret_cast<HWND>(window));
}

void TEngineWindow::StartAfterTimer() {
  afterTimerOn_ = true;
  window_.StartTimer(kAfterCommandTimer, kAfterCommandMs, [this] {
    window_.StopTimer(kAfterCommandTimer);
    afterTimerOn_ = false;
    afterCommand_();
  });
}

}  // namespace qx
