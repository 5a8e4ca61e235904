// What the input-line answers need from Win32: the local clock, the user's
// date-time names and formats, the machine's addresses and random numbers.
#pragma once

#include <windows.h>

#include <functional>

#include "engine/AnswerTokens.h"

namespace qx {

// The user's locale as date-time names and formats in the classic letters;
// installed once at start-up with SetLocaleDateNames.
TDateNames UserDateNames();

class TWinAnswerSystem final : public AnswerSystemPort {
 public:
  // localIps gives every IPv4 address of the machine joined by ", ".
  explicit TWinAnswerSystem(std::function<String()> localIps) : localIps_(std::move(localIps)) {}

  TDateTime Now() override;
  TDateNames DateNames() override { return LocaleDateNames(); }
  String LocalIPs() override { return localIps_ ? localIps_() : String(); }
  uint32_t Random(uint32_t range) override;

 private:
  std::function<String()> localIps_;
};

}  // namespace qx
