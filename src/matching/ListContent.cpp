#include "matching/ListContent.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "store/Lookup.h"
#include "support/tools.h"
#include "store/IndexStore.h"

namespace qx {

String ListPrefix;
int ListPrefixLength = 0;
String ListSearchText;
bool PinnedShown = false;

String HeaderRowText(StringView sectionName) {
  return u"===== " + String(sectionName) + u" =====";
}

bool MatchListEntry(StringView searchText, StringView entry, bool containsMode) {
  if (StartsWith(entry, u"==")) return false;
  if (searchText.empty()) return true;
  return containsMode ? ContainsText(entry, searchText) : StartsText(searchText, entry);
}

bool IsDuplicateListEntry(const TItemList& rows, StringView text, const TListObject* obj,
                          bool noduplicates) {
  if (!noduplicates) return false;
  const int i = rows.IndexOf(text);
  if (i < 0) return false;
  const TListObject* other = rows.Objects(i);
  if (!other && !obj) return true;
  const auto* a = dynamic_cast<const TMyShellItem*>(other);
  const auto* b = dynamic_cast<const TMyShellItem*>(obj);
  return a && b && a->path == b->path;
}

bool IsProgramHelperName(StringView name) {
  static constexpr StringView kHelperParts[] = {
      u"manual", u"read ",  u"readm",  u"repair", u"setup",   u"website", u"homepage", u"regist",
      u"update", u"config", u"check ", u"guide",  u"help",    u"user ",   u"forum",    u" web",
      u"order ", u"remove", u"support", u"buy ",  u"safe m",  u"documenta"};
  // One pass over the lower-cased name: at each position only the parts
  // starting with its character are compared.
  static const auto kFirsts = [] {
    std::array<bool, 128> firsts{};
    for (StringView part : kHelperParts) firsts[part[0]] = true;
    return firsts;
  }();
  String lower;
  LowerCaseInto(name, lower);
  const StringView text = lower;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= kFirsts.size() || !kFirsts[c]) continue;
    for (StringView part : kHelperParts)
      if (part[0] == c && StartsWith(text.substr(i), part)) return true;
  }
  return false;
}

namespace {

// The characters a fold table maps to each value, grouped by value: those of
// w are chars[starts[w], starts[w + 1]). Made once for each table.
struct FoldPreimages {
  std::vector<uint32_t> starts;
  std::vector<char16_t> chars;

  std::basic_string_view<char16_t> Of(char16_t w) const {
    return {chars.data() + starts[w], starts[w + 1u] - starts[w]};
  }
};

const FoldPreimages& PreimagesOf(const char16_t* fold) {
  static std::mutex lock;
  static std::vector<std::pair<const char16_t*, std::unique_ptr<FoldPreimages>>> made;  // kept for the run
  const std::lock_guard<std::mutex> hold(lock);
  for (const auto& [table, preimages] : made)
    if (table == fold) return *preimages;
  auto p = std::make_unique<FoldPreimages>();
  p->starts.assign(0x10001, 0);
  for (uint32_t c = 0; c < 0x10000; ++c) ++p->starts[fold[c] + 1u];
  for (uint32_t w = 0; w < 0x10000; ++w) p->starts[w + 1] += p->starts[w];
  p->chars.resize(0x10000);
  std::vector<uint32_t> next(p->starts.begin(), p->starts.end() - 1);
  for (uint32_t c = 0; c < 0x10000; ++c) p->chars[next[fold[c]]++] = static_cast<char16_t>(c);
  made.emplace_back(fold, std::move(p));
  return *made.back().second;
}

}  // namespace

