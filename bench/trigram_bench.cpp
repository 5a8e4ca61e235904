// Trigram scoring of a launcher-sized candidate list against a short query:
// the prepared linear method beside the plain pairwise definition.
#include <benchmark/benchmark.h>

#include <random>

#include "BenchWorld.h"
#include "support/TrigrammClass.h"

using namespace qx;

namespace {

constexpr size_t kCandidates = 100000;
const String kQuery = u"notpad";

// File names of 10 to 30 characters, so that repeats and near misses occur
// as in real lists.
std::vector<String> MakeNames() {
  std::mt19937 rng(7);
  std::vector<String> names;
  names.reserve(kCandidates);
  while (names.size() < kCandidates) names.push_back(bench::MakeName(rng, 10, 30, true));
  return names;
}

const std::vector<String>& Names() {
  static const std::vector<String> names = MakeNames();
  return names;
}

// The text padded with two blanks on each side, as its L + 2 windows of
// three characters, in order and with duplicates.
StringList SplitTrigrams(StringView text) {
  const String padded = u"  " + String(text) + u"  ";
  StringList list;
  list.reserve(text.size() + 2);
  for (size_t i = 0; i + 3 <= padded.size(); ++i) list.push_back(padded.substr(i, 3));
  return list;
}

// The measure as defined: prepare, split both into lists of windows, compare
// every window with every other. Allocates per call.
int QuadraticPercent(StringView t1, StringView t2) {
  const String a = PrepareSimilarityText(t1, spoDefault);
  const String b = PrepareSimilarityText(t2, spoDefault);
  if (a.empty() || b.empty()) return 0;
  const StringList la = SplitTrigrams(a), lb = SplitTrigrams(b);
  int64_t count = 0;
  for (const String& x : la)
    for (const String& y : lb)
      if (x == y) ++count;
  return RoundHalfEvenPercent({2 * count, int64_t(a.size() + b.size() + 4)});
}

const TTrigramCandidates& Candidates() {
  static const TTrigramCandidates candidates = [] {
    TTrigramCandidates c;
    for (const String& n : Names()) c.Add(n);
    return c;
  }();
  return candidates;
}

// The whole list scored at once, as on a keystroke: the query is prepared,
// then every candidate gets its percentage.
void BM_TrigramPreparedScan(benchmark::State& state) {
  const TTrigramCandidates& candidates = Candidates();
  std::vector<int> percents;
  for (auto _ : state) {
    const TTrigramProfile query(kQuery);
    candidates.PercentAll(query, percents);
    benchmark::DoNotOptimize(percents.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCandidates));
}
BENCHMARK(BM_TrigramPreparedScan)->Unit(benchmark::kMillisecond);

void BM_TrigramQuadraticScan(benchmark::State& state) {
  const std::vector<String>& names = Names();
  for (auto _ : state) {
    int64_t total = 0;
    for (const String& n : names) total += QuadraticPercent(n, kQuery);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCandidates));
}
BENCHMARK(BM_TrigramQuadraticScan)->Unit(benchmark::kMillisecond);

// Preparing the store, paid once whenever the candidate list changes.
void BM_TrigramPrepareCandidates(benchmark::State& state) {
  for (auto _ : state) {
    TTrigramCandidates candidates;
    for (const String& n : Names()) candidates.Add(n);
    benchmark::DoNotOptimize(candidates.Count());
  }
}
BENCHMARK(BM_TrigramPrepareCandidates)->Unit(benchmark::kMillisecond);

}  // namespace
