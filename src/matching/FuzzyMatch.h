// Fuzzy matching of free text against keywords, indexed items and list rows:
// the subsequence scorer, the twenty-best ranking into FuzzyResults, the
// free-text test that gates it, and the two Enter fall-backs for unmatched text.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/Exclude.h"
#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/PreparedNames.h"
#include "store/Setup.h"
#include "support/Text.h"
#include "support/TrigrammClass.h"

namespace qx {

// --- Scorers -------------------------------------------------------------------
// All comparisons are exact; FuzzyScore lower-cases (all letters) first.

// 0, or 10 x (100 + bonuses) when every query character occurs in order in the
// candidate: 1000 to 1060.
int SubsequenceScore(StringView query, StringView candidate, bool withBonus);
// Equal leading characters plus one, at most the shorter length and limit; never 0.
int CommonPrefixLength(StringView a, StringView b, int limit);
// 3 for each blank-separated query word found in the candidate (order free).
int QueryWordsBonus(StringView query, StringView candidate);

// A typed text made ready for scoring many names.
struct TFuzzyQuery {
  String text;  // lower-cased and trimmed
  uint64_t mask = 0;
  // For ruling out candidates that hold no subsequence of the query: the
  // first character's bit, the last two characters' bits (folded as a
  // name's initials and endings are), and the most one word of a candidate
  // can add then.
  uint32_t front = 0;
  uint32_t tail = 0;
  uint8_t backLow = 0;  // the low eight bits of the last character
  int perWord = 0;
  // The most a name of several words scores when none of its words starts
  // with the query's first character or ends with its last two.
  int plainWordsMost = 0;
  // For an ASCII query of up to 63 characters: per character value, a bit
  // for each query position holding it, so that the subsequence test runs
  // without a branch per candidate character.
  bool bitParallel = false;
  uint64_t positions[128] = {};
};
TFuzzyQuery PrepareFuzzyQuery(StringView query);
// The score of a candidate name for a prepared query; 0 or less for no match.
// scratch holds the name as it is compared.
int FuzzyScore(const TFuzzyQuery& query, StringView candidate, String& scratch);

// Fuzzy matching covers a source of level n (0 keywords, 1 indexed items).
bool IsBelowAutoThreshold(const TSettings& settings, int n);
bool IsBelowAutoThreshold(int n);  // under the program's settings

// The display text of a fuzzy row's object: a keyword's default name or a
// shell item's name; text is left alone for anything else.
void GetItemKeyword(const TListObject* object, String& text);

// --- The launcher around the matcher ---------------------------------------------
// What the matcher, the Enter fall-backs and inline completion need from the
// input line and the system. The main window implements it; tests pass a fake.
struct LauncherInputPort {
  virtual ~LauncherInputPort() = default;
  virtual String InputText() = 0;
  // The line shows the idle information text, not something typed.
  virtual bool IsIdleInfoShown() = 0;
  virtual bool CommandWindowVisible() = 0;
  // The line's full reset to a new text (which also drops the current item).
  virtual void SetNewWord(const String& text, bool selectAll, bool ignoreDrop) = 0;
  // Puts text into the line and remembers it as the program's own text.
  virtual void SetInputText(const String& text) = 0;
  virtual void SelectInput(int start, int length) = 0;
  virtual void SetIconForCurrentWord(const String& text, const TListObject* item, bool flag) = 0;
  // The line's text after the last completion step, for the key handlers.
  virtual void SetLastSetText(const String& text) = 0;
  // Lets pending window messages run (re-entry guarded by the implementation).
  virtual void ProcessMessages() = 0;
  // A program on the system search path (".exe" by default); empty when none.
  virtual String SearchExePath(const String& name) = 0;
  virtual bool IsCalcInput(const String& text) = 0;
};

// Where the matcher finds the program's data; the defaults are the
// program-wide objects, tests give their own.
struct FuzzyData {
  const TSettings* settings = &Settings;
  const TKeywordList* keywords = &KeywordList;
  const std::unique_ptr<TIndexStore>* index = &IndexList;
  const StringList* tags = &TagList;
  const TItemList* listContent = &ListContent;
  std::unique_ptr<TItemList>* fuzzyResults = &FuzzyResults;
  std::unique_ptr<TListObject>* currentItem = &CurrentItem;
  const TExcludeList* exclude = nullptr;  // nullptr: the program-wide exclude rules
};

// FuzzyMatch purposes.
constexpr int kFuzzyForList = 0;   // ranking rows of a list section
constexpr int kFuzzyForInput = 2;  // inline suggestion for the input line

// The table of best candidates kept by one FuzzyMatch.
constexpr int kFuzzySlots = 20;

// Keeps the keyword names prepared for scoring (lower-cased, end to end in one
// block) between calls, checked by their list's change count; the index
// brings its names prepared. A keystroke reads neither the keyword records nor
// the index items. Main thread only.
class TFuzzyMatcher {
 public:
  TFuzzyMatcher(const FuzzyData& data, LauncherInputPort& port);
  TFuzzyMatcher(const TFuzzyMatcher&) = delete;
  TFuzzyMatcher& operator=(const TFuzzyMatcher&) = delete;

