#include "store/Workers.h"

#include "store/Lookup.h"
#include "store/SettingsFile.h"
#include "support/MyIniFiles.h"
#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {

const TWorkerSpec& WorkerSpec(TWorkerKind kind) {
  static const TWorkerSpec specs[] = {
      {TWorkerKind::IconCacher, u"TIconCacherThread", true, true},
      {TWorkerKind::IndexCacher, u"TIndexCacherThread", true, true},
      {TWorkerKind::InternetImport, u"TInternetImportThread", false, false},
      {TWorkerKind::ClipSaver, u"TClipSaverThread", true, false},
  };
  return specs[static_cast<size_t>(kind)];
}

// --- Icon cache warming ---------------------------------------------------------------

std::vector<TIconWarmRequest> IconWarmList(const TShellItemList& history, const TKeywordList& keywords,
                                           const TSettings& settings) {
  std::vector<TIconWarmRequest> list;
  for (const auto& row : history) {
    if (row.obj) continue;
    list.push_back({row.text, true, settings.listnetworkicons, settings.skintype});
  }
  for (const auto& word : keywords) {
    if (word->disabled) continue;
    list.push_back({word->DefaultKeyword(), false, settings.listnetworkicons, settings.skintype});
  }
  return list;
}

void WarmIconCache(const std::vector<TIconWarmRequest>& requests, IconWarmPort& port) {
  for (const auto& request : requests) {
    if (ShutdownStopRequested.load()) return;
    port.WarmIcon(request);
  }
}

bool IconCacheWanted(const TSettings& settings) {
  return !settings.nolisticoncache && (settings.listicons || settings.listtitles);
}

// --- Keyword import --------------------------------------------------------------------

bool IsAllowedImportUrl(StringView url) { return StartsText(u"https://", Trim(url)); }

void ReadImportSource(const String& importurl, const String& dataFolder, ImportSourcePort* net,
                      TImportBatch& batch) {
  batch.words.Clear();
  batch.read = false;
  const String file = dataFolder + kImportFileName;
  if (FileExists(file)) DeleteFileAt(file);

  if (IsLocalPathLike(importurl)) {
    if (FileExists(importurl)) CopyFileTo(importurl, file);
  } else if (!importurl.empty() && net && net->IsInternetConnected()) {
    const String url = net->EnrichLazyUrl(importurl);
    // A failed download leaves no file; the result then tells of the failure.
    if (IsAllowedImportUrl(url)) net->DownloadToFile(url, file);
  }

  if (importurl.empty() || !FileExists(file)) return;
  if (!ShutdownStopRequested.load()) {
    TMemIniFile ini(file);
    if (ini.LoadOk()) {
      ReadWords(ini, batch.words, true);
      batch.read = true;
    }
  }
  DeleteFileAt(file);
}

namespace {

// A start-up entry runs the keyword when the launcher's look-up finds it by
// the entry's first word.
bool RunsAtStart(const TExeWord& word, const StringList& startupEntries) {
  TKeywordList probe;
  auto copy = std::make_unique<TExeWord>();
  copy->Clone(word);
  probe.Add(std::move(copy));
  for (const String& entry : startupEntries)
    if (probe.FindByName(FirstWord(Trim(entry)), false)) return true;
  return false;
}

bool SameHotkey(const TExeWord& a, const TExeWord& b) {
  if (a.key == -1 && b.key == -1) return true;  // neither has one
  return a.key == b.key && a.keymod == b.keymod;
}

// Another keyword (also a disabled one) already owns this key combination.
bool HotkeyHeldByOther(const TKeywordList& keywords, const TExeWord& word, const TExeWord* self) {
  for (const auto& w : keywords) {
    if (w.get() == self || w->key == -1) continue;
    if (w->key == word.key && w->keymod == word.keymod) return true;
  }
  return false;
}

// The same program with the same parameters in the same folder.
bool SameLaunch(const TExeWord& a, const TExeWord& b) {
  return a.command == b.command && a.parameters == b.parameters && a.path == b.path;
}

const char16_t* RefusalText(TImportRefusal r) {
  switch (r) {
    case TImportRefusal::Elevation: return u"would start elevated";
    case TImportRefusal::ElevatedCommand: return u"would change what runs elevated";
    case TImportRefusal::HotkeyTaken: return u"its hotkey belongs to another keyword";
    case TImportRefusal::Permission: return u"would gain page permissions";
    case TImportRefusal::Hotkey: return u"would change the hotkey";
    case TImportRefusal::Startup: return u"runs at start";
    case TImportRefusal::None: break;
  }
  return u"";
}

}  // namespace

