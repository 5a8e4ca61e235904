/*
 * Drives the background workers through fakes, so that a test decides when each step happens.
 * FakeHost keeps every started thread body and every function posted to the main thread; RunLast
 * does the worker's part and Drain applies the hand-over. Program bundles the data, the fake ports
 * and a TWorkers over them. The tests check when a worker may start, that it works on copies, what
 * the keyword import may change, and how closing waits for running workers. The tests that set the
 * shared ShutdownStopRequested flag hold a ScanFlagsGuard.
 */
#include "store/Workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "common/IndexStores.h"
#include "common/TempDir.h"
#include "store/HandOff.h"
#include "store/Lookup.h"
#include "support/MyShellCtrlsFakes.h"
#include "support/TextFile.h"

using namespace qx;
using qxtest::FakeShellTree;
using qxtest::ScanFlagsGuard;

namespace {

// Now() counts in days, so one minute is 1/1440.
constexpr double kMinute = 1.0 / 1440.0;

// Threads are started only when the test says so; the main thread's queue is
// run by Drain, as the message loop would.
struct FakeHost : WorkerHostPort {
  struct Started {
    TWorkerSpec spec;
    std::function<void()> body;
  };
  std::vector<Started> started;
  std::deque<std::function<void()>> queue;
  // Needed because the index test runs a body on a real thread, which posts while the test thread
  // owns the queue.
  std::mutex mutex;
  double now = 45000.0;
  bool refuse = false;

  // Returning true without running the body stands for a thread that has started but done nothing
  // yet. A refused start leaves no record, so the size of started counts successful starts only.
  bool StartThread(const TWorkerSpec& spec, std::function<void()> body) override {
    if (refuse) return false;
    started.push_back({spec, std::move(body)});
    return true;
  }
  void PostToMainThread(std::function<void()> fn) override {
    std::lock_guard<std::mutex> lock(mutex);
    queue.push_back(std::move(fn));
  }
  double Now() override { return now; }

  // Runs the newest body on the calling thread. What it posts stays in the queue, so a test can
  // look at the state between the work and its hand-over.
  void RunLast() { started.back().body(); }
  // Each function is taken out under the lock but called after it is released, because it may post
  // again and std::mutex cannot be locked twice by one thread. The loop ends when the queue is
  // empty, so functions added meanwhile run too. A worker started by one of them is only recorded
  // and needs its own Finish.
  void Drain() {
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (queue.empty()) return;
        fn = std::move(queue.front());
        queue.pop_front();
      }
      fn();
    }
  }
  void Finish() {
    RunLast();
    Drain();
  }
};

struct RecordingIcons : IconWarmPort {
  StringList texts;
  void WarmIcon(const TIconWarmRequest& r) override {
    // The suffix records the enabledOnly flag, so one string comparison checks both the text and
    // the flag.
    texts.push_back(r.text + (r.enabledOnly ? u"+" : u"-"));
  }
};

struct FakeNet : ImportSourcePort {
  bool connected = true;
  String source;  // the file a download copies; empty: the download fails
  StringList urls;
  bool IsInternetConnected() override { return connected; }
  String EnrichLazyUrl(const String& url) override {
    return url.find(u"://") == String::npos ? u"https://" + url : url;
  }
  bool DownloadToFile(const String& url, const String& file) override {
    // Logged before the outcome is known, so failed downloads count as well. An empty list
    // therefore proves that an address was turned down before any download.
    urls.push_back(url);
    return !source.empty() && CopyFileTo(source, file);
  }
};

// Removals and additions share one log, so their order can be checked as well as their number.
struct RecordingHotkeys : HotkeyPort {
  StringList log;
  void RemoveHotkey(TExeWord& w) override { log.push_back(u"-" + w.DefaultKeyword()); }
  void AddHotkey(TExeWord& w) override { log.push_back(u"+" + w.DefaultKeyword()); }
};

struct RecordingClipSaver : ClipSaverPort {
  std::vector<TMyClipItem> written;
  bool forc = false;
  int prepared = 0;
  void PrepareWrite() override { ++prepared; }
  void WriteClipHistory(const std::vector<TMyClipItem>& entries, bool f) override {
    // Each write replaces the previous one, so written shows the last history only; prepared
    // counts the runs.
    written = entries;
    forc = f;
  }
};

