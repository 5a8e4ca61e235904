/*
 * Gathers shell items from the system's places, the configured folders and the Apps folder into an
 * index, swaps it in for the one in use, and keeps it on disk as text, one line per item.
 * BuildFreshIndex runs BuildIndex into a store builder; InstallIndex then takes the result and
 * hands the store that loses out to a detached thread for freeing. ShutdownStopRequested is tested
 * between the steps of a build, and it or ScanStopRequested marks the build incomplete, which
 * keeps an existing index in place. The remaining functions scan single folders into plain lists
 * and decide from settings and clock when indexing starts.
 */
#include "store/Index.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "store/ItemLines.h"
#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {

// The texts already in the list count as taken, so Add refuses them too. The set has room for
// twice the rows, so as many new ones fit without rehashing.
TScanTarget::TScanTarget(TShellItemList& list) : list_(list) {
  keys_.reserve(static_cast<size_t>(list.Count()) * 2);
  for (const auto& row : list) keys_.insert(UpperCase(row.text));
}

// The insertion is both test and record: with "Notepad" present, "NOTEPAD" gives false and the
// first entry stays. The name, root and title are copied into strings that the kept item owns.
bool TScanTarget::Add(const TScanKey& key, const TScannedItem& item) {
  String text = key.Text();
  if (!keys_.insert(UpperCase(text)).second) return false;
  auto kept = std::make_unique<TMyShellItem>();
  kept->name = String(item.name);
  kept->path = item.Path();
  kept->root = String(item.root);
  kept->title = String(item.title);
  kept->ps = item.IdentityText();
  kept->liconid = item.largeIcon;
  kept->siconid = item.smallIcon;
  list_.Add(std::move(text), std::move(kept));
  return true;
}

TFolderCache FolderCache;

namespace {

String WithBackslash(const String& folder) {
  if (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) return folder;
  return folder + u"\\";
}

// Windows version codes of the tools unit: 1 unrecognised, 12 Vista, 20 Windows 8 or later.
bool VistaOrLater(int code) { return code == 1 || code >= 12; }
// An unrecognised Windows, code 1, passes both tests and so gets the steps meant for newer
// systems; code 12 passes only the one above.
bool Windows8OrLater(int code) { return code == 1 || code >= 20; }

// Special roots can only be listed through the shell; paths follow "indexmode".
int ScanOne(const TScanRequest& request, ScanSink& target, const TScanContext& context) {
  if (RootFolderFromName(request.folder)) return ScanShellFolderItems(request, target, context);
  return ScanFolderItems(request, target, context);
}

TScanRequest OwnEntries(String folder, String mask) {
  TScanRequest r;
  r.folder = std::move(folder);
  r.extensions = std::move(mask);
  return r;
}

// One configured folder as a scan request; nullopt for a level that is not a
// whole number, so that one damaged entry costs only its own folder.
std::optional<TScanRequest> RequestForScanItem(const String& folder, const String& level,
                                               const String& extensions) {
  const auto depth = TryStrToInt(Trim(level));
  if (!depth) return std::nullopt;
  TScanRequest r;
  r.folder = folder;
  // Level "0" or below leaves subdirs off, while "3" turns it on with maxDepth 3.
  r.subdirs = *depth > 0;
  r.maxDepth = *depth;
  r.extensions = ExtensionsToMask(extensions);
  // A backslash anywhere in the extensions asks for folders as entries as well.
  r.includeFolders = extensions.find(u'\\') != String::npos;
  return r;
}

}  // namespace

TIndexBuildInput MakeIndexBuildInput(const TSettings& settings, const TScanItemList* scanItems,
                                     const String& dataFolder) {
  // The build works from this input rather than from the settings. The fields shown and expected,
  // which BuildFreshIndex reads, are not filled in here; they are the caller's to set.
  TIndexBuildInput in;
  in.scanwindowsitems = settings.scanwindowsitems;
  in.indexextraitems = settings.indexextraitems;
  in.indexuwp = settings.indexuwp;
  in.scan.indexmode = settings.indexmode;
  in.scan.includehidden = settings.includehidden;
  in.scan.nolistprogramsiconcache = settings.nolistprogramsiconcache;
  if (scanItems) in.scanItems = *scanItems;
  in.dataFolder = dataFolder;
  return in;
}

