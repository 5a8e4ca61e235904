#include "store/Index.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/IndexStores.h"
#include "common/TempDir.h"
#include "store/Exclude.h"
#include "store/ItemLines.h"
#include "store/SettingsFile.h"
#include "support/MyShellCtrlsFakes.h"
#include "support/TextFile.h"

using namespace qx;
using qxtest::FakeShellTree;
using qxtest::ScanFlagsGuard;

namespace {

struct FakeIndexSystem : IndexSystemPort {
  int version = 20;
  unsigned mode = 5;
  std::vector<String> log;
  unsigned SuppressCriticalErrors() override {
    log.push_back(u"errors off");
    return std::exchange(mode, 1u);
  }
  void RestoreErrorMode(unsigned previous) override {
    log.push_back(u"errors " + IntToStr(previous));
    mode = previous;
  }
  int WindowsVersionCode() override { return version; }
  String AppDataFolder() override { return u"C:\\AppData"; }
  String ExpandPathVariables(const String& text) override { return ReplaceAll(text, u"%root%", u"C:"); }
  bool DirectoryExists(const String& path) override { return !StartsText(u"C:\\Missing", path); }
  void RefreshUwpApps(const String& folder) override { log.push_back(u"uwp " + folder); }
  void AddPlacesItem(const String& root, ScanSink& target, const TScanSettings&) override {
    TScannedItem item;
    item.name = root;
    item.title = u"Places";
    target.Add(root + u"Places", std::move(item));
  }
  void Sleep(int ms) override { log.push_back(u"sleep " + IntToStr(ms)); }
};

FakeShellTree WindowsTree() {
  FakeShellTree t;
  const String quick = u"C:\\AppData\\Microsoft\\Internet Explorer\\Quick Launch";
  t.Add(quick, u"q.lnk", false);
  t.Add(quick, u"q.scf", false);
  t.Add(quick, u"q.exe", false);
  t.SetFolderPath(u"rfProfile", u"C:\\Users\\me");
  t.Add(u"rfProfile", u"Docs", true, u"C:\\Users\\me\\Docs");
  t.Add(u"rfProfile", u"f.txt", false, u"C:\\Users\\me\\f.txt");
  t.Add(u"C:\\Users\\me\\Docs", u"inner.lnk", false);
  t.SetFolderPath(u"rfStartMenu", u"C:\\SM");
  t.Add(u"rfStartMenu", u"Programs", true, u"C:\\SM\\Programs");
  t.Add(u"C:\\SM\\Programs", u"x.lnk", false);
  t.Add(u"rfCommonStartMenu", u"y.lnk", false, u"C:\\CSM\\y.lnk");
  t.Add(u"rfDesktop", u"z.lnk", false, u"C:\\Desk\\z.lnk");
  t.Add(u"rfDesktop", u"z.txt", false, u"C:\\Desk\\z.txt");
  t.Add(u"rfPersonal", u"P", true, u"C:\\Pers\\P");
  t.Add(u"rfPersonal", u"p.txt", false, u"C:\\Pers\\p.txt");
  t.Add(u"rfFonts", u"f.ttf", false, u"C:\\Fonts\\f.ttf");
  t.Add(u"C:\\items", u"sub", true);
  t.Add(u"C:\\items", u"i.exe", false);
  t.Add(u"C:\\items", u"i.txt", false);
  t.Add(u"C:\\items\\sub", u"j.exe", false);
  t.Add(u"C:\\items\\sub", u"deeper", true);
  t.Add(u"C:\\items\\sub\\deeper", u"k.exe", false);
  t.Add(u"C:\\bad", u"never.exe", false);
  t.Add(u"C:\\more", u"m.txt", false);
  t.Add(u"C:\\Data\\Apps", u"app.lnk", false);
  return t;
}

TIndexBuildInput WindowsInput() {
  TIndexBuildInput in;
  in.indexextraitems = u"rfDesktop, rfPersonal ,,rfFonts";
  in.scanItems = {
      {u"%root%\\items", u"exe;\\", u"", u"1"},
      {u"C:\\bad", u"", u"", u"x"},  // damaged level: this folder only is skipped
      {u"C:\\Missing", u"", u"", u"0"},
      {u"C:\\more", u"*", u"", u"0"},
  };
  in.dataFolder = u"C:\\Data\\";
  return in;
}

StringList Names(const TShellItemList& list) {
  StringList out;
  for (const auto& row : list) out.push_back(row.obj ? row.obj->name : u"<none>");
  return out;
}

StringList Names(const TIndexStore& index) {
  StringList out;
  for (size_t i = 0; i < index.Count(); ++i) out.push_back(index.HasItem(i) ? String(index.Name(i)) : u"<none>");
  return out;
}

}  // namespace