// The fixture spelled as the program spells local paths (a drive or a
// leading backslash), which the import takes for a file rather than an address.
String ImportFixture() { return ReplaceAll(qxtest::TestData(u"workers/import.qkw"), u"/", u"\\"); }

// The list owns the keyword. The returned pointer is for changing further fields and is valid only
// while the keyword stays in the list.
TExeWord* AddKeyword(TKeywordList& list, String names, String command, String group = {}) {
  auto w = std::make_unique<TExeWord>();
  w->keywords = std::move(names);
  w->command = std::move(command);
  w->group = std::move(group);
  return list.Add(std::move(w));
}

// The program's data for one test, and the workers over it.
struct Program {
  TSettings settings;
  TKeywordList keywords;
  TShellItemList history;
  TClipList clips;
  StringList tags;
  // The workers get the address of this pointer, so a finished index can replace the whole store.
  std::unique_ptr<TIndexStore> index;
  std::unique_ptr<TScanItemList> scanItems;
  FakeHost host;
  RecordingIcons icons;
  FakeNet net;
  RecordingHotkeys hotkeys;
  RecordingClipSaver clipSaver;
  FakeShellTree tree;
  struct Sys : IndexSystemPort {
    int WindowsVersionCode() override { return 7; }
    String AppDataFolder() override { return {}; }
    String ExpandPathVariables(const String& t) override { return t; }
    bool DirectoryExists(const String&) override { return true; }
    void RefreshUwpApps(const String&) override {}
    // Yields one item named after the root itself, so a scan of places needs no real folder.
    void AddPlacesItem(const String& root, ScanSink& target, const TScanSettings&) override {
      TScannedItem item;
      item.name = root;
      target.Add(root, std::move(item));
    }
  } sys;
  qxtest::TempDir data;
  TWorkerEnv env;
  // Declared last so that it is destroyed first, while the data, ports and host it refers to still
  // exist.
  std::unique_ptr<TWorkers> workers;

  // Workers over env again, after a test changed it.
  void Restart() { workers = std::make_unique<TWorkers>(host, env); }

  Program() {
    // Starts without an import address whatever the default is; tests that need one set it
    // themselves.
    settings.importurl.clear();
    // env holds addresses of this object's own members, so a Program must stay where it was built.
    // The mutex inside host already rules out copying and moving.
    env.settings = &settings;
    env.keywords = &keywords;
    env.history = &history;
    env.clipHistory = &clips;
    env.tags = &tags;
    env.index = &index;
    env.scanItems = &scanItems;
    env.dataFolder = data.str();
    env.scan = &tree;
    env.indexSystem = &sys;
    env.icons = &icons;
    env.importSource = &net;
    env.hotkeys = &hotkeys;
    env.clipSaver = &clipSaver;
    workers = std::make_unique<TWorkers>(host, env);
  }
};

}  // namespace

TEST(Workers, IconCacherAtMostOncePerHourAndOneAtATime) {
  ScanFlagsGuard guard;
  Program p;
  TWorkers& w = *p.workers;
  EXPECT_TRUE(w.StartIconCacher());
  EXPECT_EQ(p.host.started.back().spec.className, String(u"TIconCacherThread"));
  EXPECT_TRUE(p.host.started.back().spec.belowNormal);
  EXPECT_FALSE(w.StartIconCacher());  // running
  p.host.Finish();
  EXPECT_FALSE(w.Running(TWorkerKind::IconCacher));
  // The clock has stood still since the first start, so the two steps test 59 and then 61 minutes
  // after it.
  p.host.now += 59 * kMinute;
  EXPECT_FALSE(w.StartIconCacher());  // within the hour
  p.host.now += 2 * kMinute;
  EXPECT_TRUE(w.StartIconCacher());
  // The refused starts must not have created threads: two of the four attempts succeeded.
  EXPECT_EQ(p.host.started.size(), 2u);

  Program safe;
  safe.workers->SafeMode = true;
  EXPECT_FALSE(safe.workers->StartIconCacher());
  // Safe mode outranks the force argument, which otherwise overrides the refresh interval.
  EXPECT_FALSE(safe.workers->StartIndexRefresh(true));
  EXPECT_FALSE(safe.workers->StartInternetImport());
  EXPECT_TRUE(safe.host.started.empty());
}

