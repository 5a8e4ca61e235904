// The information line shown while the launcher waits for input: a template
// (setting "infosyntax") whose variables give memory figures, the local
// addresses, the date, the week number and the version.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/DateText.h"
#include "support/MyIniFiles.h"
#include "support/Text.h"

namespace qx {

inline constexpr char16_t kInfoEmptyError[] = u"Show info error: Cannot be empty, check Settings > Misc > Show info";
// How long a looked-up address text is reused, in milliseconds.
constexpr uint64_t kAddressCacheMs = 50000;

struct TMemoryStatus {
  uint32_t loadPercent = 0;
  uint64_t totalPhys = 0;  // bytes
  uint64_t availPhys = 0;  // bytes
};

// The first address, and with all the others after ", "; empty without any.
String JoinAddresses(const StringList& addresses, bool firstOnly);

struct InfoSystemPort {
  virtual ~InfoSystemPort() = default;
  virtual TMemoryStatus MemoryStatus() = 0;
  // The host's own addresses in dotted decimal, as the host lookup lists them;
  // empty when there is no network or the lookup fails. May block.
  virtual StringList LocalAddresses() = 0;
  virtual TDateTime Now() = 0;
  virtual uint64_t TickMs() = 0;  // a steady millisecond clock
};

class TInfoVariables {
 public:
  explicit TInfoVariables(InfoSystemPort& system) : system_(system) {}

  // customTime is the setting "infocustomtime" (the format of "$ct$").
  String ExpandInfoVariables(StringView text, StringView customTime,
                             const TDateNames& names = LocaleDateNames());
  String GetLocalIPs(bool firstOnly);

 private:
  struct AddressCache {
    String text;
    std::optional<uint64_t> lookedUp;  // never looked up yet
  };
  const String& Cached(AddressCache& cache, bool firstOnly);

  InfoSystemPort& system_;
  AddressCache all_, first_;
};

}  // namespace qx
