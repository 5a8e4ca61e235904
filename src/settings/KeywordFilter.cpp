/*
 * Decides which keywords a filter text lists and keeps the filter bar's view in step with it. The
 * bar passes its text to FilterKeywords, which parses it once into a TKeywordFilter and then tests
 * the keywords one at a time, in list order. Parsing turns restriction prefixes and a leading star
 * into flags; the rest is tried against the field prefixes in turn and, when none fits, searched
 * as plain text. Duplicate filters depend on more than one keyword, so TDuplicateNames is built
 * over the whole list before the tests begin.
 */
#include "settings/KeywordFilter.h"

#include <algorithm>

#include "store/Lookup.h"
#include "support/tools.h"

namespace qx {

namespace {

StringList Names(const TExeWord& w) { return Split(w.keywords, u","); }

// One leading and one trailing double quote removed.
String Unquote(StringView s) {
  String r(s);
  if (!r.empty() && r.front() == u'"') r.erase(0, 1);
  // A lone quote is already gone by now, so emptiness has to be tested again before back().
  if (!r.empty() && r.back() == u'"') r.pop_back();
  return r;
}

// The prefix test is case-insensitive; "longer" asks for text after it.
bool HasPrefix(StringView q, StringView prefix) { return StartsText(prefix, q); }
bool HasPrefixAndMore(StringView q, StringView prefix) { return q.size() > prefix.size() && StartsText(prefix, q); }

// How a bare value is compared; a value that begins with a quote or a star overrides it in
// MatchField.
enum class FieldMode { Contains, StartsWith };

// The field matcher: q starts with the field's prefix (prefixLen characters
// including the colon); v is one value of that field.
bool MatchField(StringView q, size_t prefixLen, StringView v, FieldMode mode) {
  const StringView rest = q.substr(std::min(prefixLen, q.size()));
  // A blank field matches just the explicit "" value. So command:"" lists keywords without a
  // command, and command: alone lists those that have one.
  if (IsBlank(v)) return rest == u"\"\"";
  if (rest.empty()) return true;
  if (rest.front() == u'"') return SameText(v, Unquote(rest));
  if (rest.front() == u'*') return ContainsText(v, rest.substr(1));
  return mode == FieldMode::Contains ? ContainsText(v, rest) : StartsText(rest, v);
}

// An empty list matches nothing, which is why MatchesRules treats tag:"" on an untagged keyword
// separately.
bool AnyField(StringView q, size_t prefixLen, const StringList& values, FieldMode mode) {
  return std::any_of(values.begin(), values.end(),
                     [&](const String& v) { return MatchField(q, prefixLen, v, mode); });
}

// The value of a permission filter: the whole number, else its leading digits, else 0.
int32_t PermissionValue(StringView rest) {
  if (auto v = TryStrToInt(rest)) return *v;
  int64_t n = 0;
  for (char16_t c : rest) {
    if (c < u'0' || c > u'9') break;
    n = n * 10 + (c - u'0');
    // Checked after each digit, so n cannot overflow: 3000000000 passes the limit at its tenth
    // digit and gives -2, while 12x stops at the x and gives 12.
    if (n > INT32_MAX) return -2;  // no keyword has such a level
  }
  return static_cast<int32_t>(n);
}

}  // namespace

// Feeds the menu and has no part in parsing: one: and access:, for example, work without being
// listed here.
const StringList& FilterCatalogue() {
  static const StringList lines = {
      u"keyword:",    u"command:",  u"parameters:", u"comment:",     u"start:",     u"tag:",
      u"hotkey:",     u"icon:",     u"perm:",       u"open:",        u"nohistory:", u"history:",
      u"admin:",      u"permission:", u"disabled:", u"enabled:",     u"duplicates:", u"duplicatesall:",
      u"keyword:\"x\"", u"keyword:*x"};
  return lines;
}

// --- Duplicate names ----------------------------------------------------------------

void TDuplicateNames::Build(const TKeywordList& list, const TExeWord* leaveOut, bool countDisabled) {
  seen_.clear();
  duplicates_.clear();
  for (const auto& w : list) {
    if (w.get() == leaveOut || (w->disabled && !countDisabled)) continue;
    for (const auto& name : Names(*w)) {
      String key = UpperCase(name);
      // A failed insert means the name was met before. Keywords "a,b" and "B,c" leave A, B, C in
      // seen_ and B in duplicates_; a name repeated within one keyword counts as well.
      if (!seen_.insert(key).second) duplicates_.insert(std::move(key));
    }
  }
}

bool TDuplicateNames::IsDuplicateName(StringView keywords) const {
  for (const auto& name : Split(keywords, u","))
    if (duplicates_.count(UpperCase(name))) return true;
  return false;
}

// Answers for other keywords only if Build left out the keyword in question; otherwise its own
// names are found too.
bool TDuplicateNames::IsNameUsedElsewhere(StringView keywords) const {
  for (const auto& name : Split(keywords, u","))
    if (seen_.count(UpperCase(name))) return true;
  return false;
}

// --- The filter -----------------------------------------------------------------------

TKeywordFilter::TKeywordFilter(StringView text) : text_(Trim(text)) {
  String q = text_;
  // Needs text after the prefix: enabled:tag:work becomes the flag plus tag:work, while enabled:
  // alone stays in the query and is handled in MatchesRules.
  if (HasPrefixAndMore(q, u"enabled:")) {
    q.erase(0, 8);
    enabledOnly_ = true;
  }
  if (HasPrefixAndMore(q, u"disabled:")) {
    q.erase(0, 9);
    disabledOnly_ = true;
  }
  // Taken before the star is removed, so a quote behind a star does not ask for an exact match.
  exact_ = StartsWith(q, u"\"");
  if (StartsWith(q, u"*")) {
    q.erase(0, 1);
    contains_ = true;
  }
  // Tested on the final text, so that a restriction in front cannot leave the
  // lists of an earlier pass in use.
  duplicates_ = HasPrefix(q, u"duplicates:") || HasPrefix(q, u"duplicatesall:");
  duplicatesAll_ = HasPrefix(q, u"duplicatesall:");
  query_ = std::move(q);
}

bool TKeywordFilter::Matches(const TExeWord& word, const TDuplicateNames* dups) const {
  if (Empty()) return false;
  return MatchesRules(word, dups);
}

// The first rule that recognises the query decides, so order matters. The exact test stands before
// the field prefixes, for instance, so that a query in quotes is compared with names and tags and
// not read as a field filter.
bool TKeywordFilter::MatchesRules(const TExeWord& w, const TDuplicateNames* dups) const {
  const String& q = query_;
  // Without name lists a duplicate filter matches nothing.
  if (duplicates_) return dups && dups->IsDuplicateName(w.keywords);
  if ((enabledOnly_ && w.disabled) || (disabledOnly_ && !w.disabled)) return false;
  if (SameText(q, u"enabled:")) return !w.disabled;
  if (exact_) {
    const String wanted = Unquote(q);
    for (const auto& n : Names(w))
      if (SameText(n, wanted)) return true;
    for (const auto& t : SplitTags(w.group))
      if (SameText(t, wanted)) return true;
    return false;
  }
  if (HasPrefix(q, u"command:")) return MatchField(q, 8, w.command, FieldMode::Contains);
  if (HasPrefix(q, u"comment:")) return MatchField(q, 8, w.comment, FieldMode::Contains);
  if (HasPrefix(q, u"parameters:")) return MatchField(q, 11, w.parameters, FieldMode::Contains);
  if (HasPrefix(q, u"start:")) return MatchField(q, 6, w.path, FieldMode::Contains);
  if (HasPrefixAndMore(q, u"tag:")) {
    const StringList tags = SplitTags(w.group);
    if (tags.empty() && SameText(q, u"tag:\"\"")) return true;
    return AnyField(q, 4, tags, FieldMode::StartsWith);
  }
  if (SameText(q, u"tag:")) return !SplitTags(w.group).empty();
  if (HasPrefixAndMore(q, u"hotkey:")) return w.HasHotkey() && MatchField(q, 7, w.HotkeyText(), FieldMode::Contains);
  if (SameText(q, u"hotkey:")) return w.HasHotkey();
  if (HasPrefixAndMore(q, u"perm:")) return w.permissionlevel == PermissionValue(StringView(q).substr(5));
  if (HasPrefixAndMore(q, u"permission:")) return w.permissionlevel == PermissionValue(StringView(q).substr(11));
  // -1 is the level of a keyword that has none set, so these bare forms list the ones with a
  // level.
  if (SameText(q, u"access:") || SameText(q, u"permission:") || SameText(q, u"permissions:") || SameText(q, u"perm:"))
    return w.permissionlevel != -1;
  if (SameText(q, u"admin:")) return w.runas;
  if (SameText(q, u"one:")) return w.onlyone;
  if (HasPrefix(q, u"icon:")) {
    if (SameText(q, u"icon:")) return !w.iconpath.empty();
    // A bare value must begin the icon path, unlike in command: or start:, where it may stand
    // anywhere; icon:*text searches the whole path.
    return MatchField(q, 5, w.iconpath, FieldMode::StartsWith);
  }
  if (SameText(q, u"nohistory:")) return !w.addtohistory;
  if (SameText(q, u"history:")) return w.addtohistory;
  if (SameText(q, u"disabled:")) return w.disabled;
  if (HasPrefixAndMore(q, u"open:")) {
    // These words are compared case-sensitively, though the prefix is not: open:max works and
    // open:Max lists nothing. An unknown word ends here too and is not searched as plain text.
    const StringView rest = StringView(q).substr(5);
    if (rest == u"hide") return w.open == 3;
    if (rest == u"max") return w.open == 2;
    if (rest == u"min") return w.open == 1;
    return false;
  }
  if (SameText(q, u"open:")) return w.open != 0;
  if (HasPrefix(q, u"keyword:")) return AnyField(q, 8, Names(w), FieldMode::StartsWith);
  return MatchesPlain(w);
}

// Short texts are held to names and tags. "ca" lists a keyword named calc but not scan, "*ca"
// lists both, and "can" finds scan because from three characters on a name may contain the text
// anywhere. The star is not counted in the length.
bool TKeywordFilter::MatchesPlain(const TExeWord& w) const {
  const String& p = query_;
  const StringList names = Names(w);
  const StringList tags = SplitTags(w.group);
  auto anyName = [&](auto pred) { return std::any_of(names.begin(), names.end(), pred); };
  auto anyTag = [&](auto pred) { return std::any_of(tags.begin(), tags.end(), pred); };
  auto partOf = [&](const String& v) { return contains_ ? ContainsText(v, p) : StartsText(p, v); };

  if (anyName([&](const String& n) { return SameText(n, p); })) return true;
  if (p.size() >= 3) {
    if (ContainsText(w.command, p) || ContainsText(w.parameters, p) || ContainsText(w.comment, p) ||
        ContainsText(w.path, p))
      return true;
    if (anyName([&](const String& n) { return ContainsText(n, p); })) return true;
    if (anyTag(partOf)) return true;
  }
  // Matters for texts under three characters, where a tag has to match as a whole.
  if (anyTag([&](const String& t) { return SameText(t, p); })) return true;
  return anyName(partOf);
}

std::vector<int> FilterKeywords(const TKeywordList& list, StringView filterText) {
  std::vector<int> rows;
  const TKeywordFilter filter(filterText);
  if (filter.Empty()) return rows;
  TDuplicateNames dups;
  // Built only on demand, as it walks the whole list; for other filters the empty object is passed
  // along and not consulted.
  if (filter.NeedsDuplicates()) dups.Build(list, nullptr, filter.CountDisabledDuplicates());
  for (int i = 0; i < list.Count(); ++i)
    if (filter.Matches(*list[i], &dups)) rows.push_back(i);
  return rows;
}

// --- The filter bar -------------------------------------------------------------------

void TKeywordFilterBar::FilterList(StringView filterText, bool doFallback) {
  // The edit's text is a temporary that lives to the end of this statement, so the view on it must
  // be trimmed into text right here.
  const String text = Trim(filterText.empty() ? StringView(view_.FilterEditText()) : filterText);
  if (text.empty()) {
    view_.ShowFilterActive(false);
    // Without doFallback the rows stay and active_ stays set, so a later call with doFallback can
    // still restore the full list.
    if (active_ && doFallback) {
      // Cleared before the redraw, which also empties the edit: a call back into FilterList then
      // finds no active filter and does not redraw again.
      active_ = false;
      view_.RedrawWordList();
    }
    return;
  }
  view_.ShowFilterActive(true);
  active_ = true;
  std::vector<TExeWord*> words;
  for (int i : FilterKeywords(list_, text)) words.push_back(list_[i]);
  // Also called when nothing matched, which leaves the view without rows.
  view_.ShowRows(words);
}

void TKeywordFilterBar::ClearFilterButtonClick() {
  if (!active_) return;
  active_ = false;
  view_.RedrawWordList();
}

}  // namespace qx
