// The keyword list's filter language ("tag:work", "open:max", "*text", ...):
// which keywords a filter text lists, the duplicate-name lists it shares with
// the keyword list, and the filter bar's state.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "store/ExeWord.h"
#include "store/KeywordList.h"
#include "support/Text.h"

namespace qx {

// The prefixes the filter bar's pop-up offers, in menu order.
const StringList& FilterCatalogue();

// Names seen once and names seen again over a keyword list, compared
// ignoring case. Names are the comma pieces of `keywords`, not trimmed.
class TDuplicateNames {
 public:
  // Rebuilds both lists over list, leaving out one keyword (or none) and
  // skipping disabled keywords unless countDisabled.
  void Build(const TKeywordList& list, const TExeWord* leaveOut, bool countDisabled);
  // One of the names of a `keywords` text is a duplicate.
  bool IsDuplicateName(StringView keywords) const;
  // One of the names of a `keywords` text was seen.
  bool IsNameUsedElsewhere(StringView keywords) const;

 private:
  std::unordered_set<String> seen_;
  std::unordered_set<String> duplicates_;
};

// One parsed filter text, ready to test keywords.
class TKeywordFilter {
 public:
  // The text is trimmed; case is kept (some tests are case-sensitive).
  explicit TKeywordFilter(StringView text);

  bool Empty() const { return text_.empty(); }
  // The duplicate filters need the name lists built over the whole list.
  bool NeedsDuplicates() const { return duplicates_; }
  bool CountDisabledDuplicates() const { return duplicatesAll_; }

  bool Matches(const TExeWord& word, const TDuplicateNames* dups) const;

 private:
  bool MatchesRules(const TExeWord& word, const TDuplicateNames* dups) const;
  bool MatchesPlain(const TExeWord& word) const;

  String text_;   // the whole trimmed text
  String query_;  // after the restriction prefixes and the contains marker
  bool enabledOnly_ = false;
  bool disabledOnly_ = false;
  bool exact_ = false;
  bool contains_ = false;
  bool duplicates_ = false;
  bool duplicatesAll_ = false;
};

// Indexes (list order) of the keywords a filter text lists; an empty text lists none.
std::vector<int> FilterKeywords(const TKeywordList& list, StringView filterText);

// --- The filter bar -----------------------------------------------------------------
// The filter edit's background while a filter is active (red low byte).
constexpr uint32_t kActiveFilterColor = 212u | (237u << 8) | (218u << 16);

// What the filter bar drives in the dialog.
struct KeywordFilterViewPort {
  virtual ~KeywordFilterViewPort() = default;
  virtual String FilterEditText() = 0;
  // The filter edit's look: active (kActiveFilterColor, Clear enabled) or not
  // (the palette's input colour, Clear disabled).
  virtual void ShowFilterActive(bool active) = 0;
  // Replaces the rows of the keyword view with these keywords, in this order.
  virtual void ShowRows(const std::vector<TExeWord*>& words) = 0;
  // Shows the full list again (or the default filter) and empties the edit.
  virtual void RedrawWordList() = 0;
};

class TKeywordFilterBar {
 public:
  TKeywordFilterBar(const TKeywordList& list, KeywordFilterViewPort& view) : list_(list), view_(view) {}

  // Filters the view; an empty text means the edit's text. With doFallback,
  // emptying an active filter shows the full list again.
  void FilterList(StringView filterText, bool doFallback);
  // Every key release in the edit.
  void FilterEditKeyUp() { FilterList(u"", true); }
  void ClearFilterButtonClick();
  // The full list is shown again (after RedrawWordList did so).
  void Reset() { active_ = false; }

  bool FilterActive() const { return active_; }

 private:
  const TKeywordList& list_;
  KeywordFilterViewPort& view_;
  bool active_ = false;
};

}  // namespace qx