  const FuzzyData& Data() const { return data_; }

  // The text is free text: no address, path, command, keyword, program,
  // tag or calculation prefix.
  bool IsSearchText(const String& text, int minLength, bool checkFirstWord);
  // Ranks the candidates for text into FuzzyResults (best first, at most 20).
  // True only for purpose kFuzzyForInput with setCurrent when rows were found.
  bool FuzzyMatch(const String& text, int purpose, bool setCurrent, bool fromList);
  // Enter on unmatched text: takes the first list row into the line.
  bool CompleteFromList(bool force);
  // Enter on unmatched text: puts the "fastsearch" keyword in front of it.
  bool FallbackToOpenText();

  // Drops the current item; with alsoFuzzy also the fuzzy results.
  void ClearCurrentItem(bool alsoFuzzy);

 private:
  struct Candidate {
    enum Kind : uint8_t { kNone, kKeyword, kShell, kIndexed, kWindow, kClip, kSimple, kPlainRow };
    Kind kind = kNone;
    const TListObject* obj = nullptr;
    const String* rowText = nullptr;  // kPlainRow: the row's own text
    size_t at = 0;                    // kIndexed: the item's position in the index
  };
  struct Slot {
    int64_t score = 0;
    bool used = false;
    Candidate cand;
  };
  // The keywords' names, prepared, with their trigrams made when first asked for.
  struct PreparedNames {
    TPreparedNames names;
    TTrigramCandidates trigrams;
    bool trigramsStale = true;
    void Clear();
    void Add(StringView raw, bool skip, String& scratch);
  };

  void Offer(int score, const Candidate& cand);
  // The sources of candidates, and what becomes of the best of them.
  void OfferListRows(const TFuzzyQuery& query);
  void OfferIndexed(const TFuzzyQuery& query, const String& text);
  void OfferIndexedStanding(const TFuzzyQuery& query, const TIndexStore* index);  // index: not null
  void OfferKeywords(const TFuzzyQuery& query, const String& text);
  void CollectResults(TItemList& results);
  void ChooseCurrentItem(TItemList& results);
  void SyncKeywordNames(const TKeywordList& keywords);
  bool PassesExclude(StringView text, bool forList, StringView source = {}) const;

  FuzzyData data_;
  LauncherInputPort& port_;

  Slot slots_[kFuzzySlots];
  int64_t lowest_ = 0;

  String scratch_;  // a name being prepared
  TTrigramCandidates indexTrigrams_;  // of the index with serial indexTrigramSerial_
  uint64_t indexTrigramSerial_ = 0;
  const TKeywordList* keywordList_ = nullptr;
  uint64_t keywordVersion_ = 0;
  PreparedNames keywordNames_;
  std::vector<int> percents_;
  // The index items the last query without trigrams left standing: all but
  // the one-word names missing one of its characters (and some of those
  // still, where a query passed over them unread). A query holding every
  // character of that one (mostly the same text typed further) reads only
  // these.
  std::vector<uint64_t> standing_;  // a bit for each item
  uint64_t standingSerial_ = 0;  // the index they belong to; 0: none
  uint64_t standingMask_ = 0;
  // Of the standing items, a bit for each but the one-word names that do not
  // start with the query's first character (likelyFront_, its bit as
  // TFuzzyQuery::front has it); a name not ranked since keeps its bit.
  std::vector<uint64_t> likely_;
  uint32_t likelyFront_ = 0;
};

}  // namespace qx
