#include "launcher/win/LineWindow_win.h"

#include "engine/WindowControl.h"
#include "launcher/MainFormLifecycle.h"
#include "launcher/ShowHideRules.h"
#include "launcher/win/EngineWindow_win.h"
#include "ui/Form.h"

namespace qx {

bool TLineWindow::Closing() { return parts_.flags.MainWindowClosing; }

bool TLineWindow::IsLauncherHidden() { return !window_.Visible(); }

void TLineWindow::ShowMainAndFocusLine() {
  if (!window_.Visible()) window_.Show(SW_SHOWNA);
  parts_.edit.FocusLine();
}

void TLineWindow::HideLauncher() { parts_.launcherUi().HideLauncher(kShowHideLockMs); }

void TLineWindow::CloseMainWindow() { parts_.launcherUi().CloseMainWindow(); }

void TLineWindow::FitOnScreen(bool forced) { parts_.windowControl().FitOnScreen(forced); }

void TLineWindow::CenterLauncher(int monitor) {
  parts_.windowControl().CenterLauncher(monitor, parts_.list.CommandWindowVisible());
}

void TLineWindow::Toast(const String& text) { parts_.toast(text); }

void TLineWindow::ActivatePreviousWindow() {
  const WindowHandle prev = parts_.desktopUi().PrevForegroundWindow();
  if (parts_.desktopUi().WindowExists(prev)) parts_.desktopUi().ForceForeground(prev);
}

}  // namespace qx
