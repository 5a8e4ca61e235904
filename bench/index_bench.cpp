// The file index at scale, with 10,000 keywords and 1,000 history entries:
// the memory a process needs to hold the index, building it from a tree of
// realistic paths (the program's own scan code over listings held in memory),
// the first keystroke after a refresh, and every keystroke of a typing
// sequence (completion, fuzzy ranking, every list section including "Indexed
// items", the rows shown).
//
// Resident memory is read from the process, so run each memory benchmark in
// a process of its own:   qxbench --benchmark_filter='BM_IndexMemory/1000000$'
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "BenchWorld.h"
#include "IndexPaths.h"
#include "store/Index.h"

using namespace qx;
using bench::BenchTree;
using bench::World;

namespace {

const BenchTree& Tree(size_t files) {
  static std::map<size_t, std::unique_ptr<BenchTree>> trees;
  auto& tree = trees[files];
  if (!tree) tree = std::make_unique<BenchTree>(files);
  return *tree;
}

std::unique_ptr<World> MakeWorld() { return std::make_unique<World>(bench::WorldSize{10000, 0, 1000}); }

// One build as the index worker runs it: the file scan of the whole tree into
// a fresh index. A refresh knows the sizes of the index shown (expected); the
// first build of a run does not.
TFreshIndex BuildFromTree(const BenchTree& tree, const TIndexStoreSizes& expected = {}) {
  TFreshIndex fresh;
  TIndexStoreBuilder target;
  target.Reserve(expected);
  const TScanContext context{const_cast<BenchTree&>(tree), TScanSettings{}, nullptr};
  ScanFolderItems(WholeTreeRequest(tree), target, context);
  fresh.list = target.Finish();
  fresh.completed = true;
  return fresh;
}

// The main thread's half: the fresh index replaces the shown one.
void Install(World& w, TFreshIndex fresh) { InstallIndex(w.index, std::move(fresh.list), fresh.completed); }

size_t HeldItems(const World& w) { return w.index ? w.index->Count() : 0; }

void ClearLine(World& w) {
  w.line = bench::BenchLine();
  w.matcher->ClearCurrentItem(true);
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Building the index from the paths: the first build of the run, then
// refreshes, which know the size of the index before.
void BM_IndexBuild(benchmark::State& state) {
  const BenchTree& tree = Tree(static_cast<size_t>(state.range(0)));
  size_t items = 0;
  bench::Spread wall, cpu;
  double firstMs = -1;
  TIndexStoreSizes before;
  for (auto _ : state) {
    const double cpuStart = bench::ThreadMs();
    const auto start = std::chrono::steady_clock::now();
    TFreshIndex fresh = BuildFromTree(tree, before);
    const double took = MsSince(start);
    if (firstMs < 0) {
      firstMs = took;
    } else {
      wall.Add(took, {});
      cpu.Add(bench::ThreadMs() - cpuStart, {});
    }
    state.PauseTiming();
    items = fresh.list ? fresh.list->Count() : 0;
    if (fresh.list) before = fresh.list->Sizes();
    fresh = TFreshIndex{};
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["first_build_ms"] = firstMs;
  state.counters["paths"] = static_cast<double>(tree.Entries());
  state.counters["median_ms"] = wall.Median();
  state.counters["cpu_median_ms"] = cpu.Median();
}
BENCHMARK(BM_IndexBuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(4);

// The store's own share of a build: the scanners' items, made beforehand,
// handed to the store one by one as the scan hands them, and the finished
// store with every name prepared.
struct RecordingSink : ScanSink {
  std::vector<std::pair<String, TScannedItem>> items;
  bool Contains(StringView) const override { return false; }
  bool Add(StringView key, const TScannedItem& item) override {
    items.emplace_back(String(key), item);
    return true;
  }
};

void BM_IndexStoreFromScannedItems(benchmark::State& state) {
  const BenchTree& tree = Tree(static_cast<size_t>(state.range(0)));
  RecordingSink scanned;
  ScanFolderItems(WholeTreeRequest(tree), scanned,
                  TScanContext{const_cast<BenchTree&>(tree), TScanSettings{}, nullptr});
  size_t items = 0;
  bench::Spread cpu;
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = scanned.items;
    state.ResumeTiming();
    const double cpuStart = bench::ThreadMs();
    TIndexStoreBuilder builder;
    for (auto& [key, item] : copy) builder.Add(std::move(key), std::move(item));
    auto store = builder.Finish();
    cpu.Add(bench::ThreadMs() - cpuStart, {});
    state.PauseTiming();
    items = store->Count();
    store.reset();
    copy = {};
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["cpu_median_ms"] = cpu.Median();
}
BENCHMARK(BM_IndexStoreFromScannedItems)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Resident memory of the index: the process before the build (keywords,
// history and the path listings already there) and after the build and the
// first keystroke (which leaves whatever the matcher keeps of the index).
void BM_IndexMemory(benchmark::State& state) {
  const BenchTree& tree = Tree(static_cast<size_t>(state.range(0)));
  auto world = MakeWorld();
  bench::Shown shown;
  bench::TypeKey(*world, u"rep", shown);
  size_t before = 0, built = 0, after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world->index.reset();
    bench::TypeKey(*world, u"rep", shown);
    shown = bench::Shown();
    world->listContent.Clear();
    before = bench::ResidentBytes();
    state.ResumeTiming();
    Install(*world, BuildFromTree(tree));
    state.PauseTiming();
    built = bench::ResidentBytes();
    bench::TypeKey(*world, u"repo", shown);
    after = bench::ResidentBytes();
    state.ResumeTiming();
  }
  const double items = static_cast<double>(HeldItems(*world));
  const double held = static_cast<double>(after) - static_cast<double>(before);
  const double identities = static_cast<double>(tree.IdentityBytes());
  state.counters["items"] = items;
  state.counters["rss_before_MB"] = static_cast<double>(before) / 1e6;
  state.counters["rss_after_MB"] = static_cast<double>(after) / 1e6;
  state.counters["built_bytes_per_item"] = (static_cast<double>(built) - static_cast<double>(before)) / items;
  state.counters["bytes_per_item"] = held / items;
  state.counters["identity_bytes_per_item"] = identities / items;
  state.counters["identity_share"] = identities / held;
  state.counters["beyond_identities_per_item"] = (held - identities) / items;
}
BENCHMARK(BM_IndexMemory)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first keystroke after a refresh replaced the index: the line held "re"
// and the user types "p".
void BM_FirstKeystrokeAfterRefresh(benchmark::State& state) {
  const BenchTree& tree = Tree(static_cast<size_t>(state.range(0)));
  auto world = MakeWorld();
  World& w = *world;
  bench::Shown shown;
  Install(w, BuildFromTree(tree));
  bench::TypeKey(w, u"rep", shown);
  bench::Spread wall, cpu;
  for (auto _ : state) {
    state.PauseTiming();
    TFreshIndex fresh = BuildFromTree(tree);
    ClearLine(w);
    bench::TypeKey(w, u"re", shown);
    Install(w, std::move(fresh));
    state.ResumeTiming();
    const double cpuStart = bench::ThreadMs();
    const auto start = std::chrono::steady_clock::now();
    bench::TypeKey(w, u"rep", shown);
    wall.Add(MsSince(start), u"rep");
    cpu.Add(bench::ThreadMs() - cpuStart, u"rep");
  }
  state.counters["items"] = static_cast<double>(HeldItems(w));
  state.counters["median_ms"] = wall.Median();
  state.counters["worst_ms"] = wall.worst;
  state.counters["cpu_median_ms"] = cpu.Median();
  state.counters["cpu_worst_ms"] = cpu.worst;
}
BENCHMARK(BM_FirstKeystrokeAfterRefresh)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every keystroke of the typing sequence, each query started on an empty line.
void BM_TypingSequence(benchmark::State& state) {
  const BenchTree& tree = Tree(static_cast<size_t>(state.range(0)));
  auto world = MakeWorld();
  World& w = *world;
  bench::Shown shown;
  Install(w, BuildFromTree(tree));
  bench::TypeKey(w, u"rep", shown);  // the first keystroke after the build is measured above
  bench::Spread wall;
  bench::Spread cpu;
  size_t rows = 0;
  for (auto _ : state) {
    for (StringView query : bench::TypedQueries()) {
      ClearLine(w);
      for (size_t n = 1; n <= query.size(); ++n) {
        const String typed(query.substr(0, n));
        const double cpuStart = bench::ThreadMs();
        const auto start = std::chrono::steady_clock::now();
        bench::TypeKey(w, typed, shown);
        wall.Add(MsSince(start), typed);
        cpu.Add(bench::ThreadMs() - cpuStart, typed);
        rows += shown.rows.size();
      }
    }
  }
  const double keys = static_cast<double>(wall.ms.size());
  state.counters["items"] = static_cast<double>(HeldItems(w));
  state.counters["keys"] = keys;
  state.counters["rows_per_key"] = static_cast<double>(rows) / keys;
  state.counters["median_ms"] = wall.Median();
  state.counters["worst_ms"] = wall.worst;
  state.counters["cpu_median_ms"] = cpu.Median();
  state.counters["cpu_worst_ms"] = cpu.worst;
  state.SetLabel("worst at '" + ToUtf8(wall.worstTyped) + "', processor time worst at '" + ToUtf8(cpu.worstTyped) + "'");
}
BENCHMARK(BM_TypingSequence)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