TEST(Workers, IconWarmingReadsACopyAndStopsWhenClosing) {
  ScanFlagsGuard guard;
  Program p;
  p.history.Add(u"typed text");
  p.history.Add(u"with object", std::make_unique<TMyShellItem>());
  AddKeyword(p.keywords, u"Calc,c", u"calc.exe");
  AddKeyword(p.keywords, u"off", u"x")->disabled = true;
  ASSERT_TRUE(p.workers->StartIconCacher());
  // Changes after the start do not reach the worker.
  p.history.Clear();
  // This destroys the keyword objects, so a worker that kept pointers to them would read freed
  // memory when Finish runs it.
  p.keywords.Clear();
  p.host.Finish();
  // Four entries went in and two requests come out: the history entry with an object and the
  // disabled keyword give none.
  EXPECT_EQ(p.icons.texts, (StringList{u"typed text+", u"calc-"}));

  const std::vector<TIconWarmRequest> many(3, TIconWarmRequest{u"x"});
  RecordingIcons icons;
  // Set before any request is handled, so the flag has to be checked ahead of the first one and
  // none of the three is warmed.
  ShutdownStopRequested = true;
  WarmIconCache(many, icons);
  EXPECT_TRUE(icons.texts.empty());

  TSettings s;
  EXPECT_TRUE(IconCacheWanted(s));
  s.listicons = s.listtitles = false;
  EXPECT_FALSE(IconCacheWanted(s));
  s.listtitles = true;
  // This setting wins even though listtitles is on again.
  s.nolisticoncache = true;
  EXPECT_FALSE(IconCacheWanted(s));
}

TEST(Workers, IndexRefreshIntervalForceAndRunningWorker) {
  ScanFlagsGuard guard;
  // The times lie just on either side of the interval: with indexrefresh 5, 4.9 minutes is refused
  // and 5.1 starts. The last row is far too early but starts because it is forced.
  const struct {
    int indexrefresh;
    double after;  // minutes after the first start
    bool force, starts;
  } cases[] = {
      {0, 0.9, false, false}, {0, 1.1, false, true},  // 0 counts as 1 minute
      {1, 1.1, false, true},  {5, 4.9, false, false},
      {5, 5.1, false, true},  {5, 0.1, true, true},
  };
  for (const auto& c : cases) {
    Program p;
    p.settings.indexrefresh = c.indexrefresh;
    ASSERT_TRUE(p.workers->StartIndexRefresh(false));
    // Force skips the interval but never gives a second refresh beside a running one.
    EXPECT_FALSE(p.workers->StartIndexRefresh(true));  // a refresh is running
    p.host.Finish();
    p.host.now += c.after * kMinute;
    EXPECT_EQ(p.workers->StartIndexRefresh(c.force), c.starts) << c.indexrefresh << " " << c.after;
  }
}

