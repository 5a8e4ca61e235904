// The launcher window as the input line uses it: closing, hidden, showing,
// hiding and closing it, fitting and centring it, toasts and the window
// that was in front before; and its place and look as the command window
// follows them.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

#include "cmdwindow/win/CmdForm.h"
#include "engine/Execute.h"
#include "launcher/InputKeys.h"

namespace qx {

class TForm;
class TLauncherView;
class TWindowControl;
struct TLauncherFlags;

class TLineWindow final : public LineWindowPort, public CmdLauncherWindowHost {
 public:
  struct Parts {
    std::function<LauncherStateUiPort&()> launcherState;  // the launcher shown, hidden or closed
    std::function<DesktopUiPort&()> desktop;  // the desktop: message loop, windows, clipboard
    std::function<TWindowControl&()> windowControl;  // fits and centres the launcher
    const TLauncherFlags& flags;                     // the launcher's state flags (closing)
    std::function<void(const String&)> toast;        // a short message over the title line
    LineEditPort& edit;                              // focused once the window shows
    LineListPort& list;                              // centring keeps the command window in view
    std::function<TLauncherView&()> view;            // the launcher's skin picture and arrow button
    HWND lineHandle;                                 // the line's edit control, which the list lines up with
    // Applies the current skin again (sender "resize" after an edge drag).
    std::function<void(const String& sender)> applyDesign;
  };
  // window is the launcher window the line sits in.
  TLineWindow(TForm& window, Parts parts) : window_(window), parts_(std::move(parts)) {}
  TLineWindow(const TLineWindow&) = delete;
  TLineWindow& operator=(const TLineWindow&) = delete;

  bool Closing() override;
  bool IsLauncherHidden() override;
  void ShowMainAndFocusLine() override;
  void HideLauncher() override;
  void CloseMainWindow() override;
  void FitOnScreen(bool forced) override;
  void CenterLauncher(int monitor) override;
  void Toast(const String& text) override;
  void ActivatePreviousWindow() override;

  // --- CmdLauncherWindowHost (Closing, IsLauncherHidden, FitOnScreen,
  // CenterLauncher and Toast above serve it too)
  RECT LauncherBounds() override;
  int ElementsPanelWidth() override;
  int SkinImageHeight() override;
  void ShareListPicture(HBITMAP picture, const TPictureDraw& draw, bool halftone) override;
  int InputLineLeft() override;
  int InputLineWidth() override;
  void DrawArrowButton(bool up) override;
  void ApplyDesign(const String& sender) override;
  void RepaintLauncher() override;

 private:
  TForm& window_;
  Parts parts_;
};

}  // namespace qx
