// Keyword look-up, tags, completion blank, history and pinned entries.
#include "store/Lookup.h"

#include <algorithm>
#include <unordered_set>

#include "support/tools.h"

namespace qx {

// Finds keywords through the list's name index, collects and tests tags, decides on the blank
// after a completion, and edits the history and pinned lists. Overloads without a list argument
// work on the shared KeywordList or TagList. TagList holds what RebuildTagList last collected, so
// IsTag sees edits to groups or disabled states only after another rebuild. The history and pinned
// functions trim the text before they compare or store it.
TExeWord* FindKeywordByName(const TKeywordList& list, StringView name, bool enabledOnly) {
  return list.FindByName(name, enabledOnly);
}

TExeWord* FindKeywordByName(StringView name, bool enabledOnly) {
  return KeywordList.FindByName(name, enabledOnly);
}

TExeWord* KeywordExistsEx(const TKeywordList& list, StringView s, bool allowfullmatch,
                          bool disableCheck) {
  if (TExeWord* word = list.FindByName(s, disableCheck)) return word;
  // Names are indexed one by one, so a whole field such as "np,notepad" is found only here, and
  // only with the same case.
  return allowfullmatch ? list.FindByWholeField(s, disableCheck) : nullptr;
}

bool KeywordExists(const TKeywordList& list, StringView s, bool allowfullmatch, bool disableCheck) {
  return KeywordExistsEx(list, s, allowfullmatch, disableCheck) != nullptr;
}

TExeWord* MultiKeywordeExistCheck(const TKeywordList& list, StringView s) {
  const String names = ReplaceAll(s, u" ", u"");
  // The order of the pieces decides, not that of the list: with record 0 "a" and record 1 "b", the
  // text "b, a" gives record 1. Disabled keywords count as existing.
  for (const String& piece : Split(names, u","))
    if (TExeWord* word = KeywordExistsEx(list, piece, true, false)) return word;
  return nullptr;
}

std::unique_ptr<TExeWord> MakeNewKeyword(StringView nam, StringView defcmd, StringView param) {
  auto word = std::make_unique<TExeWord>();
  word->keywords = nam.empty() ? String(kNewKeywordName) : String(nam);
  word->command = String(defcmd);
  word->parameters = String(param);
  return word;
}

StringList SplitTags(StringView s) {
  StringList tags;
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    while (i < n && s[i] <= u' ') ++i;
    if (i >= n) break;
    String piece;
    if (s[i] == u'"') {
      piece = ReadQuotedItem(s, i);
    } else {
      const size_t start = i;
      while (i < n && s[i] > u' ') ++i;
      piece.assign(s.substr(start, i - start));
    }
    // An empty pair of quotes names no tag.
    if (!piece.empty()) tags.push_back(std::move(piece));
  }
  return tags;
}

void RebuildTagList(const TKeywordList& list, StringList& tags) {
  tags.clear();
  std::unordered_set<String> seen;  // upper-cased tags already listed
  for (const auto& word : list) {
    if (word->disabled || word->group.empty()) continue;
    // The upper-cased key is made before the tag is moved, so "Web" followed by "web" keeps just
    // "Web".
    for (String& tag : SplitTags(word->group))
      if (seen.insert(UpperCase(tag)).second) tags.push_back(std::move(tag));
  }
  std::sort(tags.begin(), tags.end(),
            [](const String& a, const String& b) { return CompareText(a, b) < 0; });
}

void RebuildTagList() { RebuildTagList(KeywordList, TagList); }

bool IsTag(const StringList& tags, StringView text) {
  if (tags.empty() || text.empty()) return false;
  const String trimmed = Trim(text);
  return std::any_of(tags.begin(), tags.end(),
                     [&](const String& tag) { return SameText(tag, trimmed); });
}

bool IsTag(StringView text) { return IsTag(TagList, text); }

