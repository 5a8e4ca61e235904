#include "engine/win/Hotkeys_win.h"

namespace qx {

UINT HotkeyModifiers(int keymod) {
  if (keymod < 0) return 0;
  // Our bits are the system's own; anything above them is not a modifier.
  return static_cast<UINT>(keymod) & (MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN);
}

bool TWinHotkeyRegistrar::RegisterHotkey(int id, int modifiers, int key) {
  if (!window_ || key <= 0 || key > 0xFF) return false;
  return ::RegisterHotKey(window_, id, HotkeyModifiers(modifiers), static_cast<UINT>(key)) != FALSE;
}

void TWinHotkeyRegistrar::UnregisterHotkey(int id) {
  if (window_) ::UnregisterHotKey(window_, id);
}

namespace {

bool SystemKeyDown(int vk) { return (::GetAsyncKeyState(vk) & 0x8000) != 0; }

bool AnyHeld(int key, int keymod, KeyDownFn down) {
  if (key > 0 && key <= 0xFF && down(key)) return true;
  if (keymod < 0) return false;
  if ((keymod & MOD_ALT) && down(VK_MENU)) return true;
  if ((keymod & MOD_CONTROL) && down(VK_CONTROL)) return true;
  if ((keymod & MOD_SHIFT) && down(VK_SHIFT)) return true;
  if ((keymod & MOD_WIN) && (down(VK_LWIN) || down(VK_RWIN))) return true;
  return false;
}

}  // namespace

void WaitKeysReleased(int key, int keymod, KeyDownFn keyDown) {
  KeyDownFn down = keyDown ? keyDown : &SystemKeyDown;
  for (int step = 0; step < 201 && AnyHeld(key, keymod, down); ++step) ::Sleep(10);
}

}  // namespace qx
