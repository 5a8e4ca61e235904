// Keystroke scripts played into whatever window has the keyboard focus, as
// synthesized keyboard input: text as Unicode input (independent of the
// keyboard layout), named keys as virtual keys.
#pragma once

#include "support/SendKeysUnicode.h"

namespace qx {

class TWinKeyOutput : public IKeyOutput {
 public:
  void SendVirtualKey(uint16_t vk) override;
  void SendUnicodeChar(char16_t unit) override;
  void Sleep(uint32_t milliseconds) override;
};

// The program's sender over the system's input queue. Main thread only: a
// script blocks its caller for all of its keys and pauses.
TKeySender& WinKeySender();

bool SendKeyString(StringView script, bool wait);

}  // namespace qx
