/*
 * Completes the input line from the tags first and then from four sources in their configured
 * order. SetAutoCompletion splits the word into a prefix to keep and a text to match, then runs
 * the Try methods, which share one Call. Each match raises its counter, and in general the match
 * numbered CompletionIndex is written to the input. A counting pass accepts nothing, so it walks
 * all the sources in the order and stores the last number. ParseSourceOrders must run beforehand,
 * since positions left at -1 switch those sources off.
 */
#include "matching/Completion.h"

#include <algorithm>

#include "engine/Substitute.h"
#include "matching/ListContent.h"
#include "store/Incognito.h"
#include "store/Lookup.h"
#include "support/tools.h"
#include "store/IndexStore.h"

namespace qx {

TSourceOrders SourceOrders;
TCompletionState CompletionState;

// Unknown and repeated names still take up a position: "History,History,Keywords" gives history 0
// and keywords 2, with the other two at -1.
TSourcePositions ParseSourceOrder(StringView order) {
  TSourcePositions p;
  const StringList items = SplitCommaText(order);
  for (size_t i = 0; i < items.size(); ++i) {
    const int at = static_cast<int>(i);
    const String& name = items[i];
    if (p.history < 0 && SameText(name, u"History")) p.history = at;
    if (p.keywords < 0 && SameText(name, u"Keywords")) p.keywords = at;
    if (p.fileSystem < 0 && SameText(name, u"File system")) p.fileSystem = at;
    if (p.indexedItems < 0 && SameText(name, u"Indexed items")) p.indexedItems = at;
  }
  return p;
}

void ParseSourceOrders(const TSettings& settings, TSourceOrders& orders) {
  orders.list = ParseSourceOrder(settings.comboorder);
  orders.completion = ParseSourceOrder(settings.autoorder);
}

void ParseSourceOrders() { ParseSourceOrders(Settings, SourceOrders); }

struct TInlineCompletion::Call {
  int typ = kCompleteTyping;
  bool calccount = false;
  String prefix;
  String word;
  int wordstart = 0;
  String t;  // the text to complete
  // Number of the latest match. Starting at -1 gives the first match number 0, and a value still
  // at -1 means that nothing matched.
  int counter = -1;
  bool* isshell = nullptr;
};

TInlineCompletion::TInlineCompletion(const CompletionData& data, TFuzzyMatcher& fuzzy, LauncherInputPort& input,
                                     FolderListPort& folders)
    : data_(data), fuzzy_(fuzzy), input_(input), folders_(folders) {}

// The matcher's own exclude rules take precedence; the shared ones apply only when it has none.
bool TInlineCompletion::PassesExclude(StringView text, StringView source) const {
  if (const TExcludeList* rules = fuzzy_.Data().exclude) return rules->PassesExcludeList(text, false, source);
  return PassesExcludeList(text, false, source);
}

// Call this exactly once per match and only after all filters. Counting and completing must number
// the matches alike, or CompletionIndex would point at a different one. With CompletionIndex 2 the
// third match is accepted.
bool TInlineCompletion::Accept(Call& c) {
  ++c.counter;
  return !c.calccount && c.counter == data_.state->CompletionIndex;
}

bool TInlineCompletion::SetAutoCompletion(int typ, bool calccount, const String& word, int wordstart,
                                          bool /*isforward*/, bool& isshell) {
  const TSettings& s = *fuzzy_.Data().settings;
  const TIncognitoSettings incognito{s.incognito, s.incognitoconfig};
  if (IsNoticeLine(word) || IsNoticeLine(input_.InputText()) ||
      IsIncognitoFor(incognito, incognito::kInlineCompletion))
    return false;

  Call c;
  c.typ = typ;
  c.calccount = calccount;
  c.word = word;
  c.wordstart = wordstart;
  // The sources only ever set this flag to true, so the caller must clear it beforehand.
  c.isshell = &isshell;

  // Only the text after the last separator is completed, unless a separator
  // follows the caret; a first word in front of a path stays as it is.
  const String& sep = s.separator;
  if (!sep.empty()) {
    const size_t last = word.rfind(sep);
    const size_t from = static_cast<size_t>(std::max(wordstart, 0));
    if (last != String::npos && (from > word.size() || word.find(sep, from) == String::npos)) {
      // With "|" as separator, "calc|no" splits into the prefix "calc|" and the word "no".
      c.prefix = word.substr(0, last + sep.size());
      c.word = word.substr(last + sep.size());
    }
  }
  if (IsLocalPathLike(AfterFirstWord(c.word))) {
    // Appended rather than assigned, because the prefix may already hold the part up to the last
    // separator.
    c.prefix += FirstWord(c.word) + u" ";
    c.word = AfterFirstWord(c.word);
  }

  c.t = c.word;
  // Stepping matches only what stands before the caret, so the rest filled in by the previous step
  // does not narrow the search. The caret counts from the start of the line, hence the
  // subtraction: caret 7 with a prefix of 5 keeps 2 characters. A caret inside the prefix keeps
  // none.
  if (typ == kCompleteStepping) {
    const int keep = std::clamp(wordstart - static_cast<int>(c.prefix.size()), 0, static_cast<int>(c.word.size()));
    c.t = c.word.substr(0, static_cast<size_t>(keep));
  }
  if (c.word.empty() && typ == kCompleteTyping) return false;

  bool result = TryTags(c);
  if (!result) {
    const TSourcePositions& order = data_.orders->completion;
    // A hit in one of these sources returns at once and skips the fuzzy matching below, which
    // could replace or clear the current item it has just set.
    for (int pos = 0; pos <= 3; ++pos) {
      if (order.history == pos && TryHistory(c)) return true;
      if (order.keywords == pos && TryKeywords(c)) return true;
      if (order.fileSystem == pos && TryFileSystem(c)) return true;
      if (order.indexedItems == pos && TryIndexedItems(c)) return true;
    }
  }

  // Holds the last match's number, not how many there are: three matches give 2, none gives -1.
  if (calccount) data_.state->CompletionCount = c.counter;
  if (IsBelowAutoThreshold(s, 0)) {
    // No source had a match, so the fuzzy matcher may choose the current item instead; if it finds
    // none, the old item is dropped because it no longer fits the text.
    if (c.counter == -1) {
      if (!fuzzy_.FuzzyMatch(c.t, kFuzzyForInput, true, false)) fuzzy_.ClearCurrentItem(true);
    } else if (s.autoshortalways) {
      fuzzy_.FuzzyMatch(c.t, kFuzzyForInput, false, false);
      fuzzy_.ClearCurrentItem(true);
    }
  }
  return result;
}

bool TInlineCompletion::TryTags(Call& c) {
  const TSettings& s = *fuzzy_.Data().settings;
  if (IsIncognitoFor(TIncognitoSettings{s.incognito, s.incognitoconfig}, incognito::kTags)) return false;
  for (const String& tag : *fuzzy_.Data().tags) {
    if (StartsText(c.t, tag) && Accept(c)) return ApplyCompletion(c, tag);
  }
  return false;
}

bool TInlineCompletion::TryHistory(Call& c) {
  const TSettings& s = *fuzzy_.Data().settings;
  if (!s.autohistory || IsIncognitoFor(TIncognitoSettings{s.incognito, s.incognitoconfig}, incognito::kHistoryShown))
    return false;
  for (const auto& row : *data_.history) {
    if (!StartsText(c.t, row.text) || !PassesExclude(row.text)) continue;
    if (!Accept(c)) continue;
    const String line = row.text;  // the row goes away if the history changes below
    if (row.obj) {
      // The history keeps its own item and the current item owns this copy. A row without an item
      // leaves the current item and isshell as they were.
      std::unique_ptr<TMyShellItem> copy = row.obj->Clone();
      fuzzy_.ClearCurrentItem(true);
      *fuzzy_.Data().currentItem = std::move(copy);
      *c.isshell = true;
    }
    return ApplyCompletion(c, line);
  }
  return false;
}

bool TInlineCompletion::TryKeywords(Call& c) {
  if (!fuzzy_.Data().settings->autowords) return false;
  const TCommaListMatcher names(c.t, false);
  const TKeywordList& keywords = *fuzzy_.Data().keywords;
  const TKeywordList::FoldedFields& folded = keywords.Folded();
  for (size_t i = 0; i < folded.disabled.size(); ++i) {
    if (folded.disabled[i]) continue;
    size_t length = 0;
    const size_t at = names.FindFolded(folded.Field(i), length);
    // A keyword entry takes at most one number, even if several of its comma-separated names
    // match.
    if (at == String::npos || length == 0 || !Accept(c)) continue;
    // The position was found in the folded text but is used on the original, so folding must keep
    // every character in its place.
    return ApplyCompletion(c, LowerCase(StringView(keywords[static_cast<int>(i)]->keywords).substr(at, length)));
  }
  return false;
}

bool TInlineCompletion::TryFileSystem(Call& c) {
  if (!fuzzy_.Data().settings->autofilesystem || !IsLocalPathLike(c.t)) return false;
  // The listing's own size is not counted: the count must hold only matches,
  // or stepping backwards from the first match would land on nothing.
  if (data_.state->FolderListStale) ListFolderForCompletion(Trim(c.t));
  for (const auto& row : *data_.fileSystemList) {
    if (!StartsText(c.t, row.text) || !PassesExclude(row.text, kExcludeSourceFileSystem)) continue;
    if (!Accept(c)) continue;
    const String entry = row.text;
    // Typing selects only what follows the typed text, while stepping selects the whole entry name
    // after its folder.
    return c.typ == kCompleteTyping ? ApplyCompletion(c, entry) : ApplyCompletionPath(c, entry);
  }
  return false;
}

bool TInlineCompletion::TryIndexedItems(Call& c) {
  const FuzzyData& fd = fuzzy_.Data();
  const TIndexStore* index = fd.index->get();
  if (!fd.settings->autoprograms || !index || c.t.empty()) return false;
  // Typing takes the name with the shortest remainder instead of the one numbered CompletionIndex:
  // for "no", "Notes" with 3 characters left beats "Notepad" with 5. On a tie the earlier item
  // stays. Stepping goes strictly by number.
  const bool shortestRule = c.typ == kCompleteTyping && !c.calccount;
  constexpr size_t kNone = static_cast<size_t>(-1);
  size_t shortest = kNone;
  size_t shortestRest = 0;
  int shortestCounter = 0;
  size_t nth = kNone;
  // The prefix test reads the index's block of names rather than every item,
  // folding them as it reads; folded alike on both sides it is StartsText.
  String folded = c.t;
  for (char16_t& ch : folded) ch = UpperChar(ch);
  const TFoldedSearch prefix(folded);
  String buf;
  // One name with the prefix; false to stop.
  const auto found = [&](size_t i) {
    // Missing and excluded items get no number; returning true carries on with the next name.
    if (!index->HasItem(i) || !PassesExclude(index->Name(i, buf))) return true;
    ++c.counter;
    if (shortestRule) {
      const size_t rest = RemoveText(index->Name(i, buf), c.t).size();
      if (shortest == kNone || rest < shortestRest) {
        shortest = i;
        shortestRest = rest;
        shortestCounter = c.counter;
      }
    }
    if (!c.calccount && nth == kNone && c.counter == data_.state->CompletionIndex) {
      nth = i;
      if (c.typ == kCompleteStepping) return false;
    }
    return true;
  };
  bool more = true;
  for (size_t chunk = 0; more && chunk < index->Chunks(); ++chunk) {
    const TNameBlock& names = index->Names(chunk);
    const size_t start = index->ChunkStart(chunk);
    for (size_t k = 0; more && k < names.Count(); ++k)
      if (names.With(k, [&](auto name) { return prefix.IsPrefixOf(name); })) more = found(start + k);
  }
  // A counting pass must report no hit here, or the sources after this one would not be counted.
  if (c.calccount || (shortest == kNone && nth == kNone)) return false;
  const size_t chosen = shortest != kNone ? shortest : nth;
  std::unique_ptr<TMyShellItem> copy = index->Item(chosen);
  const String name(index->Name(chosen));
  fuzzy_.ClearCurrentItem(true);
  *fd.currentItem = std::move(copy);
  // The number includes matches counted in the sources before this one, so it is on the same scale
  // as CompletionIndex.
  if (shortest != kNone) data_.state->ShortestMatchIndex = shortestCounter;
  *c.isshell = true;
  return ApplyCompletion(c, name);
}

bool TInlineCompletion::ApplyCompletion(Call& c, const String& text) {
  const FuzzyData& fd = fuzzy_.Data();
  const TSettings& s = *fd.settings;
  const String completed = AddSlashIfFolder(text, s.ignorenetwork);
  String line = c.prefix + completed;
  if (!IsLocalPathLike(completed))
    line += GetExtraExt(*fd.keywords, completed, TExtraExtSettings{s.notrailingspace, s.smartparam});
  input_.SetInputText(line);
  const int length = static_cast<int>(line.size());
  // Typing "no" without a prefix and completing it to "notepad" selects from 2 to the end, so the
  // next key replaces the suggestion. Stepping selects from the caret, which already counts from
  // the start of the line.
  int start = c.typ == kCompleteTyping
                  ? static_cast<int>(c.prefix.size()) + std::max(static_cast<int>(c.word.size()), 1)
                  : c.wordstart;
  start = std::clamp(start, 0, length);
  input_.SelectInput(start, length - start);
  return true;
}

bool TInlineCompletion::ApplyCompletionPath(Call& c, const String& entry) {
  const String line = c.prefix + AddSlashIfFolder(entry, fuzzy_.Data().settings->ignorenetwork);
  input_.SetInputText(line);
  const int length = static_cast<int>(line.size());
  // Entries begin with FolderPrefix, so for "C:\Win\a.txt" the selection starts at 7 and covers
  // "a.txt".
  const int start =
      std::clamp(static_cast<int>(c.prefix.size() + data_.state->FolderPrefix.size()), 0, length);
  input_.SelectInput(start, length - start);
  return true;
}

void TInlineCompletion::ListFolderForCompletion(const String& path) {
  const TSettings& s = *fuzzy_.Data().settings;
  TItemList& files = *data_.fileSystemList;
  TCompletionState& state = *data_.state;
  files.Clear();
  TItemList folders;
  const size_t slash = path.rfind(u'\\');
  state.FolderPrefix = slash == String::npos ? path : path.substr(0, slash + 1);

  const bool bareDrive = path.size() == 2 && path[1] == u':';
  const bool angled = path.size() == 3 && (path[2] == u'<' || path[2] == u'>');
  if (bareDrive || angled) {
    // Only the path itself, so that a bare drive is not read from the drive's
    // current folder.
    if (SafeDirectoryExists(path)) files.Add(path);
  } else if (!(s.ignorenetwork && IsUncPath(path))) {
    // Quotes are removed for the search only. FolderPrefix keeps the opening one, so the entries
    // still start like the typed text.
    String folder = StartsWith(path, u"\"") ? RemoveQuotes(path) : path;
    folder = AddHomeDrive(folder);
    // The unfinished name is part of the pattern: "C:\Wi" searches for "C:\Wi*.*".
    for (const FolderListPort::Entry& e : folders_.FindEntries(folder + u"*.*")) {
      if (e.name == u"." || e.name == u"..") continue;
      (e.folder ? folders : files).Add(state.FolderPrefix + e.name);
    }
    files.Sort();
    folders.Sort();
    // Inserting at the front from last to first keeps the folders in sorted order ahead of the
    // files.
    for (int i = folders.Count() - 1; i >= 0; --i) files.Insert(0, folders.Strings(i));
  }
  // Cleared even if nothing was listed, so that an unreadable or skipped path is not tried again
  // at every step.
  state.FolderListStale = false;
}

}  // namespace qx
