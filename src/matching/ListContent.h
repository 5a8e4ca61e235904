// Decides which rows the result list shows for the current input: the pinned,
// command, history, keyword, folder, suggestion and indexed-item sections, or
// the one section that a keyword's list command asks for.
#pragma once

#include <array>
#include <string_view>

#include "matching/Completion.h"
#include "matching/FuzzyMatch.h"
#include "store/Exclude.h"
#include "store/GlobalLists.h"
#include "store/Incognito.h"
#include "store/PreparedNames.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// --- Rows ----------------------------------------------------------------------
// Header rows read "===== " + section name + " =====" and carry no object.
String HeaderRowText(StringView sectionName);

// The dash commands offered when the search text starts with "-".
inline constexpr std::array<StringView, 19> kCommandRows = {
    u"-s", u"-k", u"-a",      u"-x",    u"-?",     u"-n",         u"-i",
    u"-if", u"-is", u"-export", u"-v",  u"-m",     u"-ab",        u"-edit",
    u"-folder", u"-exefolder", u"-report", u"-skin", u"-c"};

// The most rows a fuzzy ranking puts back into a list-command section.
inline constexpr int kMaxRankedRows = 20;

// --- Section filters -------------------------------------------------------------
// containsMode: the entry contains the search text, else starts with it; both
// ignore case. Entries starting with "==" never match; an empty search text
// matches every other entry.
bool MatchListEntry(StringView searchText, StringView entry, bool containsMode);