void BuildIndex(ScanSink& target, const TIndexBuildInput& input, const TIndexPorts& ports) {
  IndexSystemPort& sys = ports.system;
  const TScanContext context{ports.scan, input.scan, ports.passesExclude};
  // A stop request only skips steps and nothing below returns early, so that the mode saved here
  // is put back at the end.
  const unsigned previousMode = sys.SuppressCriticalErrors();
  const int version = sys.WindowsVersionCode();

  if (input.scanwindowsitems) {
    for (const char16_t* root : {u"rfMyComputer", u"rfPersonal", u"rfControlPanel", u"rfNetwork", u"rfDesktop"})
      sys.AddPlacesItem(root, target, input.scan);

    const String appData = sys.AppDataFolder();
    // WithBackslash turns an empty folder into a lone backslash, so without this test the scan
    // would go to a path at the root of the current drive.
    if (!appData.empty())
      ScanOne(OwnEntries(WithBackslash(appData) + u"Microsoft\\Internet Explorer\\Quick Launch", u".scf.lnk"),
              target, context);

    if (VistaOrLater(version)) {
      TScanRequest profile = OwnEntries(u"rfProfile", {});
      profile.foldersOnly = true;
      ScanOne(profile, target, context);
    }

    for (const char16_t* menu : {u"rfStartMenu", u"rfCommonStartMenu"}) {
      TScanRequest r = OwnEntries(menu, u".lnk");
      r.subdirs = true;
      ScanOne(r, target, context);
    }

    for (const String& piece : Split(input.indexextraitems, u",")) {
      if (ShutdownStopRequested.load()) break;
      const String root = Trim(piece);
      // Stray commas cost nothing: "rfDesktop, ,rfPersonal" gives two scans, the first for .lnk
      // alone and the second for folders alone.
      if (root.empty()) continue;
      TScanRequest r = OwnEntries(root, {});
      if (SameText(root, u"rfDesktop")) r.extensions = u".lnk";
      if (SameText(root, u"rfPersonal")) r.foldersOnly = true;
      ScanOne(r, target, context);
    }
  }

  if (!ShutdownStopRequested.load()) {
    for (const TMyScanItem& item : input.scanItems) {
      if (ShutdownStopRequested.load()) break;
      // Variables are expanded first, since the value of one may itself end in a backslash.
      const String folder = WithBackslash(sys.ExpandPathVariables(item.path));
      if (!sys.DirectoryExists(folder)) continue;
      if (auto request = RequestForScanItem(folder, item.level, item.extensions))
        ScanFolderItems(*request, target, context);
    }
  }

  if (!ShutdownStopRequested.load() && Windows8OrLater(version) && input.indexuwp) {
    // The name is appended directly, so dataFolder must end in a separator.
    const String apps = input.dataFolder + u"Apps";
    sys.RefreshUwpApps(apps);
    // The refresh has to come before the scan that reads its folder, and a stop may have been
    // requested meanwhile, hence the second test.
    if (!ShutdownStopRequested.load() && sys.DirectoryExists(apps))
      ScanFolderItems(OwnEntries(apps, u".lnk"), target, context);
  }

  sys.RestoreErrorMode(previousMode);
}

TFreshIndex BuildFreshIndex(const TIndexBuildInput& input, const TIndexPorts& ports, bool rebuild) {
  TFreshIndex fresh;
  if (rebuild) ports.system.Sleep(200);
  TIndexStoreBuilder target(input.shown);
  target.Reserve(input.expected);
  BuildIndex(target, input, ports);
  fresh.list = target.Finish();
  // Read after the build, so a stop during any step counts. Neither flag is cleared here: one left
  // set marks the next build incomplete too.
  fresh.completed = !ShutdownStopRequested.load() && !ScanStopRequested.load();
  return fresh;
}

namespace {

// The freeing threads are detached and may still run while the program exits:
// what they lock is never destroyed. mutex guards pending (main thread adds,
// each freeing thread takes its one away).
struct TReleases {
  std::mutex mutex;
  std::condition_variable released;
  int pending = 0;
};

TReleases& Releases() {
  static TReleases* const releases = new TReleases;
  return *releases;
}

}  // namespace

void ReleaseIndexLater(std::unique_ptr<TIndexStore> store) {
  if (!store) return;
  TReleases& r = Releases();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    // Counted before the thread starts; otherwise WaitForReleasedIndexes, called right after,
    // could find zero and return too early.
    ++r.pending;
  }
  // The thread owns the store from here; nothing else holds it (its chunks may
  // still be shared with the store shown, through atomic counts).
  std::thread([held = std::move(store), &r]() mutable {
    // Freed outside the lock, so that a long release holds up nobody, and before the count drops,
    // so that zero means the memory is gone.
    held.reset();
    std::lock_guard<std::mutex> lock(r.mutex);
    --r.pending;
    r.released.notify_all();
  }).detach();
}

void WaitForReleasedIndexes() {
  TReleases& r = Releases();
  std::unique_lock<std::mutex> lock(r.mutex);
  r.released.wait(lock, [&] { return r.pending == 0; });
}

void InstallIndex(std::unique_ptr<TIndexStore>& index, std::unique_ptr<TIndexStore> fresh,
                  bool buildCompleted) {
  if (!fresh) return;
  // An incomplete build is turned away only when there is an index to keep; with none yet, a
  // partial one is installed.
  if (index && !buildCompleted) {
    ReleaseIndexLater(std::move(fresh));
    return;
  }
  index.swap(fresh);
  // After the swap fresh holds the former index, or null at the first installation, which
  // ReleaseIndexLater ignores.
  ReleaseIndexLater(std::move(fresh));
}