TEST(BuildIndex, OrderOfTheSourcesAndTheirFilters) {
  ScanFlagsGuard guard;
  FakeShellTree tree = WindowsTree();
  FakeIndexSystem sys;
  TShellItemList list;
  TScanTarget target(list);
  BuildIndex(target, WindowsInput(), {tree, sys, nullptr});
  EXPECT_EQ(Names(list), (StringList{
                             u"rfMyComputer", u"rfPersonal", u"rfControlPanel", u"rfNetwork", u"rfDesktop",
                             u"q.lnk", u"q.scf",  // Quick Launch: ".scf.lnk"
                             u"Docs",             // the profile: its own folders only
                             u"x.lnk", u"y.lnk",  // the start menus, ".lnk", with sub-folders
                             u"z.lnk",            // rfDesktop: ".lnk"
                             u"P",                // rfPersonal: folders only
                             u"f.ttf",            // any other root: all entries
                             u"j.exe", u"deeper", u"sub", u"i.exe",  // level 1, folders listed ("\")
                             u"m.txt",            // after the damaged entry
                             u"app.lnk",          // the packaged apps
                         }));
  EXPECT_EQ(sys.log, (StringList{u"errors off", u"uwp C:\\Data\\Apps", u"errors 5"}));
  // Scanned items keep the folder they were listed in as their root.
  EXPECT_EQ(list.Objects(list.IndexOf(u"i.exe\\items"))->root, u"C:\\items\\");
}

TEST(BuildIndex, OlderWindowsAndSettingsThatLeaveSourcesOut) {
  ScanFlagsGuard guard;
  FakeShellTree tree = WindowsTree();
  FakeIndexSystem sys;
  sys.version = 7;  // XP: no profile, no packaged apps
  TIndexBuildInput in = WindowsInput();
  in.indexextraitems.clear();
  TShellItemList list;
  TScanTarget target(list);
  BuildIndex(target, in, {tree, sys, nullptr});
  const StringList names = Names(list);
  EXPECT_EQ(std::count(names.begin(), names.end(), u"Docs"), 0);
  EXPECT_EQ(names.back(), u"m.txt");
  EXPECT_EQ(sys.log, (StringList{u"errors off", u"errors 5"}));

  // Without the Windows items only the configured folders and the apps.
  sys.version = 1;  // unrecognised counts as new
  in.scanwindowsitems = false;
  TShellItemList own;
  TScanTarget ownTarget(own);
  BuildIndex(ownTarget, in, {tree, sys, nullptr});
  EXPECT_EQ(Names(own), (StringList{u"j.exe", u"deeper", u"sub", u"i.exe", u"m.txt", u"app.lnk"}));
}

// The key joins name and folder name: two files whose two parts only join to
// the same text are both kept; the same name in folders of the same name is
// one entry, the first found.
TEST(BuildIndex, KeysKeepFilesApartThatJoinToTheSameText) {
  ScanFlagsGuard guard;
  FakeShellTree tree;
  tree.Add(u"C:\\py", u"os", true);
  tree.Add(u"C:\\py", u"ios", true);
  tree.Add(u"C:\\py", u"a", true);
  tree.Add(u"C:\\py", u"b", true);
  tree.Add(u"C:\\py\\os", u"__init__.pyi", false);
  tree.Add(u"C:\\py\\ios", u"__init__.py", false);
  tree.Add(u"C:\\py\\a", u"lib", true);
  tree.Add(u"C:\\py\\b", u"lib", true);
  tree.Add(u"C:\\py\\a\\lib", u"x.txt", false);
  tree.Add(u"C:\\py\\b\\lib", u"X.TXT", false);
  FakeIndexSystem sys;
  TIndexBuildInput in;
  in.scanwindowsitems = false;
  in.indexuwp = false;
  in.scanItems = {{u"C:\\py", u"py;pyi;txt", u"", u"3"}};
  const auto fresh = BuildFreshIndex(in, {tree, sys, nullptr}, false);
  EXPECT_EQ(Names(*fresh.list), (StringList{u"__init__.pyi", u"__init__.py", u"x.txt"}));
}