TFoldedSearch::TFoldedSearch(StringView foldedNeedle) : needle_(foldedNeedle), fold_(UpperCharTable()) {
  if (needle_.empty()) return;
  const size_t m = needle_.size();
  const FoldPreimages& folding = PreimagesOf(fold_);
  std::vector<size_t> plain;  // places whose character only its own two cases fold to
  for (size_t k = 0; k < m; ++k) {
    const char16_t w = needle_[k];
    size_t cases = 0;
    for (const char16_t c : {static_cast<char16_t>(w | 0x20), static_cast<char16_t>(w & ~0x20)})
      cases += fold_[c] == w;
    if (cases == folding.Of(w).size() && cases > 0) plain.push_back(k);
  }
  // Three different places where the needle has three: the first, middle and
  // last of the plain ones, then others whose characters few others fold to,
  // so that the block test stays a few compares.
  std::vector<size_t> chosen;
  const auto choose = [&](size_t k) {
    if (chosen.size() < 3 && std::find(chosen.begin(), chosen.end(), k) == chosen.end()) chosen.push_back(k);
  };
  if (!plain.empty()) {
    choose(plain.front());
    choose(plain[plain.size() / 2]);
    choose(plain.back());
  }
  for (size_t k = 0; k < m; ++k)
    if (folding.Of(needle_[k]).size() <= 2 + kMostExtras) choose(k);
  for (const size_t k : {size_t{0}, m / 2, m - 1}) choose(k);
  while (chosen.size() < 3) chosen.push_back(chosen.back());
  std::copy(chosen.begin(), chosen.end(), at_);
  for (int k = 0; k < 3; ++k) {
    const std::basic_string_view<char16_t> all = folding.Of(needle_[at_[k]]);
    if (all.empty()) {
      impossible_ = true;
      return;
    }
    // The case bit covers the first character and its other case, when that
    // folds alike; the others are extras.
    const char16_t base = static_cast<char16_t>(all[0] | 0x20);
    const bool pair = std::count_if(all.begin(), all.end(), [&](char16_t c) { return (c | 0x20) == base; }) > 1;
    caseBit_[k] = pair ? 0x20 : 0;
    base_[k] = pair ? base : all[0];
    int extras = 0;
    for (const char16_t c : all) {
      if (static_cast<char16_t>(c | caseBit_[k]) == base_[k]) continue;
      if (extras < kMostExtras) extra_[k][extras] = c;
      ++extras;
    }
    // Fewer extras than the widest position: its first character again.
    for (int j = extras; j < kMostExtras; ++j) extra_[k][j] = all[0];
    extras_ = extras > kMostExtras || extras_ < 0 ? -1 : std::max(extras_, extras);
    if (k < 2) lastOnly_ = (k == 0 || lastOnly_) && extras == 0;
    // In bytes: the case pair when it is below 0x100 (its two cases differ
    // in a low bit only), else the first extra that is.
    if (base_[k] < 0x100) {
      narrowBit_[k] = static_cast<uint8_t>(caseBit_[k]);
      narrowBase_[k] = static_cast<uint8_t>(base_[k]);
    } else {
      const auto* narrow = std::find_if(extra_[k], extra_[k] + kMostExtras, [](char16_t c) { return c < 0x100; });
      if (narrow == extra_[k] + kMostExtras) narrowImpossible_ = true;
      narrowBit_[k] = 0;
      narrowBase_[k] = narrow == extra_[k] + kMostExtras ? 0 : static_cast<uint8_t>(*narrow);
    }
    for (int j = 0; j < kMostExtras; ++j)
      narrowExtra_[k][j] = extra_[k][j] < 0x100 ? static_cast<uint8_t>(extra_[k][j]) : narrowBase_[k];
  }
}

template <class Unit>
bool TFoldedSearch::MatchesAt(const Unit* at) const {
  const size_t m = needle_.size();
  if (fold_[at[0]] != needle_[0] || fold_[at[m - 1]] != needle_[m - 1]) return false;
  for (size_t k = 1; k + 1 < m; ++k)
    if (fold_[at[k]] != needle_[k]) return false;
  return true;
}

