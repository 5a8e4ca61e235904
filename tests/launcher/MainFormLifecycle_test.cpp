/*
 * Checks which steps the main window takes at start and at exit, and in what order, by running the
 * lifecycle functions against a port that only records. Actions append a short text to one log,
 * while questions answer from fields that a test sets beforehand. TSettings switches single steps
 * on or off, and TLauncherFlags carries state from one phase to the next, so a test that runs
 * several phases passes the same flags to each. RunFormCreate comes first, then RunFormStarted;
 * RunFirstPaint deals with a pending send-to, and RunFormClose ends the run. Whole logs are
 * compared where the full order matters, and positions or presence elsewhere.
 */
#include "launcher/MainFormLifecycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qx;

namespace {

// The defaults describe an ordinary run: the hotkey is free, the workers end in time, the command
// window exists and the launcher sits at 200,200 on a 1920 x 1080 desktop. Tests change just the
// fields that their case is about.
class RecordingLifecycle : public LifecyclePort {
 public:
  std::vector<std::string> log;
  bool hotkeyTaken = false;
  String wizardSkin = u"wizard-skin";
  bool indexSources = false;
  bool alarm = false;
  bool dialogOpen = false;
  bool workersEnd = true;
  bool cmdWindow = true;
  bool editIni = false;
  int left = 200, top = 200, deskW = 1920, deskH = 1080;

