// Showing and hiding the launcher, and what the program does when it gains or
// loses the activation: the window in front before a show, the lock against
// a double show, centring on the right monitor and the focus that comes back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "launcher/MainFormLifecycle.h"
#include "launcher/ProgramEntry.h"
#include "launcher/ShowHideRules.h"
#include "ui/Form.h"

namespace qx {

class TBrowserHost;
class TClipboardViewer;
class TIndexTriggers;
class TLauncherInput;
class TLauncherView;
class TNotesHost;
class TTrayIcon;
class TWindowControl;

// The pieces a show or hide moves along with the launcher; each exists once
// the main window has made its core.
struct TShowHideParts {
  TLauncherInput* input = nullptr;
  HWND edit = nullptr;  // the input line
  TLauncherView* view = nullptr;
  TTrayIcon* tray = nullptr;
  TNotesHost* notes = nullptr;
  TBrowserHost* browser = nullptr;
  TWindowControl* windowControl = nullptr;
  TIndexTriggers* indexTriggers = nullptr;
  TClipboardViewer* clipViewer = nullptr;
  // Builds the keywords the start left for later, with their tags and hotkeys;
  // nothing once they are built.
  std::function<void()> buildPendingKeywords;
};

class TLauncherShowHide {
 public:
  TLauncherShowHide(TForm& window, TLauncherFlags& flags, const OwnArguments& own)
      : window_(window), flags_(flags), own_(own) {}
  TLauncherShowHide(const TLauncherShowHide&) = delete;
  TLauncherShowHide& operator=(const TLauncherShowHide&) = delete;

  // Until the parts are joined nothing is shown or hidden.
  void Join(const TShowHideParts& parts) { parts_ = parts; }

  // Shows or hides the launcher; a show within lockMs of the last show, with
  // no hide between, is dropped.
  void ManageShowHide(bool show, bool forceKeepInput, int lockMs);
  // Shows the launcher, keeping its text, when the program is not active.
  void ShowIfInactive();
  // Hides the launcher when the hotkey-hides rule allows it; true when it did.
  bool CheckAutoHideLogic();
  unsigned MsSinceShowHide() const;
  bool LauncherVisible() const { return window_.Visible(); }

  // A "-s" start with auto-hide: the window stays hidden until asked for.
  bool StartHidden() const { return startHidden_; }
  void SuppressFirstShow() { startHidden_ = true; }

  // The window in front, unless it is one of ours, for the next return to it.
  void RememberForegroundWindow();
  HWND PrevForeground() const { return prevForeground_; }
  // The window remembered is gone: there is none to return to.
  void ForgetPrevForeground() { prevForeground_ = nullptr; }
  // The main window, the command window, the settings dialog and the
  // application window.
  bool IsOwnWindow(HWND window) const;
  // A window of this process is in front.
  static bool IsAppActive();

  // withList: the command window under the launcher counts in.
  void CenterLauncher(bool withList = false);
  // At the mouse, kept on its monitor's work area.
  void SetPopUpPosition();

  // The main window became the active window.
  void FormActivate();
  // The application gained or lost the activation.
  void AppActivate();
  void AppDeactivate();

 private:
  bool Joined() const { return parts_.input && parts_.view; }

  TForm& window_;
  TLauncherFlags& flags_;
  const OwnArguments& own_;
  TShowHideParts parts_;
  TShowHideLock lock_;
  TDeactivateDebounce deactivations_;
  HWND prevForeground_ = nullptr;
  // What had the focus when the program lost it.
  TFocusTarget focusTargetAfterShow_ = TFocusTarget::None;
  bool startHidden_ = false;
};

}  // namespace qx