TImportRefusal UnattendedImportRefusal(const TExeWord& imported, const TExeWord* existing,
                                       const StringList& startupEntries, const TKeywordList* keywords) {
  if (RunsAtStart(imported, startupEntries) || (existing && RunsAtStart(*existing, startupEntries)))
    return TImportRefusal::Startup;
  if (!existing) {
    // A new keyword brings no elevation and no hotkey that another keyword holds.
    if (imported.runas) return TImportRefusal::Elevation;
    if (imported.key != -1 && keywords && HotkeyHeldByOther(*keywords, imported, nullptr))
      return TImportRefusal::HotkeyTaken;
    return TImportRefusal::None;
  }
  if (imported.runas && !existing->runas) return TImportRefusal::Elevation;
  // What an elevated keyword runs is the user's choice: the source may not swap it.
  if (existing->runas && !SameLaunch(imported, *existing)) return TImportRefusal::ElevatedCommand;
  if (imported.permissionlevel > existing->permissionlevel) return TImportRefusal::Permission;
  if (!SameHotkey(imported, *existing)) return TImportRefusal::Hotkey;
  return TImportRefusal::None;
}

TMergeResult MergeImport(TImportBatch& batch, TKeywordList& keywords, StringList& tags, HotkeyPort* hotkeys,
                         const String& startup) {
  TMergeResult result;
  if (!batch.read) {
    result.text = kImportFailedText;
    return result;
  }
  const StringList entries = StartupEntries(startup);
  const int count = batch.words.Count();
  // The records move over whole; taken from the back, used in file order.
  std::vector<std::unique_ptr<TExeWord>> words(static_cast<size_t>(count));
  for (int i = count; i-- > 0;) words[static_cast<size_t>(i)] = batch.words.Extract(i);
  String reasons;
  for (auto& imported : words) {
    if (ShutdownStopRequested.load()) break;
    TExeWord* existing = MultiKeywordeExistCheck(keywords, imported->keywords);
    const TImportRefusal refusal = UnattendedImportRefusal(*imported, existing, entries, &keywords);
    if (refusal != TImportRefusal::None) {
      result.skipped.push_back(imported->keywords);
      reasons += u"\r\n" + imported->keywords + u" (" + RefusalText(refusal) + u")";
      continue;
    }
    if (existing) {
      if (hotkeys) hotkeys->RemoveHotkey(*existing);
      keywords.Assign(*existing, *imported);
      if (hotkeys) hotkeys->AddHotkey(*existing);
    } else {
      TExeWord* added = keywords.Add(std::move(imported));
      if (hotkeys) hotkeys->AddHotkey(*added);
    }
  }
  RebuildTagList(keywords, tags);
  const int skipped = static_cast<int>(result.skipped.size());
  if (skipped == 0) {
    result.text = u"Imported " + IntToStr(count) + u" keywords.";
  } else {
    result.text = u"Imported " + IntToStr(count - skipped) + u" of " + IntToStr(count) +
                  u" keywords. These were left unchanged, because an import from the keyword source may not "
                  u"change them without you:" + reasons;
  }
  return result;
}

// --- The workers -----------------------------------------------------------------------

TWorkers::TWorkers(WorkerHostPort& host, TWorkerEnv env) : host_(host), env_(std::move(env)) {}

bool TWorkers::Launch(TWorkerKind kind, std::function<void()> body, std::function<void(bool)> finish) {
  running_[Slot(kind)] = true;
  // The worker owns body; it reads this only for host_, and finish (with
  // whatever it captured) goes back whole to run on the main thread.
  auto task = [this, kind, body = std::move(body), finish = std::move(finish)]() mutable {
    bool ok = true;
    try {
      body();
    } catch (...) {
      ok = false;  // the worker ends; its end handler still runs
    }
    host_.PostToMainThread([this, kind, ok, finish = std::move(finish)] {
      if (finish) finish(ok);
      running_[Slot(kind)] = false;
      if (kind == TWorkerKind::ClipSaver && clipSaveAgain_) {
        clipSaveAgain_ = false;
        if (!ShutdownStopRequested.load()) StartClipSaver();
      }
    });
  };
  if (!host_.StartThread(WorkerSpec(kind), std::move(task))) {
    running_[Slot(kind)] = false;
    return false;
  }
  return true;
}

bool TWorkers::StartIconCacher() {
  if (SafeMode || Running(TWorkerKind::IconCacher) || !env_.icons) return false;
  const double now = host_.Now();
  if (LastIconCacherStart != 0 && (now - LastIconCacherStart) * 86400.0 < 3600.0) return false;
  LastIconCacherStart = now;
  // Copied here from the history, keywords and settings: the worker reads only
  // this; icons (the main form's warmer) lives until the close has waited.
  auto requests = std::make_shared<std::vector<TIconWarmRequest>>(
      IconWarmList(*env_.history, *env_.keywords, *env_.settings));
  IconWarmPort* icons = env_.icons;
  return Launch(TWorkerKind::IconCacher, [requests, icons] { WarmIconCache(*requests, *icons); }, nullptr);
}

