// Keyword look-up by name among 10,000 keywords with three names each, once the
// name index is built (the cost paid on every keystroke).
#include <benchmark/benchmark.h>

#include "store/Lookup.h"

namespace {

qx::TKeywordList& BigList() {
  static qx::TKeywordList list;
  if (list.IsEmpty()) {
    for (int i = 0; i < 10000; ++i) {
      auto w = std::make_unique<qx::TExeWord>();
      const qx::String n = qx::IntToStr(i);
      w->keywords = u"Keyword" + n + u",alias" + n + u",third name " + n;
      w->disabled = i % 7 == 0;
      list.Add(std::move(w));
    }
  }
  return list;
}

void BM_FindKeywordByName(benchmark::State& state) {
  const qx::TKeywordList& list = BigList();
  const qx::String names[] = {u"KEYWORD9876", u"alias5000", u"third name 1234", u"missing"};
  qx::FindKeywordByName(list, names[0], true);  // builds the index
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qx::FindKeywordByName(list, names[i & 3], true));
    ++i;
  }
}
BENCHMARK(BM_FindKeywordByName);

void BM_RebuildNameIndex(benchmark::State& state) {
  qx::TKeywordList& list = BigList();
  for (auto _ : state) {
    list.Changed();
    benchmark::DoNotOptimize(qx::FindKeywordByName(list, u"alias1", true));
  }
}
BENCHMARK(BM_RebuildNameIndex)->Unit(benchmark::kMillisecond);

}  // namespace
