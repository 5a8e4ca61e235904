// The four background workers (icon cache warming, index refresh, keyword
// import from a source, clipboard-history saving): when each may start, what
// it works on, and how its result reaches the main thread. A worker never
// touches a program-wide list: the main thread copies what the worker reads
// before it starts, and the worker's result is applied on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/Index.h"
#include "store/KeywordList.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

enum class TWorkerKind { IconCacher, IndexCacher, InternetImport, ClipSaver };

struct TWorkerSpec {
  TWorkerKind kind;
  const char16_t* className;  // TIconCacherThread, ...
  bool joinCom;               // joins COM as a multithreaded apartment
  bool belowNormal;           // thread priority below normal
};
const TWorkerSpec& WorkerSpec(TWorkerKind kind);

// Threads and the way back to the main thread.
struct WorkerHostPort {
  virtual ~WorkerHostPort() = default;
  // Runs body on a new thread set up as spec says; false when none could start.
  virtual bool StartThread(const TWorkerSpec& spec, std::function<void()> body) = 0;
  // Queues fn to run on the main thread; callable from any thread.
  virtual void PostToMainThread(std::function<void()> fn) = 0;
  // The current time: days since 1899-12-30.
  virtual double Now() = 0;
};

// One icon to look up and cache (the result list's icon routine, called with
// the caret at the end, not as the input line, without object; the icon it
// returns is destroyed at once).
struct TIconWarmRequest {
  String text;
  bool enabledOnly = true;
  bool allowNetwork = false;  // the setting "listnetworkicons"
  int32_t size = 4;           // the setting "skintype"
};
// Lives in the main form; the icon worker holds a plain pointer to it.
struct IconWarmPort {
  virtual ~IconWarmPort() = default;
  // Called on the icon worker: the icon cache behind it must take its own lock.
  virtual void WarmIcon(const TIconWarmRequest& request) = 0;
};

// Fetching a keyword source from the network. Called on the import worker
// (and on the main thread for the fast import): it keeps no state.
struct ImportSourcePort {
  virtual ~ImportSourcePort() = default;
  virtual bool IsInternetConnected() = 0;
  // A lazily typed address completed ("example.com/x" gains "https://").
  virtual String EnrichLazyUrl(const String& url) = 0;
  // Downloads url into file, always reloading; false on failure.
  virtual bool DownloadToFile(const String& url, const String& file) = 0;
};

// The keyword hotkeys (registered for the main window, so main thread only).
struct HotkeyPort {
  virtual ~HotkeyPort() = default;
  virtual void RemoveHotkey(TExeWord& word) = 0;
  virtual void AddHotkey(TExeWord& word) = 0;
};

// Writing the clipboard history file from a copy of the entries.
struct ClipSaverPort {
  virtual ~ClipSaverPort() = default;
  // On the main thread, as the entries are copied for a write: the saver
  // takes what else the write needs, as it stands now.
  virtual void PrepareWrite() = 0;
  virtual void WriteClipHistory(const std::vector<TMyClipItem>& entries, bool forc) = 0;
};

// --- Icon cache warming ---------------------------------------------------------------
// What the icon worker looks up, in order: history entries without object,
// then the default names of the enabled keywords.
std::vector<TIconWarmRequest> IconWarmList(const TShellItemList& history, const TKeywordList& keywords,
                                           const TSettings& settings);
// The worker's body; stops between entries once the program closes.
void WarmIconCache(const std::vector<TIconWarmRequest>& requests, IconWarmPort& port);
// Whether start-up and applying a design warm the icon cache at all.
bool IconCacheWanted(const TSettings& settings);

// --- Keyword import --------------------------------------------------------------------
inline constexpr char16_t kImportFileName[] = u"importing.tmp";
inline constexpr char16_t kImportFailedText[] = u"No keywords imported, possible error.";

// Keywords read from the source, not yet merged: made and filled on the import
// worker, then taken over whole by its posted end on the main thread.
struct TImportBatch {
  TKeywordList words;
  bool read = false;  // the source was fetched and read
};
// Only encrypted addresses are fetched: keywords are commands the program runs.
bool IsAllowedImportUrl(StringView url);
// The fetching half (any thread): copies or downloads the source into the
// data folder's "importing.tmp", reads its keyword sections and deletes it.
void ReadImportSource(const String& importurl, const String& dataFolder, ImportSourcePort* net,
                      TImportBatch& batch);