bool TWorkers::StartIndexRefresh(bool force) {
  if (SafeMode || Running(TWorkerKind::IndexCacher) || !env_.scan || !env_.indexSystem) return false;
  const int minutes = env_.settings->indexrefresh < 2 ? 1 : env_.settings->indexrefresh;
  const double now = host_.Now();
  if (!force && (now - LastIndexRefreshStart) * 1440.0 <= minutes) return false;
  LastIndexRefreshStart = now;

  auto input = std::make_shared<TIndexBuildInput>(
      MakeIndexBuildInput(*env_.settings, env_.scanItems->get(), env_.dataFolder));
  const bool rebuild = *env_.index != nullptr;
  if (rebuild) {
    input->expected = (*env_.index)->Sizes();
    input->shown = (*env_.index)->Shares();
  }
  // input is the worker's own copy (its shown chunks are immutable and shared
  // with the index shown); result is written by the worker and read by the
  // posted end only after the body ended. ports point into the main form.
  auto result = std::make_shared<TFreshIndex>();
  const TIndexPorts ports{*env_.scan, *env_.indexSystem, env_.passesExclude};
  auto* index = env_.index;
  return Launch(
      TWorkerKind::IndexCacher, [input, result, ports, rebuild] {
        *result = BuildFreshIndex(*input, ports, rebuild);
        input->shown = {};  // the chunks the fresh index did not take are the shown index's alone
      },
      [index, result](bool ok) {
        if (ok) InstallIndex(*index, std::move(result->list), result->completed);
      });
}

bool TWorkers::StartInternetImport() {
  if (SafeMode || Running(TWorkerKind::InternetImport)) return false;
  const String url = env_.settings->importurl;
  const String folder = env_.dataFolder;
  ImportSourcePort* net = env_.importSource;
  // Filled by the worker, merged by the posted end on the main thread; url and
  // folder are copies.
  auto batch = std::make_shared<TImportBatch>();
  TWorkerEnv* env = &env_;
  return Launch(
      TWorkerKind::InternetImport, [batch, url, folder, net] { ReadImportSource(url, folder, net, *batch); },
      [batch, env](bool ok) {
        if (!ok) return;
        const TMergeResult merged =
            MergeImport(*batch, *env->keywords, *env->tags, env->hotkeys, env->settings->startup);
        // Nobody asked for this import: what it left out is told.
        if (!merged.skipped.empty() && env->importSkipped) env->importSkipped(merged.text);
      });
}

bool TWorkers::StartClipSaver() {
  const TSettings& s = *env_.settings;
  if (SafeMode || !s.clipboardsniffer || s.clipboardhours <= 0 || !ClipHistoryLoaded || !env_.clipSaver) return false;
  if (Running(TWorkerKind::ClipSaver)) {
    clipSaveAgain_ = true;
    return false;
  }
  // The saver's own copy of the entries; what else its write needs is taken by
  // PrepareWrite now, on this thread, and not changed until its posted end.
  auto entries = std::make_shared<std::vector<TMyClipItem>>();
  entries->reserve(static_cast<size_t>(env_.clipHistory->Count()));
  for (const auto& row : *env_.clipHistory)
    if (row.obj) entries->push_back(*row.obj);
  ClipSaverPort* saver = env_.clipSaver;
  saver->PrepareWrite();
  return Launch(
      TWorkerKind::ClipSaver, [entries, saver] { saver->WriteClipHistory(*entries, ShutdownStopRequested.load()); }, nullptr);
}

String TWorkers::ImportKeywordsFromSource() {
  TImportBatch batch;
  ReadImportSource(env_.settings->importurl, env_.dataFolder, env_.importSource, batch);
  return MergeImport(batch, *env_.keywords, *env_.tags, env_.hotkeys, env_.settings->startup).text;
}

bool TWorkers::WaitForWorkers(const std::function<void()>& pumpMessages, const std::function<void(int)>& sleepMs,
                              const std::function<int64_t()>& nowMs, int64_t limitMs) {
  auto busy = [this] {
    return Running(TWorkerKind::IndexCacher) || Running(TWorkerKind::IconCacher) ||
           Running(TWorkerKind::InternetImport);
  };
  const int64_t start = nowMs();
  while (busy() && nowMs() - start < limitMs) {
    pumpMessages();
    if (!busy()) break;
    sleepMs(50);
  }
  return !busy();
}

}  // namespace qx
