// Generated keywords, history and indexed items for the launcher benchmarks,
// wired to the matcher, completion and list builder as the main window wires them.
#pragma once

#include <memory>
#include <random>
#include <vector>

#include "matching/Completion.h"
#include "matching/FuzzyMatch.h"
#include "matching/ListContent.h"
#include "store/IndexStore.h"

namespace qx::bench {

// Names of minLength to maxLength characters from a few syllables, separators
// and extensions, so that repeats, several-word names and near misses occur.
String MakeName(std::mt19937& rng, size_t minLength, size_t maxLength, bool extension);

// Keeps what completion put into the line, so that the list is built for the
// line as the user would see it.
struct BenchLine : LauncherInputPort {
  String text;
  int selStart = 0;
  int selLength = 0;

  String InputText() override { return text; }
  bool IsIdleInfoShown() override { return false; }
  bool CommandWindowVisible() override { return false; }
  void SetNewWord(const String&, bool, bool) override {}
  void SetInputText(const String& t) override { text = t; }
  void SelectInput(int start, int length) override {
    selStart = start;
    selLength = length;
  }
  void SetIconForCurrentWord(const String&, const TListObject*, bool) override {}
  void SetLastSetText(const String&) override {}
  void ProcessMessages() override {}
  String SearchExePath(const String&) override { return {}; }
  bool IsCalcInput(const String&) override { return false; }
};

// Every folder holds the same few dozen entries, so that a typed path lists
// something without touching the disk.
struct BenchFolders : FolderListPort {
  std::vector<Entry> FindEntries(const String& pattern) override;
};

struct WorldSize {
  size_t keywords = 10000;
  size_t indexed = 100000;
  size_t history = 0;
};

struct World;

// The list builder's services: folder listings through completion (as the main
// window lists them), no recent documents or windows, ranking by the matcher.
class BenchListPort : public TMatcherListPort {
 public:
  BenchListPort(TFuzzyMatcher& matcher, World& world) : TMatcherListPort(matcher), world_(world) {}
  const TItemList& ListFolderForCompletion(const String& path) override;
  const TShellItemList* RefreshFolderCache(const String&, const String&) override { return nullptr; }
  void EnumOpenWindows(TWindowList&) override {}

 private:
  World& world_;
};

struct World {
  explicit World(const WorldSize& size);
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  WorldSize size;
  TSettings settings;
  TKeywordList keywords;
  std::unique_ptr<TIndexStore> index;
  StringList tags;
  TItemList listContent;
  std::unique_ptr<TItemList> fuzzyResults;
  std::unique_ptr<TListObject> currentItem;
  TExcludeList exclude;
  TIncognitoSettings incognito;
  TShellItemList history;
  TShellItemList pinned;
  TClipList clips;
  TItemList fileSystemList;
  TCompletionState state;
  TSourceOrders orders;
  TListState listState;
  BenchLine line;
  BenchFolders folders;
  std::unique_ptr<TFuzzyMatcher> matcher;
  std::unique_ptr<TInlineCompletion> completion;
  std::unique_ptr<BenchListPort> listPort;

  // The list data for the current settings (read again on every build).
  TListData ListData() const;
  // The folders the index was built from; none: the list shows "Indexed
  // items" as it does without configured folders.
  std::unique_ptr<TScanItemList> scanItems;
};


// The window's copy of the rows: text, a copy of the object for the kinds the
// list keeps, and the shortcut number of the first nine rows that are not
// headers.
struct ShownRow {
  String text;
  std::unique_ptr<TListObject> obj;
  String number;
};

struct Shown {
  std::vector<ShownRow> rows;
  String joined;  // decides whether the window refills at all

  void Refill(const TItemList& content);
};

// One typed character: the character handler's completion call (which runs
// the fuzzy match), then the key-up's list refresh, then the window's copy.
void TypeKey(World& w, const String& typed, Shown& shown);

// Processor time of this thread: on a shared machine the wall clock also
// counts the time other processes held the core.
double ThreadMs();

// Keystroke times: the median and the worst with the text that took it.
struct Spread {
  std::vector<double> ms;
  double worst = -1;
  String worstTyped;

  void Add(double took, const String& typed);
  double Median();
};

// Resident memory of this process in bytes, as it holds it (nothing is
// trimmed for the figure).
size_t ResidentBytes();
// The most resident memory since the last ResetPeakResident (or the start).
size_t PeakResidentBytes();
void ResetPeakResident();
// Hands back what the benchmark itself freed (its generated lists), before a
// figure the measured ones are compared with: the figures after it count all
// the program holds.
void TrimBenchGarbage();

// Where the process's memory is, for telling the index's blocks from the
// rest: the heap's blocks in use and its free room kept (both resident or
// not), the resident part of the main heap's own area, and the anonymous
// resident memory. Zero where the system does not tell.
struct MemoryParts {
  size_t heapUsed = 0;
  size_t heapFree = 0;
  size_t heapResident = 0;
  size_t anonResident = 0;
};
MemoryParts ReadMemoryParts();

}  // namespace qx::bench