// A block of positions is tested at once for the needle's characters at its
// three chosen places, each against the few characters that fold to it, which
// the compiler turns into vector compares; the whole needle is compared only
// where all three may agree.
template <int Extras, bool LastOnly, class Unit>
size_t TFoldedSearch::FindFrom(const Unit* p, size_t size, size_t from) const {
  const size_t m = needle_.size();
  const size_t end = size - m + 1;  // positions a match can start at
  // The tests in the text's own width, so that a block is as many lanes as
  // the vector holds.
  using Lane = std::conditional_t<sizeof(Unit) == 1, uint8_t, uint16_t>;
  constexpr bool kNarrow = sizeof(Unit) == 1;
  if constexpr (kNarrow && Extras >= 0) {
    if (narrowImpossible_) return StringView::npos;
  }
  const Unit bit0 = kNarrow ? narrowBit_[0] : caseBit_[0];
  const Unit bit1 = kNarrow ? narrowBit_[1] : caseBit_[1];
  const Unit bit2 = kNarrow ? narrowBit_[2] : caseBit_[2];
  const Unit base0 = kNarrow ? narrowBase_[0] : base_[0];
  const Unit base1 = kNarrow ? narrowBase_[1] : base_[1];
  const Unit base2 = kNarrow ? narrowBase_[2] : base_[2];
  Unit extra[3][kMostExtras];
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < kMostExtras; ++j) extra[k][j] = kNarrow ? narrowExtra_[k][j] : extra_[k][j];
  const char16_t w0 = needle_[at_[0]];
  const char16_t w1 = needle_[at_[1]];
  const char16_t w2 = needle_[at_[2]];
  constexpr size_t kBlock = 32;
  size_t i = from;
  for (; i + kBlock <= end; i += kBlock) {
    const Unit* a = p + i + at_[0];
    const Unit* b = p + i + at_[1];
    const Unit* c = p + i + at_[2];
    Lane any = 0;
    Lane hit[kBlock];
    for (size_t k = 0; k < kBlock; ++k) {
      Lane h0;
      Lane h1;
      Lane h2;
      if constexpr (Extras < 0) {
        h0 = static_cast<Lane>(-(fold_[a[k]] == w0));
        h1 = static_cast<Lane>(-(fold_[b[k]] == w1));
        h2 = static_cast<Lane>(-(fold_[c[k]] == w2));
      } else {
        h0 = static_cast<Lane>(-(static_cast<Unit>(a[k] | bit0) == base0));
        h1 = static_cast<Lane>(-(static_cast<Unit>(b[k] | bit1) == base1));
        h2 = static_cast<Lane>(-(static_cast<Unit>(c[k] | bit2) == base2));
        for (int j = 0; j < Extras; ++j) {
          if constexpr (!LastOnly) {
            h0 |= static_cast<Lane>(-(a[k] == extra[0][j]));
            h1 |= static_cast<Lane>(-(b[k] == extra[1][j]));
          }
          h2 |= static_cast<Lane>(-(c[k] == extra[2][j]));
        }
      }
      hit[k] = h0 & h1 & h2;
      any |= hit[k];
    }
    if (!any) continue;
    // Where a hit falls follows no pattern: the places are taken from a mask.
    uint32_t bits = 0;
    for (size_t k = 0; k < kBlock; ++k) bits |= static_cast<uint32_t>(hit[k] != 0) << k;
    for (; bits != 0; bits &= bits - 1) {
      const size_t k = static_cast<size_t>(std::countr_zero(bits));
      if (MatchesAt(p + i + k)) return i + k;
    }
  }
  for (; i < end; ++i)
    if (fold_[p[i + at_[1]]] == w1 && MatchesAt(p + i)) return i;
  return StringView::npos;
}

template <class Unit>
size_t TFoldedSearch::Find(const Unit* text, size_t size, size_t from) const {
  const size_t m = needle_.size();
  if (m == 0) return from <= size ? from : StringView::npos;
  if (impossible_ || size < m || from > size - m) return StringView::npos;
  switch (extras_) {
    case 0: return FindFrom<0, false>(text, size, from);
    case 1: return lastOnly_ ? FindFrom<1, true>(text, size, from) : FindFrom<1, false>(text, size, from);
    case 2: return lastOnly_ ? FindFrom<2, true>(text, size, from) : FindFrom<2, false>(text, size, from);
    default: return FindFrom<-1, false>(text, size, from);
  }
}

template size_t TFoldedSearch::Find(const char16_t*, size_t, size_t) const;
template size_t TFoldedSearch::Find(const unsigned char*, size_t, size_t) const;
template bool TFoldedSearch::MatchesAt(const char16_t*) const;
template bool TFoldedSearch::MatchesAt(const unsigned char*) const;

