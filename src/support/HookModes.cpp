#include "support/HookModes.h"

namespace qx {

std::vector<int> HookModesFor(int hookWin, int gamingMode) {
  std::vector<int> modes;
  if (gamingMode > 0) {
    modes.push_back(gamingMode + 5);
    if (hookWin >= kHookModeWinR) modes.push_back(hookWin);
  } else if (hookWin > 0) {
    modes.push_back(hookWin);
  }
  return modes;
}

size_t SuppressStartMenuKeys(unsigned winKey, TInjectedKey out[3]) {
  out[0] = {kVkUnassigned, false};
  out[1] = {kVkUnassigned, true};
  out[2] = {winKey, true};
  return 3;
}

size_t CtrlEscKeys(unsigned shiftKey, unsigned winKey, TInjectedKey out[6]) {
  out[0] = {shiftKey, true};
  out[1] = {winKey, true};
  out[2] = {kVkLControl, false};
  out[3] = {kVkEscape, false};
  out[4] = {kVkLControl, true};
  out[5] = {kVkEscape, true};
  return 6;
}

namespace {
constexpr bool IsWinKey(unsigned vk) { return vk == kVkLWin || vk == kVkRWin; }
}  // namespace

bool TWinKeyMachine::IsCountedShift(unsigned vk) const {
  // Left Shift is a modifier of the Windows key only where a mode gives
  // Shift+Win a meaning; elsewhere it makes an ordinary shortcut.
  return vk == kVkRShift || (vk == kVkLShift && (FHookMode == 4 || FHookMode == 5));
}

void TWinKeyMachine::ResetKeys() {
  WinPressed = false;
  WinKey = 0;
  ShiftKey = 0;
  ComboDetected = false;
  ShiftPressed = false;
}

TWinKeyDecision TWinKeyMachine::KeyDown(unsigned vk) {
  if (IsCountedShift(vk)) {
    ShiftPressed = true;
    ShiftKey = vk;
  } else if (IsWinKey(vk)) {
    WinKey = vk;
    WinPressed = true;
    ComboDetected = false;
  } else if (WinPressed) {
    ComboDetected = true;
  }
  return {};
}

TWinKeyDecision TWinKeyMachine::KeyUp(unsigned vk, uint32_t now) {
  if (IsWinKey(vk) && WinPressed) return WinReleased(now);
  // A Shift released while no Windows key is down was typing, not part of a
  // Shift+Win: it must not turn the next plain Windows-key tap into one.
  if (!WinPressed && ShiftPressed && vk == ShiftKey) {
    ShiftPressed = false;
    ShiftKey = 0;
  }
  return {};
}

TWinKeyDecision TWinKeyMachine::WinReleased(uint32_t now) {
  TWinKeyDecision d;
  if (ComboDetected) {  // a shortcut such as Win+E: leave it to the system
    ResetKeys();
    return d;
  }
  d.winKey = WinKey;
  d.shiftKey = ShiftKey;
  // Unsigned difference: correct across the tick counter's wrap-around.
  const bool twice = LastWinRelease != 0 && now - LastWinRelease < Threshold;
  using A = TWinKeyAction;
  switch (FHookMode) {
    case 1:
      if (twice) {
        LastWinRelease = 0;
      } else {
        d.Add(A::SuppressStartMenu);
        d.Add(A::ShowLauncher);
        LastWinRelease = now;
        d.swallow = true;
      }
      break;
    case 2:
      if (twice) {
        d.Add(A::SuppressStartMenu);
        d.Add(A::ShowLauncher);
        LastWinRelease = 0;
        d.swallow = true;
      } else {
        LastWinRelease = now;
      }
      break;
    case 3:
      d.Add(A::SuppressStartMenu);
      d.Add(A::ShowLauncher);
      LastWinRelease = 0;
      d.swallow = true;
      break;
    case 4:
      if (ShiftPressed) {
        d.Add(A::SendCtrlEsc);
      } else {
        d.Add(A::SuppressStartMenu);
        d.Add(A::ShowLauncher);
      }
      LastWinRelease = 0;
      d.swallow = true;
      break;
    case 5:
      if (ShiftPressed) d.Add(A::ShowLauncher);
      LastWinRelease = 0;
      break;
    case 6:
      d.Add(A::SuppressStartMenu);
      if (twice) {
        d.Add(A::ShowLauncher);
        LastWinRelease = 0;
      } else {
        LastWinRelease = now;
      }
      d.swallow = true;
      break;
    case 7:
      if (twice) {
        LastWinRelease = 0;
      } else {
        d.Add(A::SuppressStartMenu);
        LastWinRelease = now;
        d.swallow = true;
      }
      break;
    case 8:
      d.Add(A::SuppressStartMenu);
      LastWinRelease = 0;
      d.swallow = true;
      break;
    default:
      break;
  }
  ResetKeys();
  return d;
}

}  // namespace qx
