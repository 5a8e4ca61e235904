// Keystroke to list content with default settings: completion and the fuzzy
// match it runs, the list build and the window's numbered copy of the rows, per
// typed character of twenty queries; the median and the worst keystroke count.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "BenchWorld.h"
#include "IndexPaths.h"
#include "store/Index.h"

using namespace qx;
using bench::World;

namespace {

// Keyword-like names, file names, several words, a path, and text that no
// name holds (the whole index is scanned for it).
const StringView kQueries[] = {
    u"notepad",         u"calc",          u"explorer",       u"mailtool",   u"config",
    u"paint.exe",       u"setup.lnk",     u"windowtool.pdf", u"notes.txt",  u"wordpad.docx",
    u"paint tool",      u"win mail set",  u"note pad",       u"word doc",   u"config tool exe",
    u"c:\\tools\\note", u"zqxjv",         u"hjkl",           u"xyzzy plugh", u"qwerty",
};

// Starts every query on an empty line, as after Esc.
void ClearLine(World& w) {
  w.line = bench::BenchLine();
  w.matcher->ClearCurrentItem(true);
}

// The index built from real paths (read from a real tree on this machine at
// bench time, QX_BENCH_REAL_TREE or /usr) instead of generated names.
std::unique_ptr<TIndexStore> RealIndex(size_t items) {
  const char* folder = std::getenv("QX_BENCH_REAL_TREE");
  bench::BenchTree tree(std::string(folder && *folder ? folder : "/usr"), items);
  TIndexStoreBuilder builder;
  ScanFolderItems(bench::WholeTreeRequest(tree), builder, TScanContext{tree, TScanSettings{}, nullptr});
  return builder.Finish();
}

void RunKeystrokes(benchmark::State& state, size_t indexed, bool realNames = false) {
  static std::unique_ptr<World> world;
  static bool worldRealNames = false;
  if (!world || world->size.indexed != indexed || worldRealNames != realNames) {
    world.reset();
    world = std::make_unique<World>(bench::WorldSize{10000, realNames ? 0 : indexed, 1000});
    if (realNames) {
      world->index = RealIndex(indexed);
      world->size.indexed = indexed;
    }
    worldRealNames = realNames;
  }
  World& w = *world;
  bench::Shown shown;
  // The first keystroke after an index build prepares every name; that is
  // measured by the fuzzy benchmarks, not here.
  bench::TypeKey(w, u"note", shown);

  bench::Spread wall;
  bench::Spread cpu;
  size_t rows = 0;
  for (auto _ : state) {
    for (StringView query : kQueries) {
      ClearLine(w);
      for (size_t n = 1; n <= query.size(); ++n) {
        const String typed(query.substr(0, n));
        const double cpuStart = bench::ThreadMs();
        const auto wallStart = std::chrono::steady_clock::now();
        bench::TypeKey(w, typed, shown);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - wallStart;
        cpu.Add(bench::ThreadMs() - cpuStart, typed);
        wall.Add(took.count(), typed);
        rows += shown.rows.size();
      }
    }
  }
  const double keys = static_cast<double>(wall.ms.size());
  state.counters["keys"] = keys;
  state.counters["rows_per_key"] = static_cast<double>(rows) / keys;
  state.counters["median_ms"] = wall.Median();
  state.counters["worst_ms"] = wall.worst;
  state.counters["cpu_median_ms"] = cpu.Median();
  state.counters["cpu_worst_ms"] = cpu.worst;
  state.SetLabel("worst at '" + ToUtf8(wall.worstTyped) + "', processor time worst at '" + ToUtf8(cpu.worstTyped) + "'");
}

void BM_KeystrokeToList_100k(benchmark::State& state) { RunKeystrokes(state, 100000); }
BENCHMARK(BM_KeystrokeToList_100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KeystrokeToList_1M(benchmark::State& state) { RunKeystrokes(state, 1000000); }
BENCHMARK(BM_KeystrokeToList_1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_KeystrokeToList_1M_RealNames(benchmark::State& state) { RunKeystrokes(state, 1000000, true); }
BENCHMARK(BM_KeystrokeToList_1M_RealNames)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