TEST(Workers, IndexWorkerBuildsPrivatelyAndTheMainThreadInstalls) {
  ScanFlagsGuard guard;
  Program p;
  p.settings.indexextraitems.clear();
  p.settings.indexmode = 1;
  std::vector<std::unique_ptr<TMyShellItem>> old;
  old.push_back(qxtest::ShellItemAt(u"old", u"C:\\old"));
  p.index = qxtest::IndexStoreOf(old);
  // Kept only to compare addresses. It dangles once the new index is installed, so it must not be
  // dereferenced after the Drain below.
  const TIndexStore* shown = p.index.get();

  // The worker's listing waits until the test lets it go.
  std::mutex m;
  std::condition_variable cv;
  // listing tells the test that the worker is inside the build; go lets the worker continue. Both
  // are guarded by m and share one condition variable, so each wait names the flag it needs.
  bool go = false, listing = false;
  struct GatedTree : FakeShellTree {
    std::function<void()> gate;
    bool ListFolder(const String& f, TScanKind k, bool h, bool i, bool d, TFolderListing& out) override {
      // Every listing passes the gate, but only those made before go is set have to wait.
      gate();
      return FakeShellTree::ListFolder(f, k, h, i, d, out);
    }
  } tree;
  tree.Add(u"rfStartMenu", u"new.lnk", false);
  tree.gate = [&] {
    std::unique_lock<std::mutex> lock(m);
    listing = true;
    cv.notify_all();
    // Waiting releases the mutex, which lets the test thread see listing and later set go.
    cv.wait(lock, [&] { return go; });
  };
  // A second set of workers is built because the listing must go through the gated tree. It shares
  // p.host, so started.back() is the refresh started last.
  TWorkerEnv env;
  env.settings = &p.settings;
  env.index = &p.index;
  env.scanItems = &p.scanItems;
  env.scan = &tree;
  env.indexSystem = &p.sys;
  TWorkers workers(p.host, env);

  ASSERT_TRUE(workers.StartIndexRefresh(true));
  std::thread worker(p.host.started.back().body);
  {
    std::unique_lock<std::mutex> lock(m);
    // Without this wait the checks below might run before the build has begun and prove nothing.
    cv.wait(lock, [&] { return listing; });
  }
  // Mid-build the shown index is untouched and readable.
  EXPECT_EQ(p.index.get(), shown);
  EXPECT_EQ(p.index->Name(0), u"old");
  {
    // Changed under the mutex so that the worker cannot miss it between testing the flag and going
    // to sleep.
    std::lock_guard<std::mutex> lock(m);
    go = true;
  }
  cv.notify_all();
  // After the join the body has finished and its hand-over is queued. The worker still counts as
  // running, because only the main thread's part marks its end.
  worker.join();
  EXPECT_EQ(p.index.get(), shown);  // still nothing until the hand-over runs
  EXPECT_EQ(p.index->Name(0), u"old");
  EXPECT_TRUE(workers.Running(TWorkerKind::IndexCacher));
  p.host.Drain();
  EXPECT_FALSE(workers.Running(TWorkerKind::IndexCacher));
  ASSERT_TRUE(p.index);
  StringList names;
  for (size_t i = 0; i < p.index->Count(); ++i) names.push_back(String(p.index->Name(i)));
  // The new index replaces the old one and is not merged into it, so "old" has to be gone.
  EXPECT_EQ(std::count(names.begin(), names.end(), u"old"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"new.lnk"), 1);
}

TEST(Workers, AFailingWorkerStillEndsAndAThreadThatCannotStartLeavesNoneRunning) {
  ScanFlagsGuard guard;
  Program p;
  p.settings.clipboardhours = 24;
  p.workers->ClipHistoryLoaded = true;
  struct ThrowingSaver : ClipSaverPort {
    void PrepareWrite() override {}
    // The exception must not leave the body, since RunLast calls it directly in the test, and the
    // end of the worker must still be posted.
    void WriteClipHistory(const std::vector<TMyClipItem>&, bool) override { throw std::runtime_error("disk"); }
  } throwing;
  TWorkerEnv env;
  env.settings = &p.settings;
  env.clipHistory = &p.clips;
  env.clipSaver = &throwing;
  TWorkers workers(p.host, env);
  workers.ClipHistoryLoaded = true;
  ASSERT_TRUE(workers.StartClipSaver());
  p.host.Finish();
  EXPECT_FALSE(workers.Running(TWorkerKind::ClipSaver));
  // A second start shows that the failure did not leave the saver marked as running.
  EXPECT_TRUE(workers.StartClipSaver());

  p.host.refuse = true;
  EXPECT_FALSE(p.workers->StartInternetImport());
  // A failed start has to take the running mark back, or every later import would be refused as
  // already running.
  EXPECT_FALSE(p.workers->Running(TWorkerKind::InternetImport));
}