// Finds a text folded to upper case (as UpperCase folds it) in texts that are
// folded as they are read, each character as UpperChar folds it: the names of
// a large list are searched as they are stored, without a folded copy.
class TFoldedSearch {
 public:
  explicit TFoldedSearch(StringView foldedNeedle);
  // The first position at or after from where the needle occurs, or npos;
  // the text in 16 bits, or in bytes, each a character's code.
  size_t Find(StringView text, size_t from = 0) const { return Find(text.data(), text.size(), from); }
  size_t Find(std::string_view text, size_t from = 0) const {
    return Find(reinterpret_cast<const unsigned char*>(text.data()), text.size(), from);
  }
  bool IsPrefixOf(StringView text) const { return IsPrefixOf(text.data(), text.size()); }
  bool IsPrefixOf(std::string_view text) const {
    return IsPrefixOf(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  }
  size_t Size() const { return needle_.size(); }

 private:
  template <class Unit>
  size_t Find(const Unit* text, size_t size, size_t from) const;
  template <class Unit>
  bool IsPrefixOf(const Unit* text, size_t size) const {
    return size >= needle_.size() && (needle_.empty() || MatchesAt(text));
  }
  // Extras: the most characters besides the two cases that fold to the
  // character of a place (-1: tested through the fold table); LastOnly: only
  // the third place has any.
  template <int Extras, bool LastOnly, class Unit>
  size_t FindFrom(const Unit* text, size_t size, size_t from) const;
  template <class Unit>
  bool MatchesAt(const Unit* at) const;

  String needle_;
  const char16_t* fold_;
  // Three places of the needle tested first, side by side: different ones
  // where it has three, the first, middle and last of those whose character
  // only its own cases fold to before those whose character a few more fold to.
  size_t at_[3] = {};
  // The characters that fold to the needle's character at those places:
  // those c with (c | caseBit_) == base_ (the two cases of most alphabets
  // differ in that bit alone), and up to kMostExtras more; -1 when more than
  // that do.
  static constexpr int kMostExtras = 2;
  int extras_ = 0;
  bool lastOnly_ = false;  // the first two places have no extras
  bool impossible_ = false;  // a needle character nothing folds to
  char16_t caseBit_[3] = {};
  char16_t base_[3] = {};
  char16_t extra_[3][kMostExtras] = {};
  // The same tests for a text in bytes, where the characters beyond a byte
  // never occur: a place's case pair beyond a byte gives way to an extra
  // that is not, an extra beyond a byte to its place's first character;
  // narrowImpossible_: a place no byte folds to.
  bool narrowImpossible_ = false;
  uint8_t narrowBit_[3] = {};
  uint8_t narrowBase_[3] = {};
  uint8_t narrowExtra_[3][kMostExtras] = {};
};

// Calls visit (returning false to stop) with each name, in order, that holds
// searchText (not empty) in the way MatchListEntryWords tests it, leaving the
// test for header-like names to the caller; the names are folded as UpperChar
// folds them, the search text as the comparisons fold it.
template <class Visit>
void ForEachFoldedMatch(const TNameBlock& names, StringView searchText, bool containsMode, Visit&& visit) {
  if (containsMode) {
    // One search runs over all names held in bytes end to end; a hit that
    // runs into the next name does not count. The names held in 16 bits are
    // searched one by one, each in its turn.
    const TFoldedSearch needle(UpperCase(searchText));
    const std::string_view text(names.text.data(), names.text.size());
    const size_t wides = names.wideItems.size();
    size_t wide = 0;  // the next name held in 16 bits
    // The names held in 16 bits before item end; false once visit stopped.
    const auto widesBefore = [&](size_t end) {
      for (; wide < wides && names.wideItems[wide] < end; ++wide)
        if (needle.Find(names.Wide(wide)) != StringView::npos && !visit(size_t{names.wideItems[wide]})) return false;
      return true;
    };
    size_t from = 0;
    size_t name = 0;  // the name holding from
    for (;;) {
      const size_t hit = needle.Find(text, from);
      if (hit == StringView::npos) break;
      const size_t i = names.EntryAt(hit, name);
      name = i;
      const size_t next = names.starts[i + 1];
      if (hit + needle.Size() > next) {
        from = hit + 1;
      } else {
        if (!widesBefore(i) || !visit(i)) return;
        from = next;
      }
    }
    widesBefore(names.Count());
  } else {
    // A prefix of the name, or a word start inside it.
    String prefixText(searchText);
    for (char16_t& c : prefixText) c = UpperChar(c);
    const TFoldedSearch prefix(prefixText);
    const TFoldedSearch wordStart(UpperCase(u" " + String(searchText)));
    const auto holds = [&](auto name) {
      return prefix.IsPrefixOf(name) || wordStart.Find(name) != StringView::npos;
    };
    for (size_t i = 0; i < names.Count(); ++i)
      if (names.With(i, holds) && !visit(i)) break;
  }
}

// With noduplicates on: the first row of rows with the same text (ignoring
// case) makes the entry a duplicate when neither carries an object, or when
// both carry shell items with the same path.
bool IsDuplicateListEntry(const TItemList& rows, StringView text, const TListObject* obj,
                          bool noduplicates);
// Auxiliary programs among indexed items: manuals, set-up tools, web links...
bool IsProgramHelperName(StringView name);

// --- Program-wide list state -----------------------------------------------------
// The part of the input in front of the matched text (up to the last separator
// and a first word that precedes a path); the command window puts it in front
// of a row the user takes into the input.
extern String ListPrefix;
extern int ListPrefixLength;
// The final search text of the last build that got as far as the list command.
extern String ListSearchText;
// The last build ran the pinned section (even when it added no row).
extern bool PinnedShown;

struct TListState {
  String prefix;
  int prefixLength = 0;
  String searchText;
  bool pinnedShown = false;
};

// --- Building ----------------------------------------------------------------------
// The input line as the builder sees it.
struct TListInput {
  String text;
  int selStart = 0;   // characters before the caret
  int selLength = 0;
};

// What the input line's dispatcher is asked to do.
enum class TInputAction {
  CompleteForward,     // the next completion (Tab, Down without "autodropdown")
  CompleteBackward,    // the completion before (Shift+Tab, Up)
  ListAll,             // list everything, unfiltered (Shift+Down, F5)
  ListForText,         // list the matches of the line (Alt+Down, F4, a tag)
  Refresh,             // refresh the list (after typing, its timer, a launch)
  ListReversed,        // list the matches in contains mode (Ctrl+R)
  ListFolderOfItem,    // list the folder of the current item (Ctrl+E)
  CompleteToItemPath,  // complete the current item to its full path
};

struct TListRequest {
  bool matchall = false;  // list without a filter
  // Contains mode, and a list-command section no longer hides the others.
  bool reverse = false;
  // A folder whose items are listed ("Expand Folder of Item"); empty for none.
  String forceinput;
};

// What the builder needs from other parts of the program.
struct IListContentPort {
  virtual ~IListContentPort() = default;
  // Lists the folder of a typed path the way inline completion does (full
  // texts, folders first) and returns that listing.
  virtual const TItemList& ListFolderForCompletion(const String& path) = 0;
  // The children of a shell folder, at most one listing per 90 s for the same
  // folder; "rfRecent" names the user's recent documents; mask is an extension
  // such as ".lnk" or empty for all. Null when nothing could be listed.
  virtual const TShellItemList* RefreshFolderCache(const String& folder, const String& mask) = 0;
  // The top-level windows worth switching to, in enumeration order, each
  // under its title.
  virtual void EnumOpenWindows(TWindowList& windows) = 0;
  // Fuzzy-ranks the rows by text (purpose 0, no current item, candidates
  // taken from the rows) and returns the ranked results, best first; null
  // when the rows cannot be ranked (they are then kept as they are).
  virtual const TItemList* RankRows(const String& text, const TItemList& rows) = 0;
  // The results of the last fuzzy match; null before the first one.
  virtual const TItemList* FuzzyResults() = 0;
};

// The settings and lists a build reads.
struct TListData {
  const TSettings& settings;
  const TSourcePositions& order;  // "comboorder"
  const TIncognitoSettings& incognito;
  const TExcludeList& exclude;
  const TKeywordList& keywords;
  const TShellItemList& history;
  const TShellItemList& pinned;
  const StringList& tags;
  const TClipList& clips;
  const TIndexStore* index = nullptr;         // absent before the first index build
  const TScanItemList* scanItems = nullptr;   // absent while no folder is configured
};

// Empties rows (freeing their objects) and fills them for the input.
void BuildListContent(TItemList& rows, TListState& state, const TListInput& input,
                      const TListRequest& request, const TListData& data,
                      IListContentPort& port);

// The same on ListContent with the program's lists and settings, updating
// ListPrefix, ListPrefixLength, ListSearchText and PinnedShown.
void BuildListContent(const TListInput& input, const TListRequest& request, IListContentPort& port);

// Ranks through the program's fuzzy matcher, whose list content must be the
// rows being built (ListContent in the program); the folder and window
// services are left to the Windows layer.
class TMatcherListPort : public IListContentPort {
 public:
  explicit TMatcherListPort(TFuzzyMatcher& matcher) : matcher_(matcher) {}
  const TItemList* RankRows(const String& text, const TItemList& rows) override;
  const TItemList* FuzzyResults() override;

 private:
  TFuzzyMatcher& matcher_;
};

}  // namespace qx