namespace {

// The folder part of a path with its trailing backslash (or drive colon).
String FolderPartOf(StringView path) {
  const size_t p = path.find_last_of(u"\\:");
  return p == StringView::npos ? String() : String(path.substr(0, p + 1));
}

// Copies the kinds of object a ranked row keeps in the list.
std::unique_ptr<TListObject> CopyRankedObject(const TListObject* obj) {
  if (const auto* shell = dynamic_cast<const TMyShellItem*>(obj)) return shell->Clone();
  if (const auto* window = dynamic_cast<const TMyWindowItem*>(obj)) return window->Clone();
  if (const auto* clip = dynamic_cast<const TMyClipItem*>(obj)) return clip->Clone();
  return nullptr;
}

std::unique_ptr<TListObject> CopyShellItem(const TListObject* obj) {
  if (const auto* shell = dynamic_cast<const TMyShellItem*>(obj)) return shell->Clone();
  return nullptr;
}


class TListBuilder {
 public:
  TListBuilder(TItemList& rows, TListState& state, const TListInput& input,
               const TListRequest& request, const TListData& data, IListContentPort& port)
      : rows_(rows), state_(state), input_(input), request_(request), data_(data),
        set_(data.settings), port_(port) {}

  void Run();

 private:
  void SplitPrefix();
  bool Incognito(StringView code) const { return IsIncognitoFor(data_.incognito, code); }
  bool Headers() const { return set_.comboheaders; }
  bool CapReached() const { return rows_.Count() > set_.maxdropdown; }
  bool Passes(StringView text, StringView source = {}) const {
    return data_.exclude.PassesExcludeList(text, true, source);
  }
  bool Duplicate(StringView text, const TListObject* obj) const {
    return IsDuplicateListEntry(rows_, text, obj, set_.noduplicates);
  }
  bool FuzzyCoversKeywords() const { return set_.autofuzz > 0 || set_.autoshort > 0; }
  bool FuzzyCoversIndex() const { return set_.autofuzz > 1 || set_.autoshort > 1; }

  // Runs fill and then puts the header in front of what it added.
  template <class Fill>
  void Section(StringView header, bool withHeader, Fill&& fill) {
    const int first = rows_.Count();
    fill();
    if (withHeader && rows_.Count() > first) rows_.Insert(first, HeaderRowText(header));
  }

  // List commands and the forced folder.
  bool RunListCommand();
  void RankSpecialRows();
  void RecentSection();
  void ForcedFolderSection();
  void TagsSection();
  void AppsSection();
  void ClipboardSection();
  void KeywordHistorySection();
  void HistoryCommandSection();

  // Normal sections.
  void PinnedSection();
  void CommandsSection();
  void HistorySection();
  String KeywordRowText(size_t i, const TCommaListMatcher& names) const;
  void KeywordsSection();
  void TagKeywordsSection();
  void FileSystemSection();
  void SuggestionsSection();
  void IndexedItemsSection();

  TItemList& rows_;
  TListState& state_;
  const TListInput& input_;
  const TListRequest& request_;
  const TListData& data_;
  const TSettings& set_;
  IListContentPort& port_;

