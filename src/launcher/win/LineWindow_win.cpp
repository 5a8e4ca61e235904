/*
 * Answers the input line's and the command window's questions about the launcher window, and
 * passes their requests on to the parts that own the work. Showing, hiding and closing go to the
 * launcher state, placing to the window control and drawing to the view. Sizes and positions are
 * read from the live windows at each call.
 */
#include "launcher/win/LineWindow_win.h"

#include "engine/WindowControl.h"
#include "launcher/MainFormLifecycle.h"
#include "launcher/ShowHideRules.h"
#include "launcher/win/EngineWindow_win.h"
#include "launcher/win/LauncherView_win.h"
#include "skin/Skin.h"
#include "ui/Dpi.h"
#include "ui/Form.h"

namespace qx {

bool TLineWindow::Closing() { return parts_.flags.MainWindowClosing; }

bool TLineWindow::IsLauncherHidden() { return !window_.Visible(); }

void TLineWindow::ShowMainAndFocusLine() {
  // SW_SHOWNA shows the window without activating it. The window must be visible first, because
  // FocusLine ignores a line that is not.
  if (!window_.Visible()) window_.Show(SW_SHOWNA);
  parts_.edit.FocusLine();
}

void TLineWindow::HideLauncher() { parts_.launcherState().HideLauncher(kShowHideLockMs); }

void TLineWindow::CloseMainWindow() { parts_.launcherState().CloseMainWindow(); }

void TLineWindow::FitOnScreen(bool forced) { parts_.windowControl().FitOnScreen(forced); }

void TLineWindow::CenterLauncher(int monitor) {
  parts_.windowControl().CenterLauncher(monitor, parts_.list.CommandWindowVisible());
}

void TLineWindow::Toast(const String& text) { parts_.toast(text); }

void TLineWindow::ActivatePreviousWindow() {
  const WindowHandle prev = parts_.desktop().PrevForegroundWindow();
  // The remembered window may have been closed in the meantime; then nothing is brought to the
  // front.
  if (parts_.desktop().WindowExists(prev)) parts_.desktop().ForceForeground(prev);
}

RECT TLineWindow::LauncherBounds() {
  RECT r{};
  ::GetWindowRect(window_.Handle(), &r);
  return r;
}

int TLineWindow::ElementsPanelWidth() {
  // The elements sit inside the launcher's border.
  RECT r{};
  ::GetClientRect(window_.Handle(), &r);
  // The border is taken off on both sides: a client width of 481 with a border of 2 leaves 477.
  return r.right - r.left - 2 * WindowBorderSize(SkinState, TDpi{IsScaledBuild(), ScreenPixelsPerInch()});
}

int TLineWindow::SkinImageHeight() { return parts_.view().SkinImageHeight(); }

void TLineWindow::ShareListPicture(HBITMAP picture, const TPictureDraw& draw, bool halftone) {
  parts_.view().ShareListPicture(picture, draw, halftone);
}

int TLineWindow::InputLineLeft() {
  // GetWindowRect answers in screen coordinates; mapping both corners turns them into the
  // launcher's client coordinates, so the result does not depend on where the launcher stands.
  RECT r{};
  ::GetWindowRect(parts_.lineHandle, &r);
  ::MapWindowPoints(nullptr, window_.Handle(), reinterpret_cast<POINT*>(&r), 2);
  return r.left;
}

int TLineWindow::InputLineWidth() {
  RECT r{};
  ::GetClientRect(parts_.lineHandle, &r);
  return r.right - r.left;
}

void TLineWindow::DrawArrowButton(bool up) { parts_.view().DrawArrowButton(up); }

void TLineWindow::ApplyDesign(const String& sender) { parts_.applyDesign(sender); }

void TLineWindow::RepaintLauncher() { ::InvalidateRect(window_.Handle(), nullptr, TRUE); }

}  // namespace qx
