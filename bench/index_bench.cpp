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
#include <cstdlib>
#include <map>

#include "BenchWorld.h"
#include "IndexPaths.h"
#include "store/Index.h"

using namespace qx;
using bench::BenchTree;
using bench::World;

namespace {

// The lists: the generated tree (0) and real paths (1), read at bench time
// from a real tree on this machine, QX_BENCH_REAL_TREE or /usr.
enum List { kGenerated = 0, kReal = 1 };

const BenchTree& Tree(size_t files, int64_t list = kGenerated) {
  static std::map<std::pair<size_t, int64_t>, std::unique_ptr<BenchTree>> trees;
  auto& tree = trees[{files, list}];
  if (!tree) {
    if (list == kReal) {
      const char* folder = std::getenv("QX_BENCH_REAL_TREE");
      tree = std::make_unique<BenchTree>(std::string(folder && *folder ? folder : "/usr"), files);
    } else {
      tree = std::make_unique<BenchTree>(files);
    }
  }
  return *tree;
}

const BenchTree& Tree(const benchmark::State& state) {
  return Tree(static_cast<size_t>(state.range(0)), state.range(1));
}

// Both lists at 100,000 and 1,000,000 items.
void BothLists(benchmark::internal::Benchmark* b) {
  b->ArgNames({"items", "real"});
  for (const int64_t list : {kGenerated, kReal})
    for (const int64_t items : {100000, 1000000}) b->Args({items, list});
}

std::unique_ptr<World> MakeWorld() { return std::make_unique<World>(bench::WorldSize{10000, 0, 1000}); }

// One build as the index worker runs it: the file scan of the whole tree into
// a fresh index. A refresh knows the sizes of the index shown (expected); the
// first build of a run does not.
// shown: the chunks of the index shown, which a refresh takes over where it
// builds them again unchanged.
TFreshIndex BuildFromTree(const BenchTree& tree, const TIndexStoreSizes& expected = {}, TIndexShares shown = {}) {
  TFreshIndex fresh;
  TIndexStoreBuilder target(std::move(shown));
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
// refreshes, which know the size of the index before, into fresh memory
// (every folder changed); and beside each, a refresh that takes over the
// unchanged chunks of the index before (nothing changed).
void BM_IndexBuild(benchmark::State& state) {
  const BenchTree& tree = Tree(state);
  size_t items = 0;
  bench::Spread wall, cpu, sharedWall, sharedCpu, listing;
  double firstMs = -1;
  TIndexStoreSizes before;
  BenchTree& port = const_cast<BenchTree&>(tree);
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
    if (fresh.list) {
      before = fresh.list->Sizes();
      // A refresh of the same tree while this index is shown: every chunk
      // built again unchanged is taken over.
      // Its listings are timed, which the builds above are not.
      port.TimeListings(true);
      port.TakeListingMs();
      const double sharedCpuStart = bench::ThreadMs();
      const auto sharedStart = std::chrono::steady_clock::now();
      TFreshIndex again = BuildFromTree(tree, before, fresh.list->Shares());
      sharedWall.Add(MsSince(sharedStart), {});
      sharedCpu.Add(bench::ThreadMs() - sharedCpuStart, {});
      listing.Add(port.TakeListingMs(), {});
      port.TimeListings(false);
    }
    fresh = TFreshIndex{};
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["shared_refresh_median_ms"] = sharedWall.Median();
  state.counters["shared_refresh_cpu_median_ms"] = sharedCpu.Median();
  state.counters["first_build_ms"] = firstMs;
  state.counters["paths"] = static_cast<double>(tree.Entries());
  state.counters["median_ms"] = wall.Median();
  state.counters["cpu_median_ms"] = cpu.Median();
  // Of a build's time, the stand-in's handing over of the listings (the
  // system's port in the program), timed in the refreshes.
  state.counters["listing_median_ms"] = listing.Median();
}
BENCHMARK(BM_IndexBuild)->Apply(BothLists)->Unit(benchmark::kMillisecond)->Iterations(4);

// The store's own share of a build: the scanners' items, made beforehand,
// handed to the store one by one as the scan hands them, and the finished
// store with every name prepared.
struct RecordingSink : ScanSink {
  // An item as the scan gave it, its texts held here: the listing they are
  // in is reused.
  struct Kept {
    String key, name, path, root, title;
    std::string ps;
    int32_t largeIcon, smallIcon;
    uint64_t listing;
    TScannedItem View() const {
      TScannedItem item;
      item.name = name;
      item.path = path;
      item.root = root;
      item.title = title;
      item.ps = ps;
      item.largeIcon = largeIcon;
      item.smallIcon = smallIcon;
      item.listing = listing;
      return item;
    }
  };
  std::vector<Kept> items;
  bool Add(const TScanKey& key, const TScannedItem& item) override {
    items.push_back(Kept{key.Text(), String(item.name), item.Path(), String(item.root), String(item.title),
                         item.IdentityText(), item.largeIcon, item.smallIcon, item.listing});
    return true;
  }
};

void BM_IndexStoreFromScannedItems(benchmark::State& state) {
  const BenchTree& tree = Tree(state);
  RecordingSink scanned;
  ScanFolderItems(WholeTreeRequest(tree), scanned,
                  TScanContext{const_cast<BenchTree&>(tree), TScanSettings{}, nullptr});
  size_t items = 0;
  bench::Spread cpu;
  for (auto _ : state) {
    const double cpuStart = bench::ThreadMs();
    TIndexStoreBuilder builder;
    for (const RecordingSink::Kept& kept : scanned.items) builder.Add(TScanKey(kept.key), kept.View());
    auto store = builder.Finish();
    cpu.Add(bench::ThreadMs() - cpuStart, {});
    state.PauseTiming();
    items = store->Count();
    store.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["cpu_median_ms"] = cpu.Median();
}
BENCHMARK(BM_IndexStoreFromScannedItems)->Apply(BothLists)->Unit(benchmark::kMillisecond)->Iterations(3);

// Resident memory of the index as the process holds it (nothing trimmed):
// the process before the build (keywords, history and the path listings
// already there); after the first build of the run and the first keystroke
// (which leaves whatever the matcher keeps of the index); and over a refresh,
// which builds a fresh index while the shown one stays alive, puts it in its
// place and frees the old one: its peak, and the steady figure after it.
void BM_IndexMemory(benchmark::State& state) {
  const BenchTree& tree = Tree(state);
  auto world = MakeWorld();
  World& w = *world;
  bench::Shown shown;
  bench::TypeKey(w, u"rep", shown);
  size_t before = 0, first = 0, steady = 0, peak = 0, shared = 0, chunks = 0;
  bench::MemoryParts partsBefore, partsSteady;
  for (auto _ : state) {
    state.PauseTiming();
    w.index.reset();
    WaitForReleasedIndexes();
    ClearLine(w);
    bench::TypeKey(w, u"rep", shown);
    shown = bench::Shown();
    w.listContent.Clear();
    bench::TrimBenchGarbage();
    before = bench::ResidentBytes();
    partsBefore = bench::ReadMemoryParts();
    state.ResumeTiming();
    Install(w, BuildFromTree(tree));
    state.PauseTiming();
    bench::TypeKey(w, u"repo", shown);
    first = bench::ResidentBytes();
    bench::ResetPeakResident();
    state.ResumeTiming();
    {
      TFreshIndex fresh = BuildFromTree(tree, w.index->Sizes(), w.index->Shares());
      for (size_t c = 0; c < fresh.list->Chunks(); ++c)
        for (size_t d = 0; d < w.index->Chunks(); ++d) shared += &fresh.list->Chunk(c) == &w.index->Chunk(d);
      chunks = fresh.list->Chunks();
      Install(w, std::move(fresh));
    }
    WaitForReleasedIndexes();
    state.PauseTiming();
    ClearLine(w);
    bench::TypeKey(w, u"repo", shown);
    peak = bench::PeakResidentBytes();
    steady = bench::ResidentBytes();
    partsSteady = bench::ReadMemoryParts();
    state.ResumeTiming();
  }
  const double items = static_cast<double>(HeldItems(w));
  const auto perItem = [&](size_t bytes) { return (static_cast<double>(bytes) - static_cast<double>(before)) / items; };
  const double identities = static_cast<double>(tree.IdentityBytes());
  state.counters["items"] = items;
  state.counters["rss_before_MB"] = static_cast<double>(before) / 1e6;
  state.counters["rss_steady_MB"] = static_cast<double>(steady) / 1e6;
  state.counters["first_bytes_per_item"] = perItem(first);
  state.counters["bytes_per_item"] = perItem(steady);
  state.counters["peak_bytes_per_item"] = perItem(peak);
  state.counters["peak_ratio"] = perItem(peak) / perItem(steady);
  state.counters["identity_text_bytes_per_item"] = identities / items;
  // The refresh's chunks, and those it took over from the index shown.
  state.counters["chunks"] = static_cast<double>(chunks);
  state.counters["chunks_shared"] = static_cast<double>(shared);
  // The store's own blocks, by block: what the resident figure is made of.
  double held = 0;
  for (const auto& [block, bytes] : w.index->Footprint()) {
    state.counters[std::string("store_") + block] = static_cast<double>(bytes) / items;
    held += static_cast<double>(bytes);
  }
  state.counters["store_all"] = held / items;
  // Outside the store's blocks: what the heap grew by, in use and kept free,
  // over the index's life (the store's small blocks are in the heap too).
  const auto grown = [&](size_t after, size_t was) { return (static_cast<double>(after) - static_cast<double>(was)) / items; };
  state.counters["heap_used_per_item"] = grown(partsSteady.heapUsed, partsBefore.heapUsed);
  state.counters["heap_free_kept_per_item"] = grown(partsSteady.heapFree, partsBefore.heapFree);
  state.counters["heap_resident_per_item"] = grown(partsSteady.heapResident, partsBefore.heapResident);
  state.counters["anon_resident_per_item"] = grown(partsSteady.anonResident, partsBefore.anonResident);
}
BENCHMARK(BM_IndexMemory)->Apply(BothLists)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first keystroke after a refresh replaced the index: the line held "re"
// and the user types "p". The fresh index is built (sized from the shown one
// and taking over its unchanged chunks, as the worker builds it) while the
// shown one stays alive; putting it in its place, the old one's freeing
// included, is counted with the keystroke.
void BM_FirstKeystrokeAfterRefresh(benchmark::State& state) {
  const BenchTree& tree = Tree(state);
  auto world = MakeWorld();
  World& w = *world;
  bench::Shown shown;
  Install(w, BuildFromTree(tree));
  bench::TypeKey(w, u"rep", shown);
  bench::Spread wall, cpu;
  for (auto _ : state) {
    state.PauseTiming();
    TFreshIndex fresh = BuildFromTree(tree, w.index->Sizes(), w.index->Shares());
    ClearLine(w);
    bench::TypeKey(w, u"re", shown);
    WaitForReleasedIndexes();
    state.ResumeTiming();
    const double cpuStart = bench::ThreadMs();
    const auto start = std::chrono::steady_clock::now();
    Install(w, std::move(fresh));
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
BENCHMARK(BM_FirstKeystrokeAfterRefresh)->Apply(BothLists)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every keystroke of the typing sequence, each query started on an empty line.
// folders 1: the index was built from configured folders, and the list runs
// "Indexed items" as the default settings then do; 0: without configured
// folders, where the section searches the whole index on every keystroke.
void BM_TypingSequence(benchmark::State& state) {
  const BenchTree& tree = Tree(state);
  auto world = MakeWorld();
  World& w = *world;
  if (state.range(2)) w.scanItems = std::make_unique<TScanItemList>(1, TMyScanItem{});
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
BENCHMARK(BM_TypingSequence)
    ->ArgNames({"items", "real", "folders"})
    ->ArgsProduct({{100000, 1000000}, {kGenerated, kReal}, {0, 1}})
    ->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