  String search_;
  String rankText_;  // the input after its first word: ranks list-command rows
  bool containsMode_ = false;
  bool special_ = false;
};

void TListBuilder::SplitPrefix() {
  const String& text = input_.text;
  const size_t caret = static_cast<size_t>(std::max(input_.selStart, 0));
  const String& sep = set_.separator;
  state_.prefix.clear();
  search_ = text;
  if (!sep.empty() && text.find(sep) != String::npos && text.find(sep, caret) == String::npos) {
    size_t cut = text.rfind(sep) + sep.size();
    // Blanks after the separator belong to the prefix, so that 'a || b' is
    // matched by 'b' just as 'a ||b' is.
    while (cut < text.size() && text[cut] == u' ') ++cut;
    state_.prefix = text.substr(0, cut);
    search_ = text.substr(cut);
  }
  const size_t blank = search_.find(u' ');
  if (blank != String::npos && IsLocalPathLike(AfterFirstWord(search_))) {
    state_.prefix += search_.substr(0, blank + 1);
    search_.erase(0, blank + 1);
  }
  state_.prefixLength = static_cast<int>(state_.prefix.size());
}

void TListBuilder::Run() {
  state_.pinnedShown = false;
  rows_.Clear();
  SplitPrefix();

  if (!request_.forceinput.empty()) {
    search_ = request_.forceinput;
  } else if (request_.matchall) {
    search_.clear();
  } else {
    const int keep = input_.selStart - state_.prefixLength;
    search_ = keep > 0 ? search_.substr(0, static_cast<size_t>(keep)) : String();
  }

  if (search_.empty() && Incognito(incognito::kListForEmptyInput)) return;
  if (search_.empty() && Incognito(incognito::kOnlyPinnedForEmptyInput)) {
    PinnedSection();
    return;
  }

  const String trimmedInput = Trim(input_.text);
  if (IsTag(data_.tags, trimmedInput)) {
    search_ = trimmedInput;
    if (set_.listisolatetags) {
      TagKeywordsSection();
      return;
    }
  }

  state_.searchText = search_;
  rankText_ = Trim(AfterFirstWord(trimmedInput));
  if (request_.forceinput.empty()) RunListCommand();
  if (!request_.forceinput.empty()) ForcedFolderSection();
  if (special_ && set_.specialsolo && !request_.reverse) return;

  containsMode_ = request_.reverse || set_.searchtype == 1;
  if (search_.empty()) PinnedSection();
  if (!set_.commandslast) CommandsSection();
  const TSourcePositions& order = data_.order;
  for (int position = 0; position < 4; ++position) {
    if (order.history == position) HistorySection();
    if (order.keywords == position) KeywordsSection();
    if (order.fileSystem == position) FileSystemSection();
    if (order.indexedItems == position) {
      SuggestionsSection();
      IndexedItemsSection();
    }
  }
  if (set_.commandslast) CommandsSection();
}

// --- List commands ------------------------------------------------------------------

bool TListBuilder::RunListCommand() {
  const TExeWord* word =
      FindKeywordByName(data_.keywords, FirstWord(Trim(input_.text)), true);
  if (!word) return false;
  const int length = static_cast<int>(input_.text.size());
  const bool caretCounts = input_.selStart >= 3 || input_.selStart == length ||
                           (input_.selStart == 0 && input_.selLength == length);
  if (!caretCounts) return false;

  using Handler = void (TListBuilder::*)();
  static constexpr std::pair<StringView, Handler> kCommands[] = {
      {u"$RECENT$", &TListBuilder::RecentSection},
      {u"$TAGS$", &TListBuilder::TagsSection},
      {u"$GROUPS$", &TListBuilder::TagsSection},
      {u"$APPS$", &TListBuilder::AppsSection},
      {u"$CLIPBOARD$", &TListBuilder::ClipboardSection},
      {u"$KWHISTORY$", &TListBuilder::KeywordHistorySection},
      {u"$HISTORY$", &TListBuilder::HistoryCommandSection},
  };
  for (const auto& [token, handler] : kCommands) {
    if (ContainsText(word->command, token)) {
      special_ = true;
      (this->*handler)();
      return true;
    }
  }
  return false;
}

// Replaces the section's rows by their fuzzy ranking against the text typed
// after the keyword. The section is the only content of the list so far.
void TListBuilder::RankSpecialRows() {
  if (rankText_.empty()) return;
  const TItemList* ranked = port_.RankRows(rankText_, rows_);
  if (!ranked) return;
  rows_.Clear();
  for (int i = 0; i < ranked->Count() && i < kMaxRankedRows; ++i)
    rows_.Add(ranked->Strings(i), CopyRankedObject(ranked->Objects(i)));
}

void TListBuilder::RecentSection() {
  Section(u"Recent docs", Headers(), [&] {
    if (const TShellItemList* items = port_.RefreshFolderCache(u"rfRecent", u".lnk")) {
      for (const auto& item : *items) {
        const TMyShellItem* obj = item.obj.get();
        const String& name = obj ? obj->name : item.text;
        if (IsHeaderRow(name) || !Passes(name) || Duplicate(name, obj)) continue;
        rows_.Add(name, obj ? obj->Clone() : nullptr);
      }
    }
    RankSpecialRows();
  });
}

void TListBuilder::ForcedFolderSection() {
  special_ = true;
  // The header names the folder the input line's text stands for.
  String folder = ExpandEnvVarsIfAny(input_.text);
  if (IsLocalPathLike(folder)) {
    const String trimmed = Trim(folder);
    if (StartsWith(trimmed, u"\"")) folder = RemoveQuotes(trimmed);
    if (!IsDirectoryPath(folder)) folder = FolderPartOf(folder);
  }
  Section(folder, Headers(), [&] {
    if (const TShellItemList* items = port_.RefreshFolderCache(request_.forceinput, u"")) {
      for (const auto& item : *items) {
        const TMyShellItem* obj = item.obj.get();
        const String& name = obj ? obj->name : item.text;
        if (!Passes(name) || Duplicate(name, obj)) continue;
        rows_.Add(name, obj ? obj->Clone() : nullptr);
      }
    }
    RankSpecialRows();
  });
}

void TListBuilder::TagsSection() {
  if (Incognito(incognito::kTags)) return;
  Section(u"Tags", Headers(), [&] {
    for (const String& tag : data_.tags) {
      if (CapReached()) break;
      rows_.Add(tag);
    }
    if (rankText_.empty()) return;
    // Plain items make the rows rankable by their text; the ranked rows come
    // back without objects.
    for (int i = 0; i < rows_.Count(); ++i) {
      auto item = std::make_unique<TMySimpleItem>();
      item->name = rows_.Strings(i);
      rows_.SetObject(i, std::move(item));
    }
    RankSpecialRows();
  });
}

void TListBuilder::AppsSection() {
  Section(u"Applications", Headers(), [&] {
    TWindowList windows;
    port_.EnumOpenWindows(windows);
    for (int i = 0; i < windows.Count(); ++i) {
      if (IsBlank(windows.Strings(i))) continue;
      if (CapReached()) break;
      rows_.Add(windows.Strings(i), windows.ExtractObject(i));
    }
    RankSpecialRows();
  });
}

void TListBuilder::ClipboardSection() {
  Section(u"Clipboard", Headers(), [&] {
    for (int i = data_.clips.Count() - 1; i >= 0; --i) {
      auto item = std::make_unique<TMyClipItem>();
      item->clipb = data_.clips.Strings(i);
      if (const TMyClipItem* stored = data_.clips.Objects(i)) item->ts = stored->ts;
      rows_.Add(data_.clips.Strings(i), std::move(item));
    }
    RankSpecialRows();
  });
}

void TListBuilder::KeywordHistorySection() {
  search_.clear();
  if (!set_.drophistory) return;
  Section(u"History", Headers(), [&] {
    for (const auto& entry : data_.history) {
      if (!KeywordExists(data_.keywords, FirstWord(entry.text), true, true)) continue;
      if (Duplicate(entry.text, nullptr)) continue;
      rows_.Add(entry.text);
    }
    RankSpecialRows();
  });
}

void TListBuilder::HistoryCommandSection() {
  search_.clear();
  if (!set_.drophistory || Incognito(incognito::kHistoryShown) ||
      Incognito(incognito::kStoredSections))
    return;
  Section(u"History", Headers(), [&] {
    for (const auto& entry : data_.history) {
      if (rankText_.empty() && CapReached()) break;
      if (!Passes(entry.text) || Duplicate(entry.text, entry.obj.get())) continue;
      rows_.Add(entry.text, CopyShellItem(entry.obj.get()));
    }
    RankSpecialRows();
  });
}

// --- Normal sections ------------------------------------------------------------------

void TListBuilder::PinnedSection() {
  if (!search_.empty() || !set_.pinnedshow || Incognito(incognito::kPinnedSection) ||
      Incognito(incognito::kStoredSections))
    return;
  state_.pinnedShown = true;
  Section(u"Pinned", Headers() && set_.pinnedheader, [&] {
    for (const auto& entry : data_.pinned) {
      if (CapReached()) break;
      if (!MatchListEntry(search_, entry.text, containsMode_)) continue;
      if (!Passes(entry.text) || Duplicate(entry.text, entry.obj.get())) continue;
      rows_.Add(entry.text, CopyShellItem(entry.obj.get()));
    }
  });
}

void TListBuilder::CommandsSection() {
  if (!StartsWith(search_, u"-")) return;
  Section(u"Commands", Headers(), [&] {
    for (StringView command : kCommandRows) rows_.Add(String(command));
  });
}

void TListBuilder::HistorySection() {
  if (!set_.drophistory || Incognito(incognito::kHistoryShown) ||
      Incognito(incognito::kStoredSections))
    return;
  Section(u"History", Headers(), [&] {
    for (const auto& entry : data_.history) {
      if (CapReached()) break;
      if (!MatchListEntry(search_, entry.text, containsMode_)) continue;
      if (!Passes(entry.text) || Duplicate(entry.text, entry.obj.get())) continue;
      rows_.Add(entry.text, CopyShellItem(entry.obj.get()));
    }
  });
}

// Whether hay has a run of characters that SameText finds equal to needle.
bool HoldsSameText(StringView hay, StringView needle) {
  if (needle.empty()) return true;
  const char16_t first = UpperChar(needle[0]);
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    if (UpperChar(hay[i]) != first) continue;
    size_t k = 1;
    while (k < needle.size() && UpperChar(hay[i + k]) == UpperChar(needle[k])) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

String TListBuilder::KeywordRowText(size_t i, const TCommaListMatcher& names) const {
  // The folded fields are read first: the record itself only for a match or
  // for its tags.
  size_t length = 0;
  const size_t at = names.FindFolded(data_.keywords.Folded().Field(i), length);
  if (at == String::npos && data_.tags.empty()) return {};
  const TExeWord& word = *data_.keywords[static_cast<int>(i)];
  String name = at == String::npos ? String() : LowerCase(StringView(word.keywords).substr(at, length));
  if (!name.empty() || data_.tags.empty() || word.group.empty()) return name;
  // A tag without quote marks in it is a piece of the group text as written:
  // a group that does not hold the search text has no tag equal to it.
  if (search_.find(u'"') == StringView::npos && !HoldsSameText(word.group, search_)) return {};
  for (const String& tag : SplitTags(word.group))
    if (SameText(tag, search_)) return word.DefaultKeyword();
  return {};
}

void TListBuilder::KeywordsSection() {
  if (!set_.dropwords || Incognito(incognito::kStoredSections)) return;
  Section(u"Keywords", Headers(), [&] {
    const TCommaListMatcher names(search_, containsMode_);
    const TKeywordList::FoldedFields& folded = data_.keywords.Folded();
    for (size_t i = 0; i < folded.disabled.size(); ++i) {
      if (folded.disabled[i]) continue;
      if (CapReached()) break;
      const String text = KeywordRowText(i, names);
      if (text.empty() || Duplicate(text, nullptr)) continue;
      rows_.Add(text);
    }
  });
}

void TListBuilder::TagKeywordsSection() {
  if (!set_.dropwords || Incognito(incognito::kStoredSections)) return;
  Section(u"Tag keywords", Headers(), [&] {
    for (const auto& word : data_.keywords) {
      if (word->disabled) continue;
      if (CapReached()) break;
      bool tagged = false;
      for (const String& tag : SplitTags(word->group)) tagged = tagged || SameText(tag, search_);
      if (!tagged) continue;
      const String text = word->DefaultKeyword();
      if (Duplicate(text, nullptr)) continue;
      rows_.Add(text);
    }
  });
}

void TListBuilder::FileSystemSection() {
  if (!set_.dropfilesystem || Incognito(incognito::kFileSystemSection) ||
      !IsLocalPathLike(search_))
    return;
  Section(u"File system", Headers(), [&] {
    const TItemList& listing = port_.ListFolderForCompletion(Trim(search_));
    for (const auto& entry : listing)
      if (Passes(entry.text, kExcludeSourceFileSystem)) rows_.Add(entry.text);
  });
}

void TListBuilder::SuggestionsSection() {
  if (!FuzzyCoversKeywords() || Incognito(incognito::kStoredSections)) return;
  const TItemList* results = port_.FuzzyResults();
  if (!results || results->IsEmpty()) return;
  Section(u"Suggestions", Headers(), [&] {
    for (const auto& result : *results) {
      if (CapReached()) break;
      if (!Passes(result.text) || Duplicate(result.text, nullptr)) continue;
      rows_.Add(result.text, CopyShellItem(result.obj.get()));
    }
  });
}

void TListBuilder::IndexedItemsSection() {
  const bool foldersConfigured = data_.scanItems != nullptr;
  if (!(set_.dropprograms || foldersConfigured) || !data_.index || search_.empty() ||
      (foldersConfigured && FuzzyCoversIndex() && set_.autoshortalways) ||
      Incognito(incognito::kStoredSections))
    return;
  const TIndexStore& index = *data_.index;
  Section(u"Indexed items", Headers(), [&] {
    // Auxiliary programs and installers go after the programs themselves.
    std::vector<size_t> helpers, installers;
    // One item whose name matches; false once the list is full. Rows are
    // only added here, so testing the limit at matches alone stops where a
    // test at every item would.
    const auto add = [&](size_t i) {
      std::unique_ptr<TMyShellItem> item = index.Item(i);
      if (Duplicate(item->name, item.get())) return;
      String name = item->name;
      rows_.Add(std::move(name), std::move(item));
    };
    // The exclusions are tested when an item is taken: a deferred one only
    // if the list still has room when its group's turn comes.
    const auto take = [&](size_t i, bool installer) {
      if (CapReached()) return false;
      if (installer) {
        installers.push_back(i);
        return true;
      }
      String buf;
      const StringView name = index.Name(i, buf);
      if (IsProgramHelperName(name)) {
        helpers.push_back(i);
      } else if (Passes(name)) {
        add(i);
      }
      return true;
    };
    // The names are searched in the index's block of names, not item by
    // item; an entry without item has an empty name and is never visited.
    const TFoldedSearch inst(UpperCase(u"inst"));
    bool more = true;
    for (size_t c = 0; more && c < index.Chunks(); ++c) {
      const TNameBlock& names = index.Names(c);
      const size_t start = index.ChunkStart(c);
      ForEachFoldedMatch(names, search_, containsMode_, [&](size_t i) {
        more = names.With(i, [&](auto name) {
          if (name.size() >= 2 && name[0] == '=' && name[1] == '=') return true;
          return take(start + i, inst.Find(name) != StringView::npos);
        });
        return more;
      });
    }
    // The deferred groups, gathered while the loop ran, follow without the
    // row limit.
    for (const auto* group : {&helpers, &installers}) {
      for (const size_t i : *group) {
        String buf;
        if (Passes(index.Name(i, buf))) add(i);
      }
    }
  });
}

}  // namespace

void BuildListContent(TItemList& rows, TListState& state, const TListInput& input,
                      const TListRequest& request, const TListData& data,
                      IListContentPort& port) {
  TListBuilder(rows, state, input, request, data, port).Run();
}

void BuildListContent(const TListInput& input, const TListRequest& request, IListContentPort& port) {
  const TIncognitoSettings incognito{Settings.incognito, Settings.incognitoconfig};
  RebuildExcludeItems();  // the rules follow a change of the settings
  const std::shared_ptr<const TExcludeList> exclude = GetExcludeItems();
  const TListData data{Settings,   SourceOrders.list, incognito, *exclude,
                       KeywordList, HistoryList,      PinnedList, TagList,
                       ClipHistory, IndexList.get(),  ScanItemList.get()};
  TListState state;
  state.searchText = ListSearchText;  // kept when the build ends early
  BuildListContent(ListContent, state, input, request, data, port);
  ListPrefix = std::move(state.prefix);
  ListPrefixLength = state.prefixLength;
  ListSearchText = std::move(state.searchText);
  PinnedShown = state.pinnedShown;
}

const TItemList* TMatcherListPort::RankRows(const String& text, const TItemList& rows) {
  if (&rows != matcher_.Data().listContent) return nullptr;
  matcher_.FuzzyMatch(text, kFuzzyForList, false, true);
  return matcher_.Data().fuzzyResults->get();
}

const TItemList* TMatcherListPort::FuzzyResults() { return matcher_.Data().fuzzyResults->get(); }

}  // namespace qx
