// The index benchmarks' build and typing measurements as a Windows console
// program, to be run under Wine: the same code as the launcher's, with the
// system's case mapping and heap. Not part of the test run; see
// bench/wine_typing.sh.
//
//   qxtypingbench.exe [items]        (default 100000)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "../BenchWorld.h"
#include "../IndexPaths.h"
#include "store/Index.h"
#include "support/win/PlatformText.h"

using namespace qx;
using bench::BenchTree;
using bench::World;

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::unique_ptr<TIndexStore> Build(const BenchTree& tree, const TIndexStoreSizes& expected) {
  TIndexStoreBuilder target;
  target.Reserve(expected);
  ScanFolderItems(bench::WholeTreeRequest(tree), target,
                  TScanContext{const_cast<BenchTree&>(tree), TScanSettings{}, nullptr});
  return target.Finish();
}

void ClearLine(World& w) {
  w.line = bench::BenchLine();
  w.matcher->ClearCurrentItem(true);
}

}  // namespace

int main(int argc, char** argv) {
  InstallPlatformText();
  const size_t items = argc > 1 ? static_cast<size_t>(std::strtoull(argv[1], nullptr, 10)) : 100000;
  const BenchTree tree(items);
  auto world = std::make_unique<World>(bench::WorldSize{10000, 0, 1000});
  World& w = *world;
  bench::Shown shown;
  bench::TypeKey(w, u"rep", shown);
  const size_t before = bench::ResidentBytes();

  // Builds: the first of the run, then refreshes sized from the one before.
  bench::Spread builds;
  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<TIndexStore> store = Build(tree, {});
  const double firstBuild = MsSince(start);
  for (int i = 0; i < 3; ++i) {
    const TIndexStoreSizes sizes = store->Sizes();
    store.reset();
    start = std::chrono::steady_clock::now();
    store = Build(tree, sizes);
    builds.Add(MsSince(start), {});
  }
  InstallIndex(w.index, std::move(store), true);
  bench::TypeKey(w, u"rep", shown);
  const size_t after = bench::ResidentBytes();

  // The first keystroke after a refresh replaced the index.
  bench::Spread first;
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<TIndexStore> fresh = Build(tree, w.index->Sizes());
    ClearLine(w);
    bench::TypeKey(w, u"re", shown);
    InstallIndex(w.index, std::move(fresh), true);
    start = std::chrono::steady_clock::now();
    bench::TypeKey(w, u"rep", shown);
    first.Add(MsSince(start), u"rep");
  }

  // Every keystroke of the typing sequence, twice.
  bench::Spread typing;
  for (int round = 0; round < 2; ++round) {
    for (const StringView query : bench::TypedQueries()) {
      ClearLine(w);
      for (size_t n = 1; n <= query.size(); ++n) {
        const String typed(query.substr(0, n));
        start = std::chrono::steady_clock::now();
        bench::TypeKey(w, typed, shown);
        typing.Add(MsSince(start), typed);
      }
    }
  }

  const size_t held = w.index->Count();
  std::printf("items %zu (tree of %zu entries)\n", held, tree.Entries());
  std::printf("resident memory %.1f MB before the index, %.1f MB with it: %.0f bytes an item (identities %.0f)\n",
              before / 1048576.0, after / 1048576.0, (static_cast<double>(after) - before) / held,
              static_cast<double>(tree.IdentityBytes()) / held);
  std::printf("build: first %.0f ms, refresh median %.0f ms\n", firstBuild, builds.Median());
  std::printf("first keystroke after a refresh: median %.2f ms, worst %.2f ms\n", first.Median(), first.worst);
  std::printf("typing, %zu keystrokes: median %.2f ms, worst %.2f ms at '%s'\n", typing.ms.size(), typing.Median(),
              typing.worst, ToUtf8(typing.worstTyped).c_str());
  return 0;
}
