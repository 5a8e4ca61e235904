// Reading and writing a large settings file: keywords, history and settings,
// the work done at every start and after every launch.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "store/SettingsFile.h"
#include "support/TextFile.h"

namespace {

namespace fs = std::filesystem;
using namespace qx;

struct Store {
  TKeywordList keywords;
  TShellItemList history, pinned;
  TSettings setup;
};

// Every value follows from the index, so each run writes the same data. Keyword 20, for example,
// gets a comment and the group "tag3" (20 % 17) but no path, while keyword 0 meets every
// condition.
void Fill(Store& s, int keywordCount, int historyCount) {
  for (int i = 0; i < keywordCount; ++i) {
    auto w = std::make_unique<TExeWord>();
    const String n = IntToStr(i);
    w->keywords = u"keyword" + n + u",kw" + n + u",alias" + n;
    w->command = u"C:\\Program Files\\Tool" + n + u"\\tool.exe $P$";
    if (i % 3 == 0) w->path = u"C:\\Work\\" + n;
    if (i % 4 == 0) w->comment = u"comment for keyword " + n;
    if (i % 5 == 0) w->group = u"tag" + IntToStr(i % 17);
    if (i % 7 == 0) w->addtohistory = false;
    s.keywords.Add(std::move(w));
  }
  for (int i = 0; i < historyCount; ++i) {
    // Of 1000 entries, 250 are file items and 750 plain text. Entry 9 spans two lines; entry 36,
    // also divisible by 9, lands here instead.
    if (i % 4 == 0) {
      auto item = std::make_unique<TMyShellItem>();
      item->name = u"file" + IntToStr(i) + u".txt";
      item->root = u"C:\\Docs";
      item->path = u"C:\\Docs\\" + item->name;
      // Copied first, because the call below gives up the item and its name might no longer be
      // readable through it.
      String name = item->name;
      s.history.Add(std::move(name), std::move(item));
    } else {
      s.history.Add(u"history entry " + IntToStr(i) + (i % 9 == 0 ? u"\r\nsecond line" : u""));
    }
  }
  s.setup.maxhistory = historyCount;
}

void BM_ReadWriteSettings(benchmark::State& state) {
  const int keywords = static_cast<int>(state.range(0));
  // The keyword count in the name keeps the 10000 and 20000 runs in separate folders.
  const fs::path dir = fs::temp_directory_path() / ("qxbench-settings-" + std::to_string(keywords));
  fs::create_directories(dir);
  const String folder = FromUtf8(dir.string()) + u"/";

  Store source;
  Fill(source, keywords, 1000);
  const TSettingsTarget out{folder, folder, source.keywords, source.history, source.pinned, source.setup};
  const TSettingsReadUi ui;
  for (auto _ : state) {
    if (!WriteSettingsTo(out, false).ok()) state.SkipWithError("save failed");
    // A fresh store per pass, so the counts checked below come from this read alone; its
    // construction and destruction are timed too.
    Store back;
    const TSettingsTarget in{folder, folder, back.keywords, back.history, back.pinned, back.setup};
    ReadSettingsFrom(in, false, ui);
    if (back.keywords.Count() != keywords || back.history.Count() != 1000) state.SkipWithError("read back wrong");
    benchmark::DoNotOptimize(back.keywords.Count());
  }
  // Only keywords count as items; the 1000 history entries add time but not throughput.
  state.SetItemsProcessed(state.iterations() * keywords);
  fs::remove_all(dir);
}
BENCHMARK(BM_ReadWriteSettings)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