TEST(Workers, ClipSaverConditionsAndCopy) {
  ScanFlagsGuard guard;
  // The first row meets all three conditions and starts; each other row breaks exactly one of
  // them.
  const struct {
    bool sniffer;
    int hours;
    bool loaded, starts;
  } cases[] = {
      {true, 24, true, true}, {false, 24, true, false}, {true, 0, true, false}, {true, 24, false, false},
  };
  for (const auto& c : cases) {
    Program p;
    p.settings.clipboardsniffer = c.sniffer;
    p.settings.clipboardhours = c.hours;
    p.workers->ClipHistoryLoaded = c.loaded;
    EXPECT_EQ(p.workers->StartClipSaver(), c.starts);
  }
  Program p;
  p.settings.clipboardhours = 1;
  p.workers->ClipHistoryLoaded = true;
  auto clip = std::make_unique<TMyClipItem>();
  clip->clipb = u"copied";
  p.clips.Add(u"copied", std::move(clip));
  ASSERT_TRUE(p.workers->StartClipSaver());
  EXPECT_FALSE(p.workers->StartClipSaver());
  // Emptied after the start, so the entry written below can only come from the copy taken at the
  // start.
  p.clips.Clear();
  // Unlike icon warming, the saver still writes when a stop is requested, so the history is not
  // lost on closing.
  ShutdownStopRequested = true;
  p.host.Finish();
  ASSERT_EQ(p.clipSaver.written.size(), 1u);
  EXPECT_EQ(p.clipSaver.written[0].clipb, u"copied");
  EXPECT_TRUE(p.clipSaver.forc);
}

// A copy made while the saver writes an older history reaches the file with
// a second run as soon as the first has ended, not only with a later copy.
TEST(Workers, AChangeWhileTheSaverRunsIsWrittenOnceItEnds) {
  ScanFlagsGuard guard;
  Program p;
  p.settings.clipboardhours = 24;
  p.workers->ClipHistoryLoaded = true;
  // Adds a clip and returns whether this copy started a new saver thread.
  const auto copy = [&](const String& text) {
    auto clip = std::make_unique<TMyClipItem>();
    clip->clipb = text;
    p.clips.Add(String(text), std::move(clip));
    return p.workers->StartClipSaver();
  };
  ASSERT_TRUE(copy(u"first"));
  p.host.RunLast();  // written, its end not yet seen by the main thread
  // False here means that no thread was started, not that the change is lost: it is remembered
  // until the main thread sees the first run end.
  EXPECT_FALSE(copy(u"second"));
  EXPECT_FALSE(copy(u"third"));
  p.host.Drain();
  // Both refused copies share one further run, started during Drain.
  ASSERT_EQ(p.host.started.size(), 2u);
  EXPECT_TRUE(p.workers->Running(TWorkerKind::ClipSaver));
  p.host.Finish();
  // The second run copies the history anew when it starts, so it holds all three texts.
  ASSERT_EQ(p.clipSaver.written.size(), 3u);
  EXPECT_EQ(p.clipSaver.written[2].clipb, u"third");
  EXPECT_EQ(p.clipSaver.prepared, 2);
  // Nothing changed during the second run, so its end starts no third one.
  EXPECT_EQ(p.host.started.size(), 2u);
  EXPECT_FALSE(p.workers->Running(TWorkerKind::ClipSaver));

  // During the close the history is written by the close itself.
  ASSERT_TRUE(copy(u"fourth"));
  EXPECT_FALSE(copy(u"fifth"));
  ShutdownStopRequested = true;
  p.host.Finish();
  // The fifth copy would normally cause another run, but with the stop requested the count stays
  // at three.
  EXPECT_EQ(p.host.started.size(), 3u);
  EXPECT_FALSE(p.workers->Running(TWorkerKind::ClipSaver));
}

