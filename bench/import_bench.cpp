// Importing a large keyword exchange file into a list that already holds
// keywords: reading the file, the importer page's import (every keyword checked
// for a conflict before it is added) and the unattended import from a source.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "settings/KeywordExchange.h"
#include "store/Workers.h"

namespace {

namespace fs = std::filesystem;
using namespace qx;

constexpr int kExisting = 2000;

std::unique_ptr<TExeWord> MakeWord(const String& prefix, int i) {
  auto w = std::make_unique<TExeWord>();
  const String n = IntToStr(i);
  w->keywords = prefix + n + u",alias" + prefix + n;
  w->command = u"C:\\Program Files\\Tool" + n + u"\\tool.exe $P$";
  if (i % 4 == 0) w->comment = u"comment for keyword " + n;
  if (i % 5 == 0) w->group = u"tag" + IntToStr(i % 17);
  return w;
}

void FillExisting(TKeywordList& list) {
  for (int i = 0; i < kExisting; ++i) list.Add(MakeWord(u"old", i));
}

// One exchange file per size, written once.
String ExchangeFile(int count) {
  const fs::path dir = fs::temp_directory_path() / "qxbench-import";
  fs::create_directories(dir);
  const String file = FromUtf8((dir / ("keywords-" + std::to_string(count) + ".qkw")).string());
  if (!fs::exists(fs::path(ToUtf8(file)))) {
    TKeywordList words;
    for (int i = 0; i < count; ++i) words.Add(MakeWord(u"imported", i));
    std::vector<const TExeWord*> all;
    for (const auto& w : words) all.push_back(w.get());
    if (!ExportKeywordFile(file, u"bench", all, {})) return {};
  }
  return file;
}

struct SilentImporter : ImporterPort {
  String AskExportFileName() override { return {}; }
  TImportAnswer AskReplace(const String&) override { return TImportAnswer::YesToAll; }
  void AddHotkey(TExeWord&) override {}
  void RemoveHotkey(TExeWord&) override {}
};

void BM_ReadKeywordFile(benchmark::State& state) {
  const String file = ExchangeFile(static_cast<int>(state.range(0)));
  if (file.empty()) return state.SkipWithError("could not write the exchange file");
  for (auto _ : state) {
    TExchangeFile read;
    ReadKeywordFile(file, read);
    if (read.words.Count() != state.range(0)) state.SkipWithError("file read short");
  }
}
BENCHMARK(BM_ReadKeywordFile)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// File to list through the importer page, all rows checked.
void BM_ImporterPageImport(benchmark::State& state) {
  const String file = ExchangeFile(static_cast<int>(state.range(0)));
  if (file.empty()) return state.SkipWithError("could not write the exchange file");
  for (auto _ : state) {
    state.PauseTiming();
    TKeywordList list;
    FillExisting(list);
    list.FindByName(u"old1", false);  // the index as the running program holds it
    TExchangeFile read;
    ReadKeywordFile(file, read);
    state.ResumeTiming();
    TImporterPage page;
    page.StartImport(read, list);
    SilentImporter port;
    page.Ok(list, port);
    if (list.Count() != kExisting + state.range(0)) state.SkipWithError("import short");
  }
}
BENCHMARK(BM_ImporterPageImport)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The unattended merge of an already read source.
void BM_MergeImport(benchmark::State& state) {
  const String file = ExchangeFile(static_cast<int>(state.range(0)));
  if (file.empty()) return state.SkipWithError("could not write the exchange file");
  for (auto _ : state) {
    state.PauseTiming();
    TKeywordList list;
    FillExisting(list);
    list.FindByName(u"old1", false);
    TImportBatch batch;
    TExchangeFile read;
    ReadKeywordFile(file, read);
    while (!read.words.IsEmpty()) batch.words.Add(read.words.Extract(read.words.Count() - 1));
    batch.read = true;
    StringList tags;
    state.ResumeTiming();
    benchmark::DoNotOptimize(MergeImport(batch, list, tags, nullptr, {}));
    if (list.Count() != kExisting + state.range(0)) state.SkipWithError("import short");
  }
}
BENCHMARK(BM_MergeImport)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
