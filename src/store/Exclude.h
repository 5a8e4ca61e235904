// The exclude list: entries whose text holds one of the user's exclude words
// are hidden from the result list, completion or the index scan, by type.
#pragma once

#include <memory>

#include "support/Text.h"

namespace qx {

// Values of the "excludetype" setting.
enum ExcludeType : int {
  kExcludeInList = 0,           // the result list sections
  kExcludeListAndComplete = 1,  // list, completion and fuzzy suggestions, index scan
  kExcludeCompleteOnly = 2,     // completion and fuzzy suggestions
};

// Source names callers pass along with a text.
inline constexpr char16_t kExcludeSourceFileSystem[] = u"filesystem";
inline constexpr char16_t kExcludeSourceScan[] = u"scan";

struct TExcludeSettings {
  String excludelist;             // pieces separated by ";", quoted pieces may hold ";"
  int excludetype = kExcludeInList;
  bool excludefilesystem = false;
};

// The pieces of excludelist split at ";" only: blanks belong to the pieces; a
// piece that begins with a double quote runs to the closing quote (a doubled
// quote stands for one) and may hold ";".
StringList SplitExcludeList(StringView excludelist);

// The exclude rules for one value of the settings. Immutable once built, so
// that the index scan on a worker can share it with the main thread; the
// pieces are upper-cased here once, not for every entry tested.
class TExcludeList {
 public:
  TExcludeList() = default;
  explicit TExcludeList(const TExcludeSettings& settings);

  const TExcludeSettings& Settings() const { return settings_; }
  const StringList& Items() const { return pieces_; }  // as written, upper-cased

  // True when an entry with this text may be shown. forList: the caller is a
  // result list section (else completion or fuzzy suggestions); source
  // "filesystem" marks folder-listing entries.
  bool PassesExcludeList(StringView text, bool forList, StringView source = {}) const;
  // The index scan's test of a folder before it is scanned.
  bool PassesScanExcludeList(StringView folder) const;

 private:
  TExcludeSettings settings_;
  StringList pieces_;  // upper-cased, empty pieces dropped (they never match)
};

// The program-wide exclude rules (ExcludeItems). Built from the settings after
// they are read and rebuilt when the settings dialog closes; safe to read from
// a worker while the main thread replaces them.
void SetExcludeItems(const TExcludeSettings& settings);
// Rebuilds them from the program's settings when these differ from the rules'
// (main thread). Reading the settings file calls it; so does every list build,
// which makes a change of the settings count from the next keystroke on.
void RebuildExcludeItems();
// The same from the given values (the settings dialog's, when it closes).
void RebuildExcludeItems(const TExcludeSettings& wanted);
std::shared_ptr<const TExcludeList> GetExcludeItems();
bool PassesExcludeList(StringView text, bool forList, StringView source = {});
bool PassesScanExcludeList(StringView folder);

}  // namespace qx
