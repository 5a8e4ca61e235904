// The file index: the order in which it is built, how a fresh index replaces
// the shown one, its cache file "scancache.dat", the listing of one special
// folder for the result list, and the rules of the refresh triggers and the
// two index timers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "store/GlobalLists.h"
#include "store/IndexStore.h"
#include "store/Setup.h"
#include "support/MyShellCtrlsCore.h"
#include "support/Text.h"

namespace qx {

inline constexpr char16_t kScanCacheFileName[] = u"scancache.dat";

// An index list as the scanners' output, with a set of the keys it holds, so
// that finding an entry that is already there costs one look-up. Keys are
// compared ignoring case, as the list's own search does.
class TScanTarget final : public ScanSink {
 public:
  explicit TScanTarget(TShellItemList& list);
  bool Add(const TScanKey& key, const TScannedItem& item) override;
  TShellItemList& List() { return list_; }

 private:
  TShellItemList& list_;
  std::unordered_set<String> keys_;
};

// What building the index needs from the system besides the folder listings.
struct IndexSystemPort {
  virtual ~IndexSystemPort() = default;
  // Turns off the system's critical-error boxes; returns the previous mode.
  virtual unsigned SuppressCriticalErrors() { return 0; }
  virtual void RestoreErrorMode(unsigned previous) {}
  virtual int WindowsVersionCode() = 0;
  // The user's application-data folder, empty when unknown.
  virtual String AppDataFolder() = 0;
  // A folder text with the path variables expanded.
  virtual String ExpandPathVariables(const String& text) = 0;
  virtual bool DirectoryExists(const String& path) = 0;
  // Rebuilds the packaged-app shortcut folder.
  virtual void RefreshUwpApps(const String& folder) = 0;
  // Adds the "Places" entry of a special root.
  virtual void AddPlacesItem(const String& root, ScanSink& target, const TScanSettings& settings) = 0;
  virtual void Sleep(int milliseconds) {}
};

// The settings and lists one build reads, copied on the main thread so that
// the worker never reads them while they change.
struct TIndexBuildInput {
  bool scanwindowsitems = true;
  String indexextraitems;
  bool indexuwp = true;
  TScanSettings scan;
  std::vector<TMyScanItem> scanItems;  // ScanItemList, empty when absent
  String dataFolder;                   // ends with a separator
  TIndexStoreSizes expected;           // of the index shown when the build starts
  TIndexShares shown;                  // its chunks, which the fresh index takes over where unchanged
};
TIndexBuildInput MakeIndexBuildInput(const TSettings& settings, const TScanItemList* scanItems,
                                     const String& dataFolder);

// Called on the index worker (and the test scan's thread): the ports point
// into the main form and keep no state of their own.
struct TIndexPorts {
  ShellScanPort& scan;
  IndexSystemPort& system;
  ScanFolderFilter passesExclude = nullptr;
};

// Fills target with everything that is indexed, in the build order.
void BuildIndex(ScanSink& target, const TIndexBuildInput& input, const TIndexPorts& ports);

// The worker's half of a refresh: a fresh, private index. rebuild (an index is
// shown already) waits 200 ms first. completed is false when closing or a
// scan stop cut the build short. The store is finished on the worker, names
// prepared, and handed over whole.
struct TFreshIndex {
  std::unique_ptr<TIndexStore> list;
  bool completed = false;
};
TFreshIndex BuildFreshIndex(const TIndexBuildInput& input, const TIndexPorts& ports, bool rebuild);
// The main thread's half: the fresh index replaces the shown one. A build cut
// short by closing replaces only an absent index, so a complete one is never
// traded for a partial one. The index that is let go is freed on a thread of
// its own: freeing a large one takes long enough to hold up the window.
void InstallIndex(std::unique_ptr<TIndexStore>& index, std::unique_ptr<TIndexStore> fresh,
                  bool buildCompleted);
// Frees store on a thread of its own.
void ReleaseIndexLater(std::unique_ptr<TIndexStore> store);
// Returns once every store handed to ReleaseIndexLater is freed.
void WaitForReleasedIndexes();

// The index-folder dialog's test: one folder scanned as the build would scan
// it; the number of entries visited.
int TestScanItem(const String& path, const String& level, const String& extensions,
                 TShellItemList& list, const TScanSettings& settings, const TIndexPorts& ports);

// --- The cache ---------------------------------------------------------------------
// Fills index (created when absent) from the cache file; nothing in safe mode
// or without the file. Entries keep the file's order; a line that is no item
// line gives an entry without item.
void LoadScanCache(const String& file, std::unique_ptr<TIndexStore>& index, bool safeMode);
// Writes every item as an item line; nothing in safe mode or without an index.
bool SaveScanCache(const String& file, const TIndexStore* index, bool safeMode);

// --- The listing of one special folder ----------------------------------------------
struct TFolderCache {
  std::unique_ptr<TShellItemList> items;
  String path;
  int64_t time = 0;  // milliseconds of the listing, by the caller's clock
  bool listed = false;
};
extern TFolderCache FolderCache;  // main thread only (the list's special-folder rows)

// Lists folder's own entries with mask, unless the same folder was listed less
// than 90 s ago. nowMs is a monotonic clock in milliseconds.
void RefreshFolderCache(TFolderCache& cache, const String& folder, const String& mask, int64_t nowMs,
                        const TScanContext& context);

// --- Triggers and timers ---------------------------------------------------------------
bool IndexAtStart(const TSettings& s, bool scanItemsPresent);
bool IndexOnDesignApplied(const TSettings& s, bool indexPresent);
bool IndexOnActivation(const TSettings& s, bool scanItemsPresent);

struct TIdleTimerStep {
  bool switchOff = false;
  bool startRefresh = false;
};
// One tick of the idle-indexing timer. Times in milliseconds; lastIdleStart is
// the time of the last idle refresh, nullopt for none.
TIdleTimerStep IdleTimerStep(bool closing, int32_t autoindex, int32_t indexidle, uint32_t idleMs,
                             int64_t nowMs, std::optional<int64_t> lastIdleStart);

inline constexpr char16_t kRefreshStartedText[] = u"Started refreshing index..";

struct TCommandTimerStep {
  std::optional<String> input;  // set the input (selected) to this text
  bool switchOff = false;
};
// One tick of the index progress timer. indexCount: nullopt without an index.
TCommandTimerStep CommandTimerStep(bool closing, bool indexWorkerRunning, const String& input,
                                   std::optional<int> indexCount);

}  // namespace qx