TEST(RefreshIndex, FirstBuildAndRebuildReplacement) {
  ScanFlagsGuard guard;
  FakeShellTree tree = WindowsTree();
  FakeIndexSystem sys;
  const TIndexPorts ports{tree, sys, nullptr};
  TIndexBuildInput in = WindowsInput();
  in.scanwindowsitems = false;

  WaitForReleasedIndexes();
  const int liveBefore = TIndexStore::Live();
  std::unique_ptr<TIndexStore> index;
  auto first = BuildFreshIndex(in, ports, false);
  EXPECT_TRUE(first.completed);
  EXPECT_EQ(sys.log.front(), u"errors off");  // no pause before a first build
  InstallIndex(index, std::move(first.list), first.completed);
  ASSERT_TRUE(index);
  EXPECT_EQ(index->Count(), 6u);

  // A rebuild pauses first, and leaves the shown index alone until installed.
  const TIndexStore* shown = index.get();
  in.scanItems.pop_back();
  sys.log.clear();
  auto second = BuildFreshIndex(in, ports, true);
  EXPECT_EQ(sys.log.front(), u"sleep 200");
  EXPECT_EQ(shown->Count(), 6u);
  InstallIndex(index, std::move(second.list), second.completed);
  EXPECT_EQ(index->Count(), 5u);
  // The index let go is freed off this thread, and only it.
  WaitForReleasedIndexes();
  EXPECT_EQ(TIndexStore::Live(), liveBefore + 1);

  // A build cut short by closing never replaces a complete index...
  ShutdownStopRequested = true;
  auto cut = BuildFreshIndex(in, ports, true);
  EXPECT_FALSE(cut.completed);
  InstallIndex(index, std::move(cut.list), cut.completed);
  EXPECT_EQ(index->Count(), 5u);
  // ...but is better than none at all.
  std::unique_ptr<TIndexStore> none;
  auto partial = BuildFreshIndex(in, ports, false);
  InstallIndex(none, std::move(partial.list), partial.completed);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Count(), 0u);
  // The partial one that was not taken is freed as well.
  WaitForReleasedIndexes();
  EXPECT_EQ(TIndexStore::Live(), liveBefore + 2);
}

// The user's exclude list reaches the index scan of the running program: the
// rules are built when the settings are read at start.
TEST(RefreshIndex, ExcludeListFromTheSettingsFileSkipsFolders) {
  ScanFlagsGuard guard;
  qxtest::TempDir exe;
  ASSERT_TRUE(WriteTextFile(exe.file(kSettingsFileName),
                            u"[Setup]\r\nexcludelist=nothing;Sub\r\nexcludetype=1\r\n"));
  const String savedExe = ExeFolder;
  const TSettings savedSettings = Settings;
  ExeFolder = exe.str();
  ResetAppDataFolder();
  ReadSettings(false, {});

  FakeShellTree tree = WindowsTree();
  FakeIndexSystem sys;
  TIndexBuildInput in = WindowsInput();
  in.scanwindowsitems = false;
  const StringList names = Names(*BuildFreshIndex(in, TIndexPorts{tree, sys, &PassesScanExcludeList}, false).list);

  ExeFolder = savedExe;
  ResetAppDataFolder();
  Settings = savedSettings;
  RebuildExcludeItems();
  EXPECT_TRUE(PassesScanExcludeList(u"C:\\items\\sub"));

  // "C:\items\sub" and everything below it is left out; its neighbours stay.
  EXPECT_NE(std::find(names.begin(), names.end(), u"i.exe"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), u"j.exe"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), u"k.exe"), names.end());
}