TEST(KeywordImport, LocalFileMergesOnTheMainThread) {
  ScanFlagsGuard guard;
  Program p;
  AddKeyword(p.keywords, u"calc", u"calc.exe");
  // Already elevated, running the file's program with the file's hotkey: the
  // file may replace it.
  TExeWord* np = AddKeyword(p.keywords, u"np,editor", u"notepad2.exe", u"tools");
  np->permissionlevel = 2;
  np->runas = true;
  // Must equal the hotkey in the file: the import skips a keyword whose hotkey would change, and
  // the checks below expect a merge.
  np->key = 69;
  np->keymod = 3;
  AddKeyword(p.keywords, u"x", u"x.exe");
  p.settings.importurl = ImportFixture();
  StringList notices;
  p.env.importSkipped = [&](const String& text) { notices.push_back(text); };
  p.Restart();

  ASSERT_TRUE(p.workers->StartInternetImport());
  p.host.RunLast();
  // The worker only read the file: the keywords change with the hand-over.
  EXPECT_EQ(p.keywords.Count(), 3);
  EXPECT_EQ(np->keywords, u"np,editor");
  EXPECT_FALSE(FileExists(p.data.file(kImportFileName)));
  p.host.Drain();

  ASSERT_EQ(p.keywords.Count(), 4);
  EXPECT_EQ(p.keywords[1], np);  // the matched keyword keeps its place
  // The match is made through the second name, "editor". The file's names then replace the old
  // ones, so "np" is gone.
  EXPECT_EQ(np->keywords, u"editor,ed");
  EXPECT_EQ(np->command, u"notepad2.exe");
  EXPECT_EQ(np->permissionlevel, -1);  // imports carry no permission level
  EXPECT_TRUE(np->runas);
  EXPECT_EQ(np->key, 69);
  EXPECT_EQ(np->group, u"");
  EXPECT_EQ(p.keywords[3]->keywords, u"newone");
  // The hotkey is removed under the old name before the fields change and added again under the
  // new one.
  EXPECT_EQ(p.hotkeys.log, (StringList{u"-np", u"+editor", u"+newone"}));
  EXPECT_TRUE(p.tags.empty());  // rebuilt: the old group is gone
  EXPECT_EQ(FindKeywordByName(p.keywords, u"ed", true), np);
  EXPECT_TRUE(notices.empty());

  // The interactive form reports the count of the file's keywords.
  EXPECT_EQ(p.workers->ImportKeywordsFromSource(), u"Imported 2 keywords.");
  // Importing the same file again adds nothing, because both of its keywords now match existing
  // ones.
  EXPECT_EQ(p.keywords.Count(), 4);
}

