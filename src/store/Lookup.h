// Finding keywords by name, the tag list, the blank offered after a completed
// keyword, and adding to the history and the pinned entries.
#pragma once

#include <memory>

#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/Incognito.h"
#include "support/Text.h"

namespace qx {

// --- Keyword look-up ---------------------------------------------------------
// The first keyword in list order (skipping disabled ones when enabledOnly)
// one of whose names equals name ignoring case.
TExeWord* FindKeywordByName(const TKeywordList& list, StringView name, bool enabledOnly);
TExeWord* FindKeywordByName(StringView name, bool enabledOnly);  // in KeywordList

// As FindKeywordByName (disabled skipped when disableCheck); when no name
// matches and allowfullmatch is set, the first keyword whose whole keywords
// field equals s exactly.
TExeWord* KeywordExistsEx(const TKeywordList& list, StringView s, bool allowfullmatch,
                          bool disableCheck);
bool KeywordExists(const TKeywordList& list, StringView s, bool allowfullmatch, bool disableCheck);

// The existing keyword for one that bears the names s (blanks removed, split at
// ","): the first keyword found for any of the pieces, in order.
TExeWord* MultiKeywordeExistCheck(const TKeywordList& list, StringView s);

// A new record for the keyword editor, not added to any list.
std::unique_ptr<TExeWord> MakeNewKeyword(StringView nam, StringView defcmd, StringView param);

// --- Tags ----------------------------------------------------------------------
// The tags of a keyword's group field: separated by runs of characters up to
// U+0020; a piece in double quotes may hold blanks.
StringList SplitTags(StringView group);
// Rebuilds tags: the distinct tags (ignoring case, first spelling kept) of the
// enabled keywords, sorted.
void RebuildTagList(const TKeywordList& list, StringList& tags);
void RebuildTagList();  // KeywordList into TagList
bool IsTag(const StringList& tags, StringView text);
bool IsTag(StringView text);  // in TagList

// --- Completion ----------------------------------------------------------------
// The command, parameters or start-in folder holds a parameter placeholder.
bool KeywordUsesParameters(const TExeWord& word);

struct TExtraExtSettings {
  bool notrailingspace = false;
  bool smartparam = false;
};
// The text to append after a completed input s: one blank or nothing.
String GetExtraExt(const TKeywordList& list, StringView s, const TExtraExtSettings& settings);
String GetExtraExt(StringView s);  // KeywordList under the program's settings

// --- History and pinned entries ------------------------------------------------
// A text that begins with "->" is a notice and never stored.
bool IsNoticeLine(StringView s);

// Puts s (trimmed) at the top of history with ob, dropping older entries equal
// to it ignoring case. Nothing happens for a notice line, while incognito code
// "1" applies, or with noadd; ob is then dropped.
void AddToHistory(TShellItemList& history, StringView s, std::unique_ptr<TMyShellItem> ob,
                  bool noadd, const TIncognitoSettings& incognito);

// Results of AddToPinned.
enum PinResult : int { kPinRefused = 0, kPinAdded = 1, kPinAlreadyPinned = 2, kPinRemoved = -1 };
// Appends s (trimmed) with a copy of ob, which must be a shell item when given.
// When s is pinned already: removes it when allowRemove, else changes nothing.
int AddToPinned(TShellItemList& pinned, StringView s, const TListObject* ob, bool allowRemove);

// Results of MovePinned.
enum PinMoveResult : int { kPinNotMoved = 0, kPinMovedTop = 1, kPinMovedBottom = 2, kPinMovedStep = 3 };
// posi 1: to the top; posi 2: to the bottom; else one step up or down.
int MovePinned(TShellItemList& pinned, StringView s, bool up, int posi);

}  // namespace qx
