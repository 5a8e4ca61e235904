/*
 * Forwards what a system hotkey needs to the launcher's show and hide logic and to its input, and
 * keeps no state of its own.
 */
#include "launcher/win/HotkeyResponder_win.h"

#include "engine/win/Hotkeys_win.h"
#include "launcher/win/LauncherInput_win.h"
#include "launcher/win/LauncherShowHide_win.h"
#include "launcher/win/SystemKeyState.h"

namespace qx {

unsigned THotkeyResponder::MsSinceShowHide() { return showHide_.MsSinceShowHide(); }

bool THotkeyResponder::CheckAutoHideLogic() { return showHide_.CheckAutoHideLogic(); }

void THotkeyResponder::SetPopUpPosition() { showHide_.SetPopUpPosition(); }

void THotkeyResponder::ManageShowHide(bool show, bool forceKeepInput, int lockMs) {
  showHide_.ManageShowHide(show, forceKeepInput, lockMs);
}

void THotkeyResponder::RememberForegroundWindow() { showHide_.RememberForegroundWindow(); }

void THotkeyResponder::SetHotkeyKeyUpPending() { input_.Line().State().HotkeyKeyUpPending = true; }

void THotkeyResponder::WaitKeysReleased(int key, int keymod) {
  // A negative keymod becomes 0, no modifiers; a plain cast would turn -1 into a mask with every
  // bit set. Without the qx prefix the name would find this method, not the free function.
  qx::WaitKeysReleased(key, keymod < 0 ? 0u : static_cast<unsigned>(keymod), SystemKeyState());
}

void THotkeyResponder::DismissListElements() { input_.List().DismissListCustomElements(true, false); }

}  // namespace qx
