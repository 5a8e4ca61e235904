// The Windows side of the information line: memory status, the host's own
// addresses, the clock and the user's date names.
#pragma once

#include "engine/InfoVariables.h"

namespace qx {

// How long the host lookup for the own addresses is awaited; after that the
// answer is this text in place of the addresses.
inline constexpr unsigned long kAddressLookupLimitMs = 5000;
inline constexpr char16_t kAddressLookupTimedOut[] = u"The address lookup did not answer in time";

class TWinInfoSystem final : public InfoSystemPort {
 public:
  TMemoryStatus MemoryStatus() override;
  StringList LocalAddresses() override;
  TDateTime Now() override;
  uint64_t TickMs() override;
};

}  // namespace qx
