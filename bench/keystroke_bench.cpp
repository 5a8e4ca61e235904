// Keystroke to list content with default settings: completion and the fuzzy
// match it runs, the list build and the window's numbered copy of the rows, per
// typed character of twenty queries; the median and the worst keystroke count.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>

#include "BenchWorld.h"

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

// The window's copy of the rows: text, a copy of the object for the kinds the
// list keeps, and the shortcut number of the first nine rows that are not
// headers.
struct ShownRow {
  String text;
  std::unique_ptr<TListObject> obj;
  String number;
};

std::unique_ptr<TListObject> CopyShownObject(const TListObject* obj) {
  if (const auto* shell = dynamic_cast<const TMyShellItem*>(obj)) return shell->Clone();
  if (const auto* window = dynamic_cast<const TMyWindowItem*>(obj)) return window->Clone();
  if (const auto* clip = dynamic_cast<const TMyClipItem*>(obj)) return clip->Clone();
  if (const auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(obj)) return fuzzy->Clone();
  return nullptr;
}

struct Shown {
  std::vector<ShownRow> rows;
  String joined;  // decides whether the window refills at all

  void Refill(const TItemList& content) {
    String text;
    for (const auto& row : content) {
      text += row.text;
      text += u"\r\n";
    }
    if (text == joined && !rows.empty()) return;
    joined = std::move(text);
    rows.clear();
    int numbered = 0;
    for (const auto& row : content) {
      ShownRow shown{row.text, CopyShownObject(row.obj.get()), {}};
      if (!IsHeaderRow(row.text) && numbered < 9) shown.number = IntToStr(++numbered);
      rows.push_back(std::move(shown));
    }
  }
};

// One typed character: the character handler's completion call (which runs
// the fuzzy match), then the key-up's list refresh, then the window's copy.
void TypeKey(World& w, const String& typed, Shown& shown) {
  const int caret = static_cast<int>(typed.size());
  w.line.text = typed;
  w.line.selStart = caret;
  w.line.selLength = 0;
  w.state.CompletionIndex = 0;
  w.state.ShortestMatchIndex = 0;
  bool isshell = false;
  if (w.completion->SetAutoCompletion(kCompleteTyping, false, typed, caret, true, isshell)) {
    w.state.CompletionIndex = w.state.ShortestMatchIndex;
    if (!isshell) w.matcher->ClearCurrentItem(true);
  }
  w.state.FolderListStale = true;  // the text changed

  TListInput input;
  input.text = w.line.text;
  input.selStart = w.line.selStart;
  input.selLength = w.line.selLength;
  BuildListContent(w.listContent, w.listState, input, TListRequest{}, w.ListData(), *w.listPort);
  shown.Refill(w.listContent);
}

// Processor time of this thread: on a shared machine the wall clock also
// counts the time other processes held the core.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Spread {
  std::vector<double> ms;
  double worst = -1;
  String worstTyped;

  void Add(double took, const String& typed) {
    ms.push_back(took);
    if (took > worst) {
      worst = took;
      worstTyped = typed;
    }
  }
  double Median() {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
  }
};

// Starts every query on an empty line, as after Esc.
void ClearLine(World& w) {
  w.line = bench::BenchLine();
  w.matcher->ClearCurrentItem(true);
}

void RunKeystrokes(benchmark::State& state, size_t indexed) {
  static std::unique_ptr<World> world;
  if (!world || world->size.indexed != indexed) {
    world.reset();
    world = std::make_unique<World>(bench::WorldSize{10000, indexed, 1000});
  }
  World& w = *world;
  Shown shown;
  // The first keystroke after an index build prepares every name; that is
  // measured by the fuzzy benchmarks, not here.
  TypeKey(w, u"note", shown);

  Spread wall;
  Spread cpu;
  size_t rows = 0;
  for (auto _ : state) {
    for (StringView query : kQueries) {
      ClearLine(w);
      for (size_t n = 1; n <= query.size(); ++n) {
        const String typed(query.substr(0, n));
        const double cpuStart = ThreadMs();
        const auto wallStart = std::chrono::steady_clock::now();
        TypeKey(w, typed, shown);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - wallStart;
        cpu.Add(ThreadMs() - cpuStart, typed);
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

}  // namespace