TEST(TestScanItem, ScansOneFolderAndResetsTheFlags) {
  ScanFlagsGuard guard;
  FakeShellTree tree = WindowsTree();
  FakeIndexSystem sys;
  TShellItemList list;
  ScanStopRequested = true;  // a stop left from an earlier test is cleared first
  EXPECT_EQ(TestScanItem(u"%root%\\items", u"2", u"exe", list, {}, {tree, sys, nullptr}), 6);
  EXPECT_EQ(Names(list), (StringList{u"j.exe", u"k.exe", u"i.exe"}));
  EXPECT_EQ(ScannedItemCount.load(), 0);
  EXPECT_FALSE(ScanStopRequested.load());
  EXPECT_EQ(TestScanItem(u"C:\\items", u"two", u"exe", list, {}, {tree, sys, nullptr}), 0);
}

TEST(ScanCache, RoundTripAndDamagedLines) {
  qxtest::TempDir dir;
  const String file = dir.file(kScanCacheFileName);
  std::vector<std::unique_ptr<TMyShellItem>> items;
  items.push_back(qxtest::ShellItemAt(u"Caf\u00e9 <1>", u"::{X}\\::{Y}"));
  items[0]->root = u"rfControlPanel";
  items[0]->ps = "RAbc-_";
  items[0]->title = u"Control panel";
  items[0]->liconid = 4;
  items.push_back(nullptr);  // no object
  const auto index = qxtest::IndexStoreOf(items);

  EXPECT_FALSE(SaveScanCache(file, index.get(), true));  // safe mode
  EXPECT_FALSE(FileExists(file));
  EXPECT_FALSE(SaveScanCache(file, nullptr, false));
  ASSERT_TRUE(SaveScanCache(file, index.get(), false));
  const std::string bytes = *ReadFileBytes(file);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

  std::unique_ptr<TIndexStore> loaded;
  LoadScanCache(file, loaded, true);
  EXPECT_FALSE(loaded);
  LoadScanCache(file, loaded, false);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->Count(), 1u);
  EXPECT_EQ(loaded->Name(0), u"Caf\u00e9 <1>");
  const auto backItem = loaded->Item(0);
  ASSERT_TRUE(backItem);
  const TMyShellItem& back = *backItem;
  EXPECT_EQ(back.root, u"rfControlPanel");
  EXPECT_EQ(back.path, u"::{X}\\::{Y}");
  EXPECT_EQ(back.ps, "RAbc-_");
  EXPECT_EQ(back.title, u"");
  EXPECT_EQ(back.liconid, kIconNotLookedUp);

  // A line that is not a shell item line gives an entry of its "exe1" text
  // without object; loading replaces what the index held.
  ASSERT_TRUE(WriteTextFile(file, u"<exet>1</exet><exe1>A</exe1>\r\n<exet>2</exet><exe1>B</exe1>\r\n\r\n"));
  LoadScanCache(file, loaded, false);
  EXPECT_EQ(Names(*loaded), (StringList{u"A", u"<none>"}));
  EXPECT_EQ(loaded->Name(1), u"B");
  DeleteFileAt(file);
  LoadScanCache(file, loaded, false);  // no file: unchanged
  EXPECT_EQ(loaded->Count(), 2u);
}

TEST(FolderCache, ListsASpecialFolderAtMostOncePer90Seconds) {
  ScanFlagsGuard guard;
  FakeShellTree tree = WindowsTree();
  TFolderCache cache;
  const TScanContext context{tree, {1, true, false}, nullptr};
  RefreshFolderCache(cache, u"rfDesktop", u".lnk", 1000, context);
  ASSERT_TRUE(cache.items);
  EXPECT_EQ(Names(*cache.items), StringList{u"z.lnk"});
  RefreshFolderCache(cache, u"rfDesktop", u".lnk", 90999, context);
  EXPECT_EQ(tree.calls.size(), 1u);
  RefreshFolderCache(cache, u"rfdesktop", u".lnk", 2000, context);  // another text: listed again
  RefreshFolderCache(cache, u"rfdesktop", u"", 92000, context);
  EXPECT_EQ(tree.calls.size(), 3u);
  EXPECT_EQ(cache.items->Count(), 2);
  // A path that names no folder leaves the cache empty without listing.
  RefreshFolderCache(cache, u"C:\\NoSuchFolder\\", u"", 200000, context);
  EXPECT_EQ(tree.calls.size(), 3u);
  EXPECT_EQ(cache.items->Count(), 0);
}