bool KeywordUsesParameters(const TExeWord& word) {
  const String command = LowerCase(word.command);
  for (const String& field : {command, LowerCase(word.parameters), LowerCase(word.path)})
    for (const char16_t* token : {u"$p$", u"$p1$", u"$u$", u"$u1$"})
      if (field.find(token) != String::npos) return true;
  // These two are prefixes without a closing "$", and they count in the command alone: "$ps" in
  // the parameters does not.
  return command.find(u"$ps") != String::npos || command.find(u"$pp") != String::npos;
}

String GetExtraExt(const TKeywordList& list, StringView s, const TExtraExtSettings& settings) {
  if (settings.notrailingspace) return {};
  if (!settings.smartparam) return u" ";
  const size_t blank = s.find(u' ');
  const StringView firstWord = blank == StringView::npos ? s : s.substr(0, blank);
  const StringView rest = blank == StringView::npos ? StringView() : s.substr(blank + 1);
  // A blank is offered only while nothing but the keyword is typed: "calc" goes on to the look-up,
  // "calc 12" has the rest "12" and gets nothing.
  if (!IsBlank(rest)) return {};
  const TExeWord* word = list.FindByName(firstWord, true);
  return word && KeywordUsesParameters(*word) ? u" " : String();
}

bool IsNoticeLine(StringView s) { return StartsWith(s, u"->"); }

void AddToHistory(TShellItemList& history, StringView s, std::unique_ptr<TMyShellItem> ob,
                  bool noadd, const TIncognitoSettings& incognito) {
  if (noadd || IsIncognitoFor(incognito, incognito::kHistoryRecording)) return;
  String text = Trim(s);
  // Tested on the trimmed text too: a blank in front must not smuggle a
  // notice into the stored history.
  if (IsNoticeLine(s) || IsNoticeLine(text)) return;
  // Each deletion shifts the entries after it, so the search starts afresh until no equal entry is
  // left. This has to precede the insertion, or the new entry would be deleted too.
  for (int i = history.IndexOf(text); i >= 0; i = history.IndexOf(text)) history.Delete(i);
  if (!text.empty()) history.Insert(0, std::move(text), std::move(ob));
}

int AddToPinned(TShellItemList& pinned, StringView s, const TListObject* ob, bool allowRemove) {
  if (IsNoticeLine(s)) return kPinRefused;
  std::unique_ptr<TMyShellItem> copy;
  if (ob) {
    // The type is checked before the list is touched, so another kind of object is refused even
    // when the text is already pinned.
    auto* shell = dynamic_cast<const TMyShellItem*>(ob);
    if (!shell) return kPinRefused;
    copy = shell->Clone();
  }
  String text = Trim(s);
  if (IsNoticeLine(text)) return kPinRefused;
  if (pinned.IndexOf(text) >= 0) {
    if (!allowRemove) return kPinAlreadyPinned;
    for (int i = pinned.IndexOf(text); i >= 0; i = pinned.IndexOf(text)) pinned.Delete(i);
    return kPinRemoved;
  }
  if (text.empty()) return kPinRefused;
  pinned.Add(std::move(text), std::move(copy));
  return kPinAdded;
}

int MovePinned(TShellItemList& pinned, StringView s, bool up, int posi) {
  if (IsNoticeLine(s)) return kPinNotMoved;
  const int i = pinned.IndexOf(Trim(s));
  if (i < 0) return kPinNotMoved;
  const int last = pinned.Count() - 1;
  // The values 1 and 2 win over up and report a move even when the entry already stands there.
  // Otherwise an entry at the edge stays: of three, the one at index 2 cannot go down, since 2 < 2
  // fails.
  if (posi == 1) {
    pinned.Move(i, 0);
    return kPinMovedTop;
  }
  if (posi == 2) {
    pinned.Move(i, last);
    return kPinMovedBottom;
  }
  if (!up && i < last) {
    pinned.Move(i, i + 1);
    return kPinMovedStep;
  }
  if (up && i > 0) {
    pinned.Move(i, i - 1);
    return kPinMovedStep;
  }
  return kPinNotMoved;
}

}  // namespace qx