// Why an unattended import leaves a keyword alone; None when it may merge it.
// The source is not the user, so it may not make a keyword run elevated or
// with more page permissions, change what an elevated keyword runs, change its
// hotkey, take a hotkey another keyword holds (keywords: the list merged into),
// or change what a start-up entry (the setting "startup") runs.
enum class TImportRefusal { None, Elevation, ElevatedCommand, Permission, Hotkey, HotkeyTaken, Startup };
TImportRefusal UnattendedImportRefusal(const TExeWord& imported, const TExeWord* existing,
                                       const StringList& startupEntries, const TKeywordList* keywords = nullptr);

struct TMergeResult {
  String text;         // "Imported N keywords." and what was skipped
  StringList skipped;  // names of the imported keywords left out
};
// The merging half (main thread): an existing keyword found by any of the
// imported names takes every field of the imported one in place; others are
// appended. Keywords refused by UnattendedImportRefusal are skipped and named
// in the result. Hotkeys follow, the tag list is rebuilt.
TMergeResult MergeImport(TImportBatch& batch, TKeywordList& keywords, StringList& tags, HotkeyPort* hotkeys,
                         const String& startup);


// --- The workers -----------------------------------------------------------------------
// Where the workers find the program's data and the ports they act through.
// The list pointers are followed on the main thread only (copies before a
// start, the posted end after it); a worker is handed just the port it needs.
struct TWorkerEnv {
  TSettings* settings = &Settings;
  TKeywordList* keywords = &KeywordList;
  TShellItemList* history = &HistoryList;
  TClipList* clipHistory = &ClipHistory;
  StringList* tags = &TagList;
  std::unique_ptr<TIndexStore>* index = &IndexList;
  std::unique_ptr<TScanItemList>* scanItems = &ScanItemList;
  String dataFolder;  // ends with a separator
  ShellScanPort* scan = nullptr;
  IndexSystemPort* indexSystem = nullptr;
  ScanFolderFilter passesExclude = nullptr;
  IconWarmPort* icons = nullptr;
  ImportSourcePort* importSource = nullptr;
  HotkeyPort* hotkeys = nullptr;
  ClipSaverPort* clipSaver = nullptr;
  // Tells the user what the import at start-up left out (main thread).
  std::function<void(const String& text)> importSkipped;
};

// The start rules and running state of the workers; lives on the main thread.
class TWorkers {
 public:
  TWorkers(WorkerHostPort& host, TWorkerEnv env);
  TWorkers(const TWorkers&) = delete;
  TWorkers& operator=(const TWorkers&) = delete;

  bool SafeMode = false;
  bool ClipHistoryLoaded = false;  // start-up has read the clipboard history
  double LastIconCacherStart = 0;
  double LastIndexRefreshStart = 0;

  // Each returns true when it started its worker.
  bool StartIconCacher();
  bool StartIndexRefresh(bool force);
  bool StartInternetImport();
  // A change that arrives while a saver runs is written by another saver as
  // soon as that one has ended (not during the close, which writes the file
  // itself).
  bool StartClipSaver();

  bool Running(TWorkerKind kind) const { return running_[Slot(kind)]; }
  // The import run on the calling (main) thread: the "fast" import at start
  // and the settings dialog's test. Returns the result text.
  String ImportKeywordsFromSource();

  // Shutdown: pumps messages and sleeps 50 ms until the index, icon and import
  // workers have ended, at most limitMs. nowMs is a monotonic clock. True when
  // they all ended.
  bool WaitForWorkers(const std::function<void()>& pumpMessages, const std::function<void(int)>& sleepMs,
                      const std::function<int64_t()>& nowMs, int64_t limitMs = 60000);

 private:
  static size_t Slot(TWorkerKind kind) { return static_cast<size_t>(kind); }
  // Starts body; afterwards (on the main thread) finish runs and the worker
  // counts as ended. finish receives whether the body ran to its end.
  bool Launch(TWorkerKind kind, std::function<void()> body, std::function<void(bool)> finish);

  // Each worker reads host_ (through this) after its body, to post its end:
  // both must outlive every worker, which the close's bounded wait assumes.
  WorkerHostPort& host_;
  TWorkerEnv env_;  // main thread only
  // Main thread only: set by Launch, cleared by the worker's posted end.
  bool running_[4] = {false, false, false, false};
  bool clipSaveAgain_ = false;  // the history changed while a saver ran; main thread only
};

}  // namespace qx
