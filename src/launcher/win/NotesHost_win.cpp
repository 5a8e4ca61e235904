/*
 * Answers the notes' questions about the program by passing each to the launcher callbacks, the
 * settings or Windows. The notes ask for their window through CreateNotesWindow, which hands over
 * ownership and keeps a plain pointer that the other methods reach through NotesWindow.
 */
#include "launcher/win/NotesHost_win.h"

#include "engine/Substitute.h"
#include "settings/win/NotesForm.h"
#include "store/Setup.h"
#include "store/SettingsFile.h"
#include "support/Messages.h"
#include "ui/WinText.h"

namespace qx {

// notes_ is declared last, so launcher_ and window_ are already set when it receives *this.
TNotesHost::TNotesHost(Launcher launcher) : launcher_(std::move(launcher)), notes_(Settings, *this) {}

// The window goes with the notes, before the pointer to it would dangle.
TNotesHost::~TNotesHost() = default;

// window_ is not reset here when the window goes, so WindowExists must be asked before the pointer
// is used.
HWND TNotesHost::NotesWindow() const { return window_ && notes_.WindowExists() ? window_->Handle() : nullptr; }

// SW_SHOWNA shows the window without activating it, so the keyboard focus stays where it is.
void TNotesHost::KeepOnTop() {
  HWND h = NotesWindow();
  if (!h || !::IsWindowVisible(h) || !notes_.StayOnTopChecked()) return;
  window_->SetTopmost(true);
  ::ShowWindow(h, SW_SHOWNA);
}

std::unique_ptr<NotesWindowPort> TNotesHost::CreateNotesWindow(TNotes& notes) {
  auto window = std::make_unique<TNotesForm>(notes, launcher_.window());
  window_ = window.get();
  return window;
}

String TNotesHost::DataFolder() { return GetAppDataFolder(); }

String TNotesHost::ExpandPathVariables(const String& text) { return qx::ExpandPathVariables(text, false); }

void TNotesHost::ShowInInput(const String& text) { launcher_.showInInput(text); }

bool TNotesHost::ConfirmYesNo(const String& text) {
  HWND owner = NotesWindow() ? NotesWindow() : launcher_.window();
  return ::MessageBoxW(owner, W(text), W(String(kApplicationTitle)), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int TNotesHost::LauncherTop() {
  RECT r{};
  ::GetWindowRect(launcher_.window(), &r);
  return r.top;
}

int TNotesHost::LauncherLeft() {
  RECT r{};
  ::GetWindowRect(launcher_.window(), &r);
  return r.left;
}

// Width of the primary monitor only; LauncherLeft can lie outside 0 to this width on another
// monitor.
int TNotesHost::ScreenWidth() { return ::GetSystemMetrics(SM_CXSCREEN); }

int TNotesHost::ScreenHeight() { return ::GetSystemMetrics(SM_CYSCREEN); }

}  // namespace qx