int TestScanItem(const String& path, const String& level, const String& extensions,
                 TShellItemList& list, const TScanSettings& settings, const TIndexPorts& ports) {
  ScannedItemCount.store(0);
  ScanStopRequested.store(false);
  int count = 0;
  const String folder = WithBackslash(ports.system.ExpandPathVariables(path));
  if (auto request = RequestForScanItem(folder, level, extensions)) {
    request->countProgress = true;
    TScanTarget target(list);
    count = ScanFolderItems(*request, target, TScanContext{ports.scan, settings, ports.passesExclude});
  }
  // Cleared again at the end, so that a stop meant for this test does not carry over to the next
  // scan.
  ScannedItemCount.store(0);
  ScanStopRequested.store(false);
  return count;
}

// --- The cache ---------------------------------------------------------------------

void LoadScanCache(const String& file, std::unique_ptr<TIndexStore>& index, bool safeMode) {
  // In safe mode or without a file, index keeps what it had.
  if (safeMode || !FileExists(file)) return;
  TIndexStoreBuilder loaded;
  if (const auto text = ReadTextFile(file)) {
    for (const String& line : SplitLines(*text)) {
      if (line.empty()) continue;
      // A line of another kind than a shell item is an entry of its name alone.
      const auto item = ShellItemFromTags(line);
      loaded.AddLoaded(item.get(), item ? String() : GetTagValue(u"exe1", line));
    }
  }
  index = loaded.Finish();
}

bool SaveScanCache(const String& file, const TIndexStore* index, bool safeMode) {
  if (safeMode || !index) return false;
  StringList lines;
  lines.reserve(index->Count());
  for (size_t i = 0; i < index->Count(); ++i) {
    String line = ShellItemToTags(index->Item(i).get());
    // Items that give no text are left out, so the file can have fewer lines than the index has
    // items.
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return WriteFileAtomic(file, EncodeText(JoinLines(lines), TextEncoding::Utf8Bom));
}

// --- The listing of one special folder ----------------------------------------------

void RefreshFolderCache(TFolderCache& cache, const String& folder, const String& mask, int64_t nowMs,
                        const TScanContext& context) {
  constexpr int64_t kKeepMs = 90000;
  // A listing made at 1000 ms is still used at 90999 and made anew at 91000.
  if (cache.listed && cache.items && cache.path == folder && nowMs - cache.time < kKeepMs) return;
  cache.items = std::make_unique<TShellItemList>();
  // Only paths that look local are checked for existence; other names go straight to the shell. A
  // missing folder leaves an empty list, which is kept for the same 90 s.
  if (!IsLocalPathLike(folder) || SafeDirectoryExists(folder)) {
    TScanTarget target(*cache.items);
    ScanShellFolderItems(OwnEntries(folder, mask), target, context);
  }
  cache.path = folder;
  cache.time = nowMs;
  cache.listed = true;
}

// --- Triggers and timers ---------------------------------------------------------------

bool IndexAtStart(const TSettings& s, bool scanItemsPresent) {
  // The autoindex values combine triggers: 3 means at start and on activation, 5 at start and when
  // idle, while 1, 2 and 4 stand for one of these each.
  return (s.scanwindowsitems || scanItemsPresent) &&
         (s.autoindex == 1 || s.autoindex == 3 || s.autoindex == 5);
}

bool IndexOnDesignApplied(const TSettings& s, bool indexPresent) {
  return !indexPresent && s.scanwindowsitems;
}

bool IndexOnActivation(const TSettings& s, bool scanItemsPresent) {
  return (s.scanwindowsitems || scanItemsPresent) && (s.autoindex == 2 || s.autoindex == 3);
}

TIdleTimerStep IdleTimerStep(bool closing, int32_t autoindex, int32_t indexidle, uint32_t idleMs,
                             int64_t nowMs, std::optional<int64_t> lastIdleStart) {
  TIdleTimerStep step;
  if (closing) return step;
  if (autoindex != 4 && autoindex != 5) {
    step.switchOff = true;
    return step;
  }
  // Widened before multiplying, as from 35792 minutes on the product no longer fits in 32 bits.
  const int64_t period = int64_t(indexidle) * 60000;
  const int64_t idle = idleMs;
  // With indexidle 10 a refresh starts when the idle time lies between 600000 and 630000 ms, so
  // the timer must tick within those 30 s. The last condition stops further ticks in that window
  // from starting another.
  step.startRefresh = idle > period && idle < period + 30000 &&
                      (!lastIdleStart || nowMs - *lastIdleStart > period);
  return step;
}

TCommandTimerStep CommandTimerStep(bool closing, bool indexWorkerRunning, const String& input,
                                   std::optional<int> indexCount) {
  TCommandTimerStep step;
  if (closing) return step;
  if (!indexWorkerRunning)
    step.input = u"Indexed items: " + (indexCount ? IntToStr(*indexCount) : String(u"None"));
  // While the worker runs step.input is unset and the current input is compared, so the timer goes
  // on only as long as the line still shows the started text.
  step.switchOff = step.input.value_or(input) != kRefreshStartedText;
  return step;
}

}  // namespace qx
