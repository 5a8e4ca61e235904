// The mouse on the launcher's own window: the drop-down arrow, a quick second
// press on the title or icon dismisses the list elements (on an alpha skin the
// press drags the skin), the right edge drags the width, any other press moves
// the window.
#pragma once

#include <windows.h>

#include <cstdint>

namespace qx {

class TLauncherInput;
class TLauncherView;

class TLauncherMouse {
 public:
  TLauncherMouse(HWND window, TLauncherInput& input, TLauncherView& view)
      : window_(window), input_(input), view_(view) {}

  // Handles the window's mouse and cursor messages; true when handled.
  bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

 private:
  bool NearRightEdge(int x) const;
  // The drop-down arrow: opens the whole list, or closes an open one.
  void ArrowClicked();
  bool ResizeAllowed() const;
  void EndResize();

  HWND window_;
  TLauncherInput& input_;
  TLauncherView& view_;
  bool resizeDragging_ = false;
  bool resizeCursor_ = false;
  uint64_t lastClickTick_ = 0;
};

}  // namespace qx
