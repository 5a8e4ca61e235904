// The desktop behind the window operations: monitors, other programs'
// windows and processes, the mouse and the screen, through Win32; and the
// shell's minimise-all and its undo.
#pragma once

#include <windows.h>

#include <functional>

#include "engine/WindowControl.h"

namespace qx {

class TWinWindowSystem : public WindowSystemPort {
 public:
  // isOwn tells the program's own windows apart; without it every window of
  // this process counts as its own.
  explicit TWinWindowSystem(std::function<bool(WindowHandle)> isOwn = {}) : isOwn_(std::move(isOwn)) {}

  TDesktop Desktop() override;
  bool IsWindow(WindowHandle window) override;
  bool IsOwnWindow(WindowHandle window) override;
  std::optional<TWindowRects> WindowRects(WindowHandle window) override;
  TTopWindow WindowFacts(WindowHandle window) override;
  void ShowWindowState(WindowHandle window, TShowState state) override;
  void MoveWindow(WindowHandle window, const TRect& outer) override;
  void PostClose(WindowHandle window) override;
  void ForceForeground(WindowHandle window) override;
  std::vector<TTopWindow> TopLevelWindows() override;
  std::optional<TProcessInfo> ProcessInfo(uint32_t processId) override;
  TPoint CursorPos() override;
  void SetCursorPos(TPoint point) override;
  void Click(bool left) override;
  uint32_t PixelColor(TPoint point) override;

 private:
  std::function<bool(WindowHandle)> isOwn_;
};

inline HWND ToHwnd(WindowHandle handle) { return reinterpret_cast<HWND>(handle); }
inline WindowHandle FromHwnd(HWND window) { return reinterpret_cast<WindowHandle>(window); }

// The shell's "MinimizeAll" and "UndoMinimizeALL"; false when the shell's
// automation object is not available.
bool MinimizeAllWindows();
bool UndoMinimizeAll();

}  // namespace qx
