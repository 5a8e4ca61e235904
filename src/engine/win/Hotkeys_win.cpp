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

}  // namespace qx
