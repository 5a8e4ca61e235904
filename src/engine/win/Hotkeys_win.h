// Global hotkeys registered with the system for one window.
#pragma once

#include <windows.h>

#include "engine/Hotkeys.h"

namespace qx {

class TWinHotkeyRegistrar : public HotkeyRegistrarPort {
 public:
  explicit TWinHotkeyRegistrar(HWND window = nullptr) : window_(window) {}
  void SetWindow(HWND window) { window_ = window; }
  bool RegisterHotkey(int id, int modifiers, int key) override;
  void UnregisterHotkey(int id) override;

 private:
  HWND window_;
};

// The system's modifier flags for our bits (1 Alt, 2 Control, 4 Shift, 8 Windows).
UINT HotkeyModifiers(int keymod);

}  // namespace qx
