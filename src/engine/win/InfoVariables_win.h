// The Windows side of the information line: memory status, the host's own
// addresses, the clock and the user's date names.
#pragma once

#include "engine/InfoVariables.h"

namespace qx {

class TWinInfoSystem final : public InfoSystemPort {
 public:
  TMemoryStatus MemoryStatus() override;
  StringList LocalAddresses() override;
  TDateTime Now() override;
  uint64_t TickMs() override;
};

// The user's month and day names, date and time formats and separators.
TDateNames LocaleDateNamesFromSystem();

}  // namespace qx