// Nobody watches the import from a source: it may not make a keyword more
// powerful, move its hotkey or change what runs at start. Such keywords stay
// as they are and the user is told which.
TEST(KeywordImport, UnattendedImportLeavesRiskyChangesAlone) {
  ScanFlagsGuard guard;
  // The defaults describe a plain keyword without elevation, permission level or hotkey, so each
  // row spells out only what differs.
  struct Word {
    const char16_t* names;
    bool runas = false;
    int32_t plevel = -1;
    int32_t key = -1, keymod = -1;
  };
  // Raising a permission level is refused, while dropping it from 3 to -1 is accepted. An elevated
  // keyword may not be given another program, even by an unelevated import. Start-up entries are
  // matched by their first word without regard to case: "calc 1+1" protects calc, but "calculator"
  // does not.
  const struct {
    const char* what;
    Word existing;  // names empty: no such keyword yet
    Word imported;
    const char16_t* startup;
    bool merged;
  } cases[] = {
      {"plain replacement", {u"calc"}, {u"calc"}, u"", true},
      {"elevation raised", {u"calc"}, {u"calc", true}, u"", false},
      {"elevated keyword given another program", {u"calc", true}, {u"calc", true}, u"", false},
      {"elevated keyword given another program, unelevated", {u"calc", true}, {u"calc"}, u"", false},
      {"permission raised", {u"calc"}, {u"calc", false, 2}, u"", false},
      {"permission dropped", {u"calc", false, 3}, {u"calc"}, u"", true},
      {"hotkey added", {u"calc"}, {u"calc", false, -1, 69, 3}, u"", false},
      {"hotkey removed", {u"calc", false, -1, 69, 3}, {u"calc"}, u"", false},
      {"hotkey moved", {u"calc", false, -1, 69, 3}, {u"calc", false, -1, 69, 2}, u"", false},
      {"same hotkey", {u"calc", false, -1, 69, 3}, {u"calc", false, -1, 69, 3}, u"", true},
      {"start-up keyword by its second name", {u"c,calc"}, {u"calc"}, u"x,CALC", false},
      {"start-up entry with a parameter", {u"calc"}, {u"calc"}, u"\"calc 1+1\"", false},
      {"start-up entry that only begins alike", {u"calc"}, {u"calc"}, u"calculator", true},
      {"new keyword taking over a start-up entry", {u""}, {u"notes"}, u"\"notes today\"", false},
      {"new keyword with elevation", {u""}, {u"admin", true}, u"", false},
      {"new keyword with a free hotkey", {u""}, {u"admin", false, -1, 65, 2}, u"", true},
      {"new keyword with a hotkey another keyword holds", {u""}, {u"admin", false, -1, 66, 2}, u"", false},
  };
  for (const auto& c : cases) {
    TKeywordList keywords;
    TExeWord* existing = nullptr;
    // An empty name begins with the terminating zero, so no existing keyword is created for that
    // row.
    if (*c.existing.names) {
      existing = AddKeyword(keywords, c.existing.names, u"old.exe");
      existing->runas = c.existing.runas;
      existing->permissionlevel = c.existing.plevel;
      existing->key = c.existing.key;
      existing->keymod = c.existing.keymod;
    }
    // Another keyword holds Ctrl+B.
    TExeWord* holder = AddKeyword(keywords, u"holder", u"holder.exe");
    // The last row asks for this same pair, 66 and 2, and is refused; the row before it asks for
    // 65 and is merged.
    holder->key = 66;
    holder->keymod = 2;
    TImportBatch batch;
    TExeWord* imported = AddKeyword(batch.words, c.imported.names, u"new.exe");
    imported->runas = c.imported.runas;
    imported->permissionlevel = c.imported.plevel;
    imported->key = c.imported.key;
    imported->keymod = c.imported.keymod;
    // A second keyword in each batch shows that a refusal concerns one keyword and not the whole
    // import.
    AddKeyword(batch.words, u"harmless", u"h.exe");
    batch.read = true;
    StringList tags;
    RecordingHotkeys hotkeys;

    const TMergeResult r = MergeImport(batch, keywords, tags, &hotkeys, c.startup);
    const TExeWord* now = FindKeywordByName(keywords, c.imported.names, false);
    EXPECT_NE(FindKeywordByName(keywords, u"harmless", false), nullptr) << c.what;
    if (c.merged) {
      ASSERT_NE(now, nullptr) << c.what;
      EXPECT_EQ(now->command, u"new.exe") << c.what;
      EXPECT_TRUE(r.skipped.empty()) << c.what;
      EXPECT_EQ(r.text, u"Imported 2 keywords.") << c.what;
    } else {
      EXPECT_EQ(r.skipped, StringList{c.imported.names}) << c.what;
      // Position 0 means that the text begins with the counts; a line for each skipped keyword
      // with its reason in brackets follows.
      EXPECT_EQ(r.text.find(u"Imported 1 of 2 keywords."), 0u) << c.what;
      EXPECT_NE(r.text.find(String(u"\r\n") + c.imported.names + u" ("), String::npos) << c.what;
      if (existing) {
        EXPECT_EQ(existing->command, u"old.exe") << c.what;
        EXPECT_EQ(existing->runas, c.existing.runas) << c.what;
        EXPECT_EQ(existing->key, c.existing.key) << c.what;
        EXPECT_EQ(existing->permissionlevel, c.existing.plevel) << c.what;
      } else {
        EXPECT_EQ(now, nullptr) << c.what;
      }
      // The skipped keyword must leave no trace here: its hotkey is neither removed nor added.
      EXPECT_EQ(hotkeys.log, StringList{u"+harmless"}) << c.what;
    }
  }

  // At start-up the worker tells the user.
  Program p;
  AddKeyword(p.keywords, u"editor", u"notepad.exe");
  p.settings.importurl = ImportFixture();  // "editor,ed" elevated with a hotkey
  StringList notices;
  p.env.importSkipped = [&](const String& text) { notices.push_back(text); };
  p.Restart();
  ASSERT_TRUE(p.workers->StartInternetImport());
  p.host.Finish();
  EXPECT_EQ(p.keywords[0]->command, u"notepad.exe");
  EXPECT_FALSE(p.keywords[0]->runas);
  ASSERT_EQ(notices.size(), 1u);
  // The notice names the keyword as the file spells it, not as the user's list does.
  EXPECT_NE(notices[0].find(u"editor,ed (would start elevated)"), String::npos);
  EXPECT_NE(FindKeywordByName(p.keywords, u"newone", false), nullptr);
}

