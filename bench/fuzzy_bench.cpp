// Fuzzy matching per keystroke: a six-character typed text against 10,000
// keywords and 100,000 indexed items, with the default scorers and with the
// trigram measure added for both sources; and inline completion of a keystroke.
#include <benchmark/benchmark.h>

#include "BenchWorld.h"

using namespace qx;
using bench::World;

namespace {

constexpr size_t kKeywords = 10000;
constexpr size_t kIndexed = 100000;

World& TheWorld() {
  static World world({kKeywords, kIndexed, 0});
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
    auto w = std::make_unique<World>(bench::WorldSize{kKeywords, kIndexed, 0});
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
