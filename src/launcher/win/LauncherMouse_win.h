// The mouse on the launcher's own window: a quick second press dismisses the
// list elements, the right edge drags the width, any other press moves the
// window.
#pragma once

#include <windows.h>

#include <cstdint>

namespace qx {

class TLauncherInput;

class TLauncherMouse {
 public:
  TLauncherMouse(HWND window, TLauncherInput& input) : window_(window), input_(input) {}

  // Handles the window's mouse and cursor messages; true when handled.
  bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

 private:
  bool NearRightEdge(int x) const;
  bool ResizeAllowed() const;
  void EndResize();

  HWND window_;
  TLauncherInput& input_;
  bool resizeDragging_ = false;
  bool resizeCursor_ = false;
  uint64_t lastClickTick_ = 0;
};

}  // namespace qx