TEST(KeywordImport, FailuresChangeNothing) {
  ScanFlagsGuard guard;
  const String qkw = ImportFixture();
  // Each row leaves a single cause of failure. With the connection down, for example, the download
  // itself would work, so the empty urlsAsked shows that it was never tried.
  const struct {
    const char* what;
    String url;
    bool connected;
    bool downloadWorks;
    StringList urlsAsked;
  } cases[] = {
      {"missing file", u"C:\\no\\such.qkw", true, true, {}},
      {"no connection", u"example.com/k.qkw", false, true, {}},
      {"download fails", u"example.com/k.qkw", true, false, {u"https://example.com/k.qkw"}},
      {"plain http is refused", u"http://example.com/k.qkw", true, true, {}},
  };
  for (const auto& c : cases) {
    Program p;
    AddKeyword(p.keywords, u"editor", u"notepad.exe");
    p.settings.importurl = c.url;
    p.net.connected = c.connected;
    if (c.downloadWorks) p.net.source = qkw;
    // All four failures give the same text, so the caller cannot tell them apart by it.
    EXPECT_EQ(p.workers->ImportKeywordsFromSource(), kImportFailedText) << c.what;
    EXPECT_EQ(p.keywords.Count(), 1) << c.what;
    EXPECT_EQ(p.keywords[0]->command, u"notepad.exe") << c.what;
    EXPECT_EQ(p.net.urls, c.urlsAsked) << c.what;
  }

  // An encrypted address is downloaded and merged (the file's new elevated
  // keyword is left out, as from any source).
  Program p;
  p.settings.importurl = u"example.com/k.qkw";
  p.net.source = qkw;
  EXPECT_EQ(p.workers->ImportKeywordsFromSource().find(u"Imported 1 of 2 keywords."), 0u);
  ASSERT_EQ(p.keywords.Count(), 1);
  EXPECT_EQ(p.keywords[0]->keywords, u"newone");
  EXPECT_FALSE(IsAllowedImportUrl(u"file:///c:/k.qkw"));
  // The scheme is compared without regard to case.
  EXPECT_TRUE(IsAllowedImportUrl(u"HTTPS://example.com"));
}

TEST(Workers, ShutdownWaitsForTheWorkersWithALimit) {
  ScanFlagsGuard guard;
  Program p;
  int64_t clock = 0;
  int pumps = 0;
  ASSERT_TRUE(p.workers->StartIconCacher());
  ASSERT_TRUE(p.workers->StartInternetImport());
  auto pump = [&] {
    // The icon worker ends during the third pump; the import never does.
    if (++pumps == 3) p.host.started[0].body();
    p.host.Drain();
  };
  // Sleeping only moves the fake clock, so the one-second limit costs no real time.
  auto sleep = [&](int ms) { clock += ms; };
  auto now = [&] { return clock; };
  EXPECT_FALSE(p.workers->WaitForWorkers(pump, sleep, now, 1000));
  EXPECT_FALSE(p.workers->Running(TWorkerKind::IconCacher));
  EXPECT_GE(clock, 1000);
  // Overshooting by less than 100 ms shows that the wait sleeps in short steps and checks the
  // limit between them.
  EXPECT_LT(clock, 1100);

  p.host.started[1].body();
  clock = 0;
  EXPECT_TRUE(p.workers->WaitForWorkers(pump, sleep, now));
  // The import's end is already queued, so the first pump delivers it and the wait returns without
  // sleeping at all.
  EXPECT_EQ(clock, 0);
}

TEST(HandOffFile, ReadTwiceGivesTheTextOnce) {
  qxtest::TempDir dir;
  const String path = HandOffPath(dir.str());
  ASSERT_TRUE(WriteHandOffFile(path, u"-r calc", nullptr));
  ASSERT_TRUE(WriteHandOffFile(path, u"kw newer", nullptr));  // an old file is replaced
  // Tells a missing file from one with empty text, since both reads return a string.
  bool found = false;
  EXPECT_EQ(ReadHandOffFile(path, &found), u"kw newer");
  EXPECT_TRUE(found);
  // The first read uses the file up, so the same command is not carried out twice.
  EXPECT_EQ(ReadHandOffFile(path, &found), u"");
  EXPECT_FALSE(found);
}
