// Global hotkeys registered with the system for one window, and the wait for
// a hotkey's keys to be let go before a keyword sends keys of its own.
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

// Sleeps in steps of 10 ms while key or a modifier of keymod is held, at most
// 201 steps. keyDown reads one virtual key's state (the system's by default).
using KeyDownFn = bool (*)(int vk);
void WaitKeysReleased(int key, int keymod, KeyDownFn keyDown = nullptr);

}  // namespace qx
