// Inline completion of the input line: appends and selects the rest of a
// matching tag, history line, keyword name, folder entry or indexed item, steps
// through further matches, and keeps the folder listing it completes from.
#pragma once

#include <vector>

#include "matching/FuzzyMatch.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// --- Source orders -----------------------------------------------------------------
// Positions of the four sources in an order setting ("comboorder" for the list,
// "autoorder" for completion); -1 for a source the setting does not name.
struct TSourcePositions {
  int history = -1;
  int keywords = -1;
  int fileSystem = -1;
  int indexedItems = -1;
};
// The setting is a comma list in which a blank also separates unless the entry
// is quoted; names compare ignoring case, the first mention counts.
TSourcePositions ParseSourceOrder(StringView order);

struct TSourceOrders {
  TSourcePositions list;        // "comboorder"
  TSourcePositions completion;  // "autoorder"
};
extern TSourceOrders SourceOrders;
// Reads both orders; at start-up and whenever the settings dialog's values are taken over.
void ParseSourceOrders(const TSettings& settings, TSourceOrders& orders);
void ParseSourceOrders();  // Settings into SourceOrders

// --- Completion state (main thread) -------------------------------------------------
struct TCompletionState {
  int CompletionIndex = 0;     // which match the next completion takes
  int CompletionCount = -1;    // index of the last match, from a counting pass
  int ShortestMatchIndex = 0;  // match index of the indexed item the last typing step chose
  String FolderPrefix;         // folder part of the last listed path, with its last backslash
  bool FolderListStale = true; // FileSystemList must be read again before it is used
};
extern TCompletionState CompletionState;

// Reads folder entries for completion; the Windows layer implements it with
// the system's error boxes suppressed, tests pass a fake tree.
struct FolderListPort {
  virtual ~FolderListPort() = default;
  struct Entry {
    String name;
    bool folder = false;
  };
  // The entries matching a search pattern (a path followed by "*.*"), every
  // attribute included, without "." and "..". Empty when nothing can be read.
  virtual std::vector<Entry> FindEntries(const String& pattern) = 0;
};

// The data completion works on besides the matcher's.
struct CompletionData {
  const TShellItemList* history = &HistoryList;
  TItemList* fileSystemList = &FileSystemList;
  TCompletionState* state = &CompletionState;
  const TSourceOrders* orders = &SourceOrders;
};

// Completion typ values.
constexpr int kCompleteTyping = 0;
constexpr int kCompleteStepping = 1;

class TInlineCompletion {
 public:
  // The matcher supplies the settings, keywords, index, tags, current item and
  // exclude rules; completion shares them.
  TInlineCompletion(const CompletionData& data, TFuzzyMatcher& fuzzy, LauncherInputPort& input,
                    FolderListPort& folders);
  TInlineCompletion(const TInlineCompletion&) = delete;
  TInlineCompletion& operator=(const TInlineCompletion&) = delete;

  // typ 0 (typing): word is the text up to the caret including the new
  // character, wordstart the caret after it. typ 1 (Tab, Shift+Tab): word is
  // the whole line, wordstart the caret. calccount counts the matches into
  // CompletionCount instead of completing. isshell is set when a shell item
  // became the current item. True when the line was completed.
  bool SetAutoCompletion(int typ, bool calccount, const String& word, int wordstart, bool isforward,
                         bool& isshell);
  // Fills FileSystemList (folders first, each group sorted ignoring case) and FolderPrefix.
  void ListFolderForCompletion(const String& path);

 private:
  struct Call;
  bool Accept(Call& c);
  bool TryTags(Call& c);
  bool TryHistory(Call& c);
  bool TryKeywords(Call& c);
  bool TryFileSystem(Call& c);
  bool TryIndexedItems(Call& c);
  bool ApplyCompletion(Call& c, const String& text);
  bool ApplyCompletionPath(Call& c, const String& entry);
  bool PassesExclude(StringView text, StringView source = {}) const;

  CompletionData data_;
  TFuzzyMatcher& fuzzy_;
  LauncherInputPort& input_;
  FolderListPort& folders_;
};

}  // namespace qx
