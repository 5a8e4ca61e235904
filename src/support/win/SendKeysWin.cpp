#include "support/win/SendKeysWin.h"

#include <windows.h>

namespace qx {

void TWinKeyOutput::SendVirtualKey(uint16_t vk) {
  // The legacy call with scan code 0 and no extended flag, as scripts have
  // always sent named keys.
  ::keybd_event(static_cast<BYTE>(vk), 0, 0, 0);
  ::keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
}

void TWinKeyOutput::SendUnicodeChar(char16_t unit) {
  INPUT inputs[2] = {};
  for (INPUT& in : inputs) {
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = 0;
    in.ki.wScan = unit;
    in.ki.dwFlags = KEYEVENTF_UNICODE;
  }
  inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
  // Down and up in one call, so that no other input can come between them.
  ::SendInput(2, inputs, sizeof(INPUT));
}

void TWinKeyOutput::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

TKeySender& WinKeySender() {
  static TWinKeyOutput output;
  static TKeySender sender(output);
  return sender;
}

bool SendKeyString(StringView script, bool wait) { return WinKeySender().SendKeyString(script, wait); }

}  // namespace qx