  void Log(std::string s) { log.push_back(std::move(s)); }
  bool Has(const std::string& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
  // Position of s in the log; fails the test when absent.
  size_t At(const std::string& s) const {
    auto it = std::find(log.begin(), log.end(), s);
    EXPECT_NE(it, log.end()) << s;
    // A missing entry yields log.size(), since EXPECT_NE records the failure but doesn't stop the
    // test. The result may be compared, but must not be used as an index into log.
    return static_cast<size_t>(it - log.begin());
  }

  void StopAllHooks() override { Log("stop-hooks"); }
  void StartHook(int mode, int twice) override { Log("hook " + std::to_string(mode) + " " + std::to_string(twice)); }
  void SeedRandom() override { Log("seed"); }
  // No blank is added after "input", unlike in the other entries. An entry such as "input Started
  // in safemode" therefore shows that the text itself begins with a blank.
  void SetInputText(const String& t) override { Log("input" + ToUtf8(t)); }
  void RememberForegroundWindow() override { Log("remember"); }
  void SetHintHidePause(int ms) override { Log("hint " + std::to_string(ms)); }
  void ParseScanDirsAndTags() override { Log("scandirs"); }
  void ReadKeywords() override { Log("keywords"); }
  String OpenAppWizard() override {
    Log("wizard");
    return wizardSkin;
  }
  void SetDoubleBuffering(int d) override { Log("drawmode " + std::to_string(d)); }
  void SetMainPriority(int p) override { Log("priority " + std::to_string(p)); }
  void ParseSourceOrders() override { Log("orders"); }
  void SetPopUpPosition() override { Log("at-cursor"); }
  // Stores the position as well as logging it, so that a later GetWindowPosition sees the move and
  // a test can read the final place from left and top.
  void SetWindowPosition(int l, int t) override {
    left = l;
    top = t;
    Log("pos " + std::to_string(l) + "," + std::to_string(t));
  }
  void AddTrayIcon() override { Log("tray"); }
  void PrepareInputLine() override { Log("input-line"); }
  void SetDesign(const String& skin) override { Log("design " + ToUtf8(skin)); }
  // True means that the hotkey was registered. The attempt is logged even if it fails, which lets
  // a test check what happens right after it.
  bool RegisterMainHotkey(int mods, int key) override {
    Log("main-hotkey " + std::to_string(mods) + " " + std::to_string(key));
    return !hotkeyTaken;
  }
  void ShowWarning(const String& text, const String& caption) override { Log("warn " + ToUtf8(caption) + ": " + ToUtf8(text)); }
  void RegisterAllHotkeys() override { Log("keyword-hotkeys"); }
  void SetArrowCursor() override { Log("cursor"); }
  void SuppressFirstShow() override { Log("no-first-show"); }
  // The keep argument is not logged, so no test here notices a change to it.
  void ManageShowHide(bool show, bool keep, int lock) override {
    Log(std::string(show ? "show " : "hide ") + std::to_string(lock));
  }
  void LoadDefaultIcon() override { Log("icon"); }
  void CenterLauncher() override { Log("centre"); }
  void GetWindowPosition(int& l, int& t) override { l = left, t = top; }
  void GetDesktopSize(int& w, int& h) override { w = deskW, h = deskH; }
  void StartIconCacher() override { Log("icon-cacher"); }
  bool IndexHasSources() override { return indexSources; }
  void LoadScanCache() override { Log("load-cache"); }
  void StartIndexRefresh(bool force) override { Log(std::string("index") + (force ? " forced" : "")); }
  void StartInternetImport() override { Log("import"); }
  void JoinClipboardChain() override { Log("clip-chain"); }
  void ClearClipHistory() override { Log("clear-clips"); }
  void ReadClipBoard() override { Log("read-clips"); }
  bool AlarmPending() override { return alarm; }
  void EnableAlarmTimer() override { Log("alarm"); }
  void OfferSendToWord() override { Log("sendto"); }

  bool SettingsDialogExists() override { return dialogOpen; }
  void CancelUwpRefresh() override { Log("uwp-cancel"); }
  void StopTimers() override { Log("timers-off"); }
  // False stands for a worker that is still running when the wait is over.
  bool WaitForWorkers() override {
    Log("wait-workers");
    return workersEnd;
  }
  bool CommandWindowExists() override { return cmdWindow; }
  void ClearList() override { Log("clear-list"); }
  void CloseCommandWindow() override { Log("close-cmd"); }
  void WriteSettings() override { Log("write-settings"); }
  void BackupDataFiles() override { Log("backups"); }
  void SaveNotes() override { Log("notes"); }
  void FreeStoredLists() override { Log("free-stored"); }
  void SaveScanCache() override { Log("save-cache"); }
  void CleanUpHotkeys() override { Log("hotkeys-cleanup"); }
  void FreeRemainingLists() override { Log("free-rest"); }
  void RemoveTrayIcon() override { Log("tray-off"); }
  void UnregisterMainHotkey() override { Log("main-hotkey-off"); }
  void FreeTitleHint() override { Log("hint-off"); }
  bool EditIniRequested() override { return editIni; }
  void OpenIniFile() override { Log("open-ini"); }
  void FreeAlphaWindow() override { Log("alpha-off"); }
  void WriteClipBoard() override { Log("write-clips"); }
  void FreeClipHistory() override { Log("free-clips"); }
  void Terminate() override { Log("terminate"); }
};

// The whole start: what the window needs, then the rest once it shows.
void StartUp(RecordingLifecycle& port, TSettings& s, TLauncherFlags& f, const TStartArguments& args) {
  RunFormCreate(port, s, f, args);
  RunFormStarted(port, s, f, args);
}

TEST(FormCreate, OrderOfAPlainStart) {
  RecordingLifecycle port;
  TSettings s;
  TLauncherFlags f;
  // Index sources, an import address and a pending alarm are set so that the optional steps of the
  // second phase appear in the log too.
  s.autoindex = 3;
  s.importurl = u"https://example.org/k.qkw";
  port.indexSources = true;
  port.alarm = true;
  RunFormCreate(port, s, f, {});
  // Up to the show: no keyword, worker, cache, clipboard or alarm yet; the
  // keywords' hotkeys are taken, from the file.
  std::vector<std::string> expected = {"seed",        "remember", "hint 6666",         "drawmode 3",      "orders",
                                       "pos 200,200", "input-line", "design ", "main-hotkey 12 90", "keyword-hotkeys",
                                       "cursor",      "icon"};
  EXPECT_EQ(port.log, expected);
  EXPECT_TRUE(f.StartupDone);
  EXPECT_FALSE(f.ClipHistoryLoaded);
  RunFormStarted(port, s, f, {});
  // The keywords first, their tags with them, then the workers that read
  // them (the icon cacher).
  for (const char* step : {"keywords", "scandirs", "icon-cacher", "load-cache", "index", "import",
                           "clip-chain", "clear-clips", "read-clips", "alarm"})
    expected.push_back(step);
  // The expected list was extended, not replaced, so this compares both phases in one log and also
  // catches a create step that is run a second time.
  EXPECT_EQ(port.log, expected);
  // The flag turns true only in the second phase, along with the reading of the clips; closing
  // relies on it to decide whether the history may be written.
  EXPECT_TRUE(f.ClipHistoryLoaded);
  EXPECT_FALSE(f.SendToPending);
}

TEST(FormCreate, FirstStartRunsTheWizardBeforeTheDesignAndCentres) {
  RecordingLifecycle port;
  TSettings s;
  TLauncherFlags f;
  f.FirstStart = true;
  RunFormCreate(port, s, f, {});
  // The wizard waits for the user: the keywords are there before it.
  EXPECT_LT(port.At("keywords"), port.At("wizard"));
  // The skin chosen in the wizard is what SetDesign receives, so the wizard has to finish before
  // the design is applied.
  EXPECT_LT(port.At("wizard"), port.At("design wizard-skin"));
  EXPECT_TRUE(port.Has("centre"));
  // The same for "-wizard", any case.
  RecordingLifecycle again;
  // New flags leave FirstStart unset: the switch alone opens the wizard, but centring belongs to
  // the first start.
  TLauncherFlags g;
  RunFormCreate(again, s, g, {u"-WIZARD"});
  EXPECT_TRUE(again.Has("design wizard-skin"));
  EXPECT_FALSE(again.Has("centre"));
}

TEST(FormCreate, HotkeysAfterTheDesignAndATakenHotkeyWarnsOnce) {
  RecordingLifecycle port;
  port.hotkeyTaken = true;
  TSettings s;
  TLauncherFlags f;
  RunFormCreate(port, s, f, {});
  EXPECT_LT(port.At("design "), port.At("main-hotkey 12 90"));
  // The warning waits for the user: the keywords are built just before it.
  EXPECT_EQ(port.At("keywords"), port.At("main-hotkey 12 90") + 1);
  EXPECT_EQ(port.At("warn Warning: Unable to assign hotkey."), port.At("keywords") + 1);
  EXPECT_TRUE(f.StartupDone);

  RecordingLifecycle none;
  // With hotkey 0 nothing is registered, so there is no warning to wait for and the keywords are
  // not read early; they are left to RunFormStarted.
  s.hotkey = 0;
  RunFormCreate(none, s, f, {});
  EXPECT_FALSE(none.Has("main-hotkey 12 0"));
  EXPECT_FALSE(none.Has("keywords"));
}

TEST(FormCreate, SafeMode) {
  RecordingLifecycle port;
  TSettings s;
  s.hookwin = 3;
  TLauncherFlags f;
  StartUp(port, s, f, {u"-SafeMode"});
  // Index 1 is the entry right after "seed", the place where a plain start logs "remember".
  EXPECT_EQ(port.log[1], "input Started in safemode");
  EXPECT_FALSE(port.Has("remember"));
  // hookwin is 3, which would start this hook in a normal run, so its absence is due to safe mode.
  EXPECT_FALSE(port.Has("hook 3 350"));
  EXPECT_TRUE(port.Has("centre"));
  EXPECT_FALSE(port.Has("read-clips"));
  EXPECT_TRUE(port.Has("clear-clips"));
  // The history was not read, so it must not be written over at exit.
  EXPECT_FALSE(f.ClipHistoryLoaded);
  // Uses the flags from the start above. Writing now would replace the stored history with the
  // list that clear-clips emptied.
  ASSERT_TRUE(RunFormClose(port, s, f));
  EXPECT_FALSE(port.Has("write-clips"));
}

TEST(FormCreate, HiddenStartAndSendTo) {
  struct Case {
    const char16_t* arg;
    bool hide;
    bool hidden;
    bool sendTo;
  };
  // "-s" hides the window only if the hide setting is on as well. Its case matters: "-S" is no
  // switch and is treated like a file name, as a send-to candidate. "-r" and "-I" are known
  // switches and leave nothing pending.
  const Case cases[] = {
      {u"-s", true, true, false},   {u"-s", false, false, false}, {u"-S", true, false, true},
      {u"-r", true, false, false},  {u"-I", true, false, false},  {u"C:\\tools\\x.exe", true, false, true},
      {u"", true, false, false},
  };
  for (const Case& c : cases) {
    RecordingLifecycle port;
    TSettings s;
    s.hide = c.hide;
    TLauncherFlags f;
    RunFormCreate(port, s, f, {c.arg});
    // A hidden start needs both entries, the suppressed first show and the hide call, so one
    // without the other counts as not hidden.
    EXPECT_EQ(port.Has("no-first-show") && port.Has("hide 230"), c.hidden) << ToUtf8(c.arg);
    EXPECT_EQ(f.SendToPending, c.sendTo) << ToUtf8(c.arg);
    RunFirstPaint(port, f);
    // The second paint checks that the offer is made once: the first one has to clear the pending
    // state, or every repaint would ask the user again.
    RunFirstPaint(port, f);
    EXPECT_EQ(std::count(port.log.begin(), port.log.end(), "sendto"), c.sendTo ? 1 : 0) << ToUtf8(c.arg);
  }
}

TEST(FormCreate, PositionAndConditionalSteps) {
  RecordingLifecycle port;
  TSettings s;
  s.posx = 5000;
  s.posy = 100;
  s.priority = 1;
  s.alwaystrayicon = true;
  s.nolisticoncache = true;
  s.importurlfast = true;
  s.importurl = u"https://example.org/k.qkw";
  s.clipboardsniffer = false;
  s.autoindex = 2;
  port.indexSources = true;
  TLauncherFlags f;
  StartUp(port, s, f, {});
  // 5000 lies beyond the desktop width of 1920, so the window is brought back to 300, while the
  // valid top of 100 is kept.
  EXPECT_EQ(port.left, 300);
  EXPECT_EQ(port.top, 100);
  EXPECT_TRUE(port.Has("priority 1"));
  EXPECT_LT(port.At("tray"), port.At("design "));
  // Each step is missing for its own reason: nolisticoncache stops the icon cacher, importurlfast
  // the import despite its address, clipboardsniffer = false the clipboard chain, and autoindex =
  // 2 the refresh. The cache is still loaded, so the list isn't empty.
  for (const char* absent : {"icon-cacher", "import", "clip-chain", "index"}) EXPECT_FALSE(port.Has(absent)) << absent;
  EXPECT_TRUE(port.Has("load-cache"));

  RecordingLifecycle cursor;
  s.popatcursor = true;
  RunFormCreate(cursor, s, f, {});
  EXPECT_TRUE(cursor.Has("at-cursor"));
}

TEST(StartConfiguredHooks, ModesFromHookwinAndGamingMode) {
  struct Case {
    int hookwin, gaming;
    bool keep;
    std::vector<std::string> expected;
  };
  // Gaming mode 2 starts hook 7. A hookwin of 3 is then left out, but 9 runs beside it, started
  // second. When keep is false the running hooks are stopped first, even if none is started
  // afterwards, as the last row shows.
  const Case cases[] = {
      {0, 0, true, {}},
      {3, 0, true, {"hook 3 350"}},
      {9, 2, true, {"hook 7 350", "hook 9 350"}},
      {3, 2, true, {"hook 7 350"}},
      {3, 0, false, {"stop-hooks", "hook 3 350"}},
      {0, 0, false, {"stop-hooks"}},
  };
  for (const Case& c : cases) {
    RecordingLifecycle port;
    TSettings s;
    s.hookwin = c.hookwin;
    s.gamingmode = c.gaming;
    StartConfiguredHooks(c.keep, s, port);
    EXPECT_EQ(port.log, c.expected) << c.hookwin << "/" << c.gaming;
  }
}

TEST(FormClose, OrderOfTheShutdown) {
  RecordingLifecycle port;
  port.editIni = true;
  TSettings s;
  s.shutdowns = 4;
  TLauncherFlags f;
  f.StartupDone = true;
  f.ClipHistoryLoaded = true;
  ASSERT_TRUE(RunFormClose(port, s, f));
  // The order protects the data: timers, hooks and workers stop before the lists they may use are
  // cleared, and the settings, notes and cache are written before the remaining lists are freed.
  // The clips are written just before their history is freed, and the ini file opens only after
  // the settings are in it.
  const std::vector<std::string> expected = {
      "uwp-cancel", "timers-off", "stop-hooks", "wait-workers", "clear-list", "close-cmd", "write-settings",
      "backups", "notes", "free-stored", "save-cache", "hotkeys-cleanup", "free-rest", "tray-off",
      "main-hotkey-off", "hint-off", "open-ini", "alpha-off", "write-clips", "free-clips", "terminate"};
  EXPECT_EQ(port.log, expected);
  EXPECT_EQ(s.shutdowns, 5);
  EXPECT_TRUE(f.MainWindowClosing);
}

TEST(FormClose, RefusedWhileClosingOrWhileTheSettingsDialogIsOpen) {
  RecordingLifecycle port;
  TSettings s;
  TLauncherFlags f;
  port.dialogOpen = true;
  // A refusal must leave no trace: with MainWindowClosing set here, the later attempt would be
  // refused as well.
  EXPECT_FALSE(RunFormClose(port, s, f));
  EXPECT_TRUE(port.log.empty());
  EXPECT_FALSE(f.MainWindowClosing);
  // Not queued: after the dialog is gone the user closes again.
  port.dialogOpen = false;
  EXPECT_TRUE(RunFormClose(port, s, f));
  port.log.clear();
  // MainWindowClosing is still set from the successful close, so a second one does nothing. The
  // counter below confirms that only one shutdown was counted.
  EXPECT_FALSE(RunFormClose(port, s, f));
  EXPECT_TRUE(port.log.empty());
  EXPECT_EQ(s.shutdowns, 1);
}

TEST(FormClose, AWorkerOutlivingTheWaitKeepsTheListsAlive) {
  RecordingLifecycle port;
  // A running worker may still read the lists, so neither of the two free steps may run; the
  // memory is left to the end of the process. The other fields and settings switch off steps that
  // have nothing to do with the worker.
  port.workersEnd = false;
  port.cmdWindow = false;
  TSettings s;
  s.cacheindex = false;
  s.hotkey = 0;
  TLauncherFlags f;
  ASSERT_TRUE(RunFormClose(port, s, f));
  EXPECT_FALSE(port.Has("free-stored"));
  EXPECT_FALSE(port.Has("free-rest"));
  EXPECT_FALSE(port.Has("close-cmd"));
  EXPECT_FALSE(port.Has("save-cache"));
  EXPECT_FALSE(port.Has("main-hotkey-off"));
  // The data is still written and the hotkeys still withdrawn.
  EXPECT_TRUE(port.Has("write-settings"));
  EXPECT_TRUE(port.Has("hotkeys-cleanup"));
  EXPECT_EQ(port.log.back(), "terminate");
}

// Both conditions are needed: start-up must be done, and the second argument must say that the
// session may end. Before StartupDone is set the answer is no, even if Windows is ending.
TEST(QueryEndSession, WritesOnlyAfterStartUpWhenWindowsMayEnd) {
  TLauncherFlags f;
  EXPECT_FALSE(SaveOnQueryEndSession(f, true));
  f.StartupDone = true;
  EXPECT_TRUE(SaveOnQueryEndSession(f, true));
  EXPECT_FALSE(SaveOnQueryEndSession(f, false));
}

}  // namespace