TEST(IndexTriggers, StartActivationAndDesign) {
  TSettings s;
  const struct {
    bool windowsItems, folders;
    int autoindex;
    bool atStart, onActivation;
  } cases[] = {
      {true, false, 1, true, false}, {true, false, 2, false, true}, {false, true, 3, true, true},
      {false, false, 3, false, false}, {true, false, 4, false, false}, {true, true, 5, true, false},
      {true, true, 0, false, false},
  };
  for (const auto& c : cases) {
    s.scanwindowsitems = c.windowsItems;
    s.autoindex = c.autoindex;
    EXPECT_EQ(IndexAtStart(s, c.folders), c.atStart) << c.autoindex;
    EXPECT_EQ(IndexOnActivation(s, c.folders), c.onActivation) << c.autoindex;
  }
  s.scanwindowsitems = true;
  EXPECT_TRUE(IndexOnDesignApplied(s, false));
  EXPECT_FALSE(IndexOnDesignApplied(s, true));
  s.scanwindowsitems = false;
  EXPECT_FALSE(IndexOnDesignApplied(s, false));
}

TEST(IndexTimers, IdleRefreshOncePerIdlePeriod) {
  constexpr int64_t kMin = 60000;
  // autoindex 4, indexidle 15: ticks every 10 s through one long idle period.
  std::optional<int64_t> last;
  std::vector<int64_t> started;
  for (int64_t idle = 0; idle <= 40 * kMin; idle += 10000) {
    const int64_t now = 1000000 + idle;
    const auto step = IdleTimerStep(false, 4, 15, static_cast<uint32_t>(idle), now, last);
    EXPECT_FALSE(step.switchOff);
    if (step.startRefresh) {
      started.push_back(idle);
      last = now;
    }
  }
  ASSERT_EQ(started.size(), 1u);
  EXPECT_GT(started[0], 15 * kMin);
  EXPECT_LT(started[0], 15 * kMin + 30000);

  // The next idle period starts a refresh again; one right after the last does not.
  EXPECT_TRUE(IdleTimerStep(false, 5, 15, 15 * kMin + 5000, *last + 20 * kMin, last).startRefresh);
  EXPECT_FALSE(IdleTimerStep(false, 4, 15, 15 * kMin + 5000, *last + 10 * kMin, last).startRefresh);
  EXPECT_FALSE(IdleTimerStep(false, 4, 15, 15 * kMin, 0, std::nullopt).startRefresh);  // not above
  EXPECT_TRUE(IdleTimerStep(false, 3, 15, 15 * kMin + 5000, 0, std::nullopt).switchOff);
  const auto closing = IdleTimerStep(true, 3, 15, 15 * kMin + 5000, 0, std::nullopt);
  EXPECT_FALSE(closing.switchOff || closing.startRefresh);
}

TEST(IndexTimers, ProgressTextAfterARefresh) {
  const String started = kRefreshStartedText;
  auto running = CommandTimerStep(false, true, started, 3);
  EXPECT_FALSE(running.input);
  EXPECT_FALSE(running.switchOff);
  auto done = CommandTimerStep(false, false, started, 1234);
  EXPECT_EQ(done.input, u"Indexed items: 1234");
  EXPECT_TRUE(done.switchOff);
  EXPECT_EQ(CommandTimerStep(false, false, started, std::nullopt).input, u"Indexed items: None");
  // The user typed over the notice: the timer stops without touching the input.
  auto typed = CommandTimerStep(false, true, u"calc", 3);
  EXPECT_FALSE(typed.input);
  EXPECT_TRUE(typed.switchOff);
  EXPECT_FALSE(CommandTimerStep(true, false, started, 3).switchOff);
}
