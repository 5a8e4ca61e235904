// The exclude list and the program-wide exclude rules.
#include "store/Exclude.h"

#include <mutex>

#include "support/tools.h"

namespace qx {

// One cursor, i, walks the list: `a b;"c;d";` gives `a b`, `c;d` and an empty piece. Two ";" in a
// row also give an empty piece, while an empty list gives no pieces at all.
StringList SplitExcludeList(StringView s) {
  StringList pieces;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    String piece;
    if (s[i] == u'"') {
      piece = ReadQuotedItem(s, i);
    } else {
      const size_t start = i;
      while (i < n && s[i] != u';') ++i;
      piece.assign(s.substr(start, i - start));
    }
    pieces.push_back(std::move(piece));
    if (i < n && s[i] == u';') {
      ++i;
      if (i == n) pieces.emplace_back();  // a trailing ";" leaves an empty piece
    }
  }
  return pieces;
}

TExcludeList::TExcludeList(const TExcludeSettings& settings) : settings_(settings) {
  // Empty pieces must go: find() places an empty string in every text, so a single one would hide
  // every entry.
  for (const String& piece : SplitExcludeList(settings.excludelist))
    if (!piece.empty()) pieces_.push_back(UpperCase(piece));
}

bool TExcludeList::PassesExcludeList(StringView text, bool forList, StringView source) const {
  if (settings_.excludelist.empty()) return true;
  const int type = settings_.excludetype;
  if (type == kExcludeInList && !forList) return true;
  if (type == kExcludeCompleteOnly && forList) return true;
  if (!settings_.excludefilesystem && source == kExcludeSourceFileSystem) return true;
  // A list such as ";" is not empty but leaves no pieces, so it hides nothing.
  if (pieces_.empty()) return true;
  // Both sides are upper-cased and a match may start anywhere: the piece "temp" also hides
  // "Templates".
  const String upper = UpperCase(text);
  for (const String& piece : pieces_)
    if (upper.find(piece) != String::npos) return false;
  return true;
}

bool TExcludeList::PassesScanExcludeList(StringView folder) const {
  // Only type 1 reaches the scan. Passing forList as true then changes nothing, since neither type
  // test in PassesExcludeList applies to it.
  if (settings_.excludelist.empty() || settings_.excludetype != kExcludeListAndComplete)
    return true;
  return PassesExcludeList(folder, true, kExcludeSourceScan);
}

namespace {

// Replaced on the main thread, read by the scans on any thread: each takes the
// pointer under the lock and reads its own immutable list.
std::mutex g_excludeMutex;
// Starts as an empty list, not null, because the functions below use the pointer unchecked even
// before the first SetExcludeItems.
std::shared_ptr<const TExcludeList> g_excludeItems = std::make_shared<TExcludeList>();

}  // namespace

void SetExcludeItems(const TExcludeSettings& settings) {
  // Built before the lock is taken, so readers do not wait while the list is split and
  // upper-cased.
  auto items = std::make_shared<const TExcludeList>(settings);
  std::lock_guard<std::mutex> lock(g_excludeMutex);
  g_excludeItems = std::move(items);
}

std::shared_ptr<const TExcludeList> GetExcludeItems() {
  std::lock_guard<std::mutex> lock(g_excludeMutex);
  return g_excludeItems;
}

bool PassesExcludeList(StringView text, bool forList, StringView source) {
  // The returned pointer lives to the end of the statement and keeps its list alive even if
  // SetExcludeItems replaces it meanwhile.
  return GetExcludeItems()->PassesExcludeList(text, forList, source);
}

bool PassesScanExcludeList(StringView folder) {
  return GetExcludeItems()->PassesScanExcludeList(folder);
}

}  // namespace qx
