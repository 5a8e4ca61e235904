// Fuzzy matching per keystroke: a six-character typed text against 10,000
// keywords and 100,000 indexed items, with the default scorers and with the
// trigram measure added for both sources; and inline completion of a keystroke.
#include <benchmark/benchmark.h>

#include <random>

#include "launcher/Completion.h"
#include "launcher/FuzzyMatch.h"

using namespace qx;

namespace {

constexpr size_t kKeywords = 10000;
constexpr size_t kIndexed = 100000;

// Names of 6 to 30 characters from a few syllables, separators and
// extensions, so that repeats, several-word names and near misses occur.
String MakeName(std::mt19937& rng, size_t minLength, size_t maxLength, bool extension) {
  const char16_t* syllables[] = {u"note", u"pad", u"set", u"up", u"win", u"dow", u"con", u"fig",
                                 u"ex", u"plor", u"er", u"calc", u"paint", u"word", u"mail", u"tool"};
  const char16_t* separators[] = {u"", u" ", u"-", u"_", u"."};
  const char16_t* extensions[] = {u".exe", u".lnk", u".txt", u".pdf", u".docx"};
  String s;
  const size_t target = std::uniform_int_distribution<size_t>(minLength, maxLength)(rng);
  while (s.size() + (extension ? 4 : 0) < target) {
    s += syllables[rng() % std::size(syllables)];
    s += separators[rng() % std::size(separators)];
  }
  if (extension) s += extensions[rng() % std::size(extensions)];
  return s;
}

struct NoLine : LauncherInputPort {
  String InputText() override { return {}; }
  bool InfoTextInInput() override { return false; }
  bool CommandWindowVisible() override { return false; }
  void SetNewWord(const String&, bool, bool) override {}
  void SetInputText(const String&) override {}
  void SelectInput(int, int) override {}
  void SetIconForCurrentWord(const String&, const TListObject*, bool) override {}
  void SetLastSetText(const String&) override {}
  void ProcessMessages() override {}
  String SearchExePath(const String&) override { return {}; }
  bool IsCalcInput(const String&) override { return false; }
};

struct NoFolders : FolderListPort {
  std::vector<Entry> FindEntries(const String&) override { return {}; }
};

struct World {
  TSettings settings;
  TKeywordList keywords;
  std::unique_ptr<TShellItemList> index = std::make_unique<TShellItemList>();
  StringList tags;
  TItemList listContent;
  std::unique_ptr<TItemList> fuzzyResults;
  std::unique_ptr<TListObject> currentItem;
  TExcludeList exclude;
  TShellItemList history;
  TItemList fileSystemList;
  TCompletionState state;
  TSourceOrders orders;
  NoLine line;
  NoFolders folders;
  std::unique_ptr<TFuzzyMatcher> matcher;
  std::unique_ptr<TInlineCompletion> completion;

  World() {
    std::mt19937 rng(11);
    for (size_t i = 0; i < kKeywords; ++i) {
      auto w = std::make_unique<TExeWord>();
      w->keywords = MakeName(rng, 3, 14, false);
      keywords.Add(std::move(w));
    }
    for (size_t i = 0; i < kIndexed; ++i) {
      auto item = std::make_unique<TMyShellItem>();
      item->name = MakeName(rng, 6, 30, true);
      String text = item->name;
      index->Add(std::move(text), std::move(item));
    }
    FuzzyData d;
    d.settings = &settings;
    d.keywords = &keywords;
    d.index = &index;
    d.tags = &tags;
    d.listContent = &listContent;
    d.fuzzyResults = &fuzzyResults;
    d.currentItem = &currentItem;
    d.exclude = &exclude;
    matcher = std::make_unique<TFuzzyMatcher>(d, line);
    CompletionData c;
    c.history = &history;
    c.fileSystemList = &fileSystemList;
    c.state = &state;
    c.orders = &orders;
    ParseSourceOrders(settings, orders);
    completion = std::make_unique<TInlineCompletion>(c, *matcher, line, folders);
  }
};

World& TheWorld() {
  static World world;
  return world;
}

// Successive keystrokes of a six-character text, so that no two calls in a
// row see the same query.
const String kTyped[] = {u"notwdx", u"notwdr", u"notwdp", u"notwdq"};

void RunFuzzy(benchmark::State& state, int autoshort, int autofuzz) {
  World& w = TheWorld();
  w.settings.autoshort = autoshort;
  w.settings.autofuzz = autofuzz;
  w.matcher->FuzzyMatch(kTyped[0], kFuzzyForInput, true, false);  // prepares the names once
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(w.matcher->FuzzyMatch(kTyped[k++ % std::size(kTyped)], kFuzzyForInput, true, false));
  }
  state.counters["rows"] = static_cast<double>(w.fuzzyResults->Count());
  state.counters["candidates"] = static_cast<double>(kKeywords + kIndexed);
}

void BM_FuzzyMatchKeystroke(benchmark::State& state) { RunFuzzy(state, 2, 0); }
BENCHMARK(BM_FuzzyMatchKeystroke)->Unit(benchmark::kMillisecond);

void BM_FuzzyMatchKeystrokeWithTrigrams(benchmark::State& state) { RunFuzzy(state, 2, 2); }
BENCHMARK(BM_FuzzyMatchKeystrokeWithTrigrams)->Unit(benchmark::kMillisecond);

// The first call after the lists were built prepares every name.
void BM_FuzzyMatchFirstCall(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<World>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(w->matcher->FuzzyMatch(kTyped[0], kFuzzyForInput, true, false));
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FuzzyMatchFirstCall)->Unit(benchmark::kMillisecond)->Iterations(3);

// One typing step of inline completion with indexed items on, falling
// through to a fuzzy suggestion when no name starts with the text.
void BM_CompletionKeystroke(benchmark::State& state) {
  World& w = TheWorld();
  w.settings.autoshort = 2;
  w.settings.autofuzz = 0;
  w.settings.autoprograms = true;
  const String typed[] = {u"note", u"notwdx"};
  size_t k = 0;
  for (auto _ : state) {
    bool isshell = false;
    const String& t = typed[k++ % std::size(typed)];
    w.state.CompletionIndex = 0;
    benchmark::DoNotOptimize(
        w.completion->SetAutoCompletion(kCompleteTyping, false, t, static_cast<int>(t.size()), true, isshell));
  }
}
BENCHMARK(BM_CompletionKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
