// The assembled command families, driven end to end through a real engine
// and interpreter with a recording main window. Power and system actions are
// recording stand-ins: none of them may run for real here.
#include "launcher/win/CommandFamilies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmdwindow/BrowserFakes.h"
#include "common/TempDir.h"
#include "engine/CalcFront.h"
#include "engine/ExecuteFakes.h"
#include "engine/win/WindowControl_win.h"
#include "store/KeywordList.h"

using namespace qx;

namespace {

// The logs and failure messages are UTF-8, while the program's own strings are UTF-16.
std::string U8(const String& s) { return ToUtf8(s); }

// One object plays all the window interfaces and the input line, so calls made through different
// interfaces land in a single log in the order they happened. Methods that log nothing give fixed
// answers, such as an active launcher that is not closing.
class RecordingHost final : public TLauncherStateHost,
                            public TLauncherMessageHost,
                            public TLauncherLayoutHost,
                            public TCommandWindowHost,
                            public TLauncherSubsystemHost,
                            public TLauncherDialogHost,
                            public TFamilyInputLine {
 public:
  std::vector<std::string> log;
  // Holds what the input line would show. Many commands answer by writing here, so tests read it
  // as the command's reply and empty it before a call whose answer could be mistaken for an
  // earlier one.
  String input;
  // Stays null except in the test that makes real windows; a window stored here is destroyed by
  // TearDown.
  HWND main = nullptr;
  HWND prev = nullptr;

  // Compares whole entries. An entry with changing text after its prefix, such as an error
  // message, has to be searched for by hand.
  bool Logged(const std::string& s) const {
    for (const auto& l : log)
      if (l == s) return true;
    return false;
  }
  void Log(std::string s) { log.push_back(std::move(s)); }

  HWND MainWindowHandle() override { return main; }
  HWND ApplicationWindowHandle() override { return main; }
  bool IsProgramWindow(HWND w) override { return w == main; }
  // Gives null once the window is gone, while the stored variant below returns the remembered
  // handle unchecked. Code that uses the stored one must expect a handle that is no longer valid.
  HWND ForegroundBeforeShow() override { return IsWindow(prev) ? prev : nullptr; }
  HWND StoredForegroundBeforeShow() override { return prev; }
  void RememberForegroundWindow() override { Log("remember-front"); }
  bool IsAppActive() override { return true; }
  bool MainWindowActive() override { return true; }
  bool Closing() override { return false; }
  void ProcessMessages() override {}

  // Replaces the whole text and logs whether it was to be selected, so a test can check either the
  // final text or the way it got there.
  void SetNewWord(const String& text, bool selectAll) override {
    input = text;
    Log("newword:" + U8(text) + (selectAll ? " (all)" : ""));
  }
  void SelectAllInput() override { Log("select-all"); }
  void ResetCurrentSearch() override {
    input.clear();
    Log("reset-search");
  }
  String CopyInputSelection() override { return {}; }
  void CutInputSelection() override {}
  void PasteIntoInput() override {}
  void CaretToInputStart() override {}
  void FocusInput() override { Log("focus-input"); }
  void ShowTextInMemo(const String& text) override { Log("memo:" + U8(text)); }

  void ShowToast(const String& text) override { Log("toast:" + U8(text)); }
  void ShowMessage(const String& text) override { Log("message:" + U8(text)); }
  void ShowError(const String& text) override { Log("error:" + U8(text)); }
  void SetStatePanel() override { Log("state-panel"); }
  void UpdateBadges() override {}

  void ShowIfInactive() override { Log("show-if-inactive"); }
  void ShowLauncher() override { Log("show"); }
  void HideDropDownList() override { Log("hide-dropdown"); }
  TRect LauncherBounds() override { return RectAt(100, 100, 400, 60); }
  int LauncherClientWidth() override { return 400; }
  void SetLauncherPosition(int left, int top) override {
    Log("launcher-at:" + std::to_string(left) + "," + std::to_string(top));
  }
  void ApplyDesign(const String& sender, int listHeight) override {
    Log("design:" + U8(sender) + "," + std::to_string(listHeight));
  }
  void DisplayList() override {}
  int ListBorderSize() override { return 1; }
  int ScaleDpi(int value) override { return value; }
  // A test sets this to true when a command should find the command window in existence; it is
  // still reported as not visible.
  bool commandWindow = false;
  bool CommandWindowExists() override { return commandWindow; }
  bool CommandWindowVisible() override { return false; }
  int CommandWindowClientHeight() override { return -1; }

  void SaveSettings() override { Log("save-settings"); }
  void OpenSettingsFileAfterShutdown() override {}
  void StartConfiguredHooks() override { Log("hooks"); }
  void SetIncognitoMode(bool on, bool) override { Log(std::string("incognito:") + (on ? "on" : "off")); }
  void SetPinImage(bool, const String&) override {}
  std::optional<String> ChoosePinFile() override { return std::nullopt; }
  // Answers that the refresh started, although nothing is indexed.
  bool StartIndexRefresh(bool) override {
    Log("index-refresh");
    return true;
  }
  void EnableIndexProgressTimer() override {}
  void SetAlarmTimerEnabled(bool on) override { Log(std::string("alarm-timer:") + (on ? "on" : "off")); }
  void ClearClipboardHistory() override {}

  void OpenSettingsTask(TSettingsTask task) override { Log("settings-task:" + std::to_string(int(task))); }
  void OpenSettingsItem(const TMyOpenSettingsItem&) override {}
  void AddNewKeyWord(const String&, const String&, const String&) override {}
  void OpenNotes(const String& text) override { Log("notes:" + U8(text)); }
  String NotesLocation() override { return {}; }
  std::optional<int> NotesMemoLines() override { return std::nullopt; }
  void ShowEditWindow(bool) override {}
  void PopupMainMenuAtInput() override {}
  void CloseMainWindow() override { Log("close"); }
};

class RecordingPower final : public PowerPort {
 public:
  std::vector<std::string> log;
  // Succeeds, so that the caller goes on to the power action itself. The shared log then shows
  // whether the privilege was asked for before the action.
  bool EnableShutdownPrivilege() override {
    log.push_back("privilege");
    return true;
  }
  void LogOff() override { log.push_back("logoff"); }
  void Suspend() override { log.push_back("suspend"); }
  void Hibernate() override { log.push_back("hibernate"); }
  void Reboot() override { log.push_back("reboot"); }
  void ShutDown() override { log.push_back("shutdown"); }
  void MonitorOff() override { log.push_back("monitor-off"); }
  void CloseMainWindow() override { log.push_back("close"); }
};

class RecordingSystem final : public SystemActionsPort {
 public:
  std::vector<std::string> log;
  // The level is kept between calls, so reading after setting gives the new value. It starts at
  // 0.25 so that a later answer of 50 can come only from the test's own change.
  double volume = 0.25;
  void EmptyRecycleBin() override { log.push_back("recycle"); }
  void PressKey(uint8_t vk) override { log.push_back("key:" + std::to_string(vk)); }
  void PressWindowsS() override { log.push_back("win+s"); }
  void StartScreenSaver() override { log.push_back("screensaver"); }
  void LockWorkstation() override { log.push_back("lock"); }
  double GetMasterVolume() override { return volume; }
  void SetMasterVolume(double level) override {
    volume = level;
    // Adding 0.5 rounds to the nearest percent. A plain cast would cut off: 0.29 * 100 is slightly
    // below 29 in floating point and would be logged as 28.
    log.push_back("volume:" + std::to_string(int(level * 100 + 0.5)));
  }
  void CdTrayOpenClose(const String& drive, bool close) override {
    log.push_back("tray:" + U8(drive) + (close ? " close" : " open"));
  }
};

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// Pop-up windows: a captioned window makes Wine wait on the frame extents of
// a window manager the test display does not have.
HWND MakeWindow(const wchar_t* title, int x, int y, int w, int h) {
  // A window class name can be registered once per process, so the static runs this on the first
  // call only and later windows reuse the class.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QxFamiliesTest";
    return RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  // A pop-up without a frame has exactly the requested outer size, which the window test relies on
  // when it expects 320 by 200 again after centring.
  return CreateWindowExW(0, L"QxFamiliesTest", title, WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The rectangle starts as zeros, so a failed call gives an empty one instead of leftover memory.
RECT RectOf(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

// Builds a complete command core for each test, with fakes at every edge that would reach the
// system. Commands enter through the interpreter or the engine, and their effects are read from
// the host, the power and system logs, the shell calls and the browser notices.
class CommandFamiliesWin : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings is shared by the whole program, and commands change it. Saving it and starting from
    // defaults keeps one test's switches out of the next.
    saved_ = Settings;
    Settings = TSettings();
    // No main window: the families take its handle only as an owner, and
    // each window costs the display seconds. The window test makes its own.
    TCommandFamilyOptions o;
    // All three folders are the temporary one, so files that belong in them stay away from the
    // real program's data.
    o.dataFolder = dir_.str();
    o.exeFolder = o.dataFolder;
    o.startFolder = o.dataFolder;
    // These two flags come out in the version text as "hdpi" and "32-bit", which the test of the
    // -v command expects.
    o.highDpiBuild = true;
    o.bits32 = true;
    o.power = &power_;
    o.systemActions = &system_;
    // The browser as on a system without a page engine.
    engines_.embeddedAvailable = engines_.fallbackAvailable = false;
    // The browser host has to exist before the assembly, since both the options and the launch
    // port below point into it.
    browser_ = std::make_unique<TBrowserHost>(Settings, keywords_, browserPort_, engines_, later_, pages_, prompt_);
    o.browser = browser_.get();
    ExecutePorts base;
    base.ui = ui_.Ui();
    base.shell = &shell_;
    base.browser = &browser_->LaunchPort();
    base.calculator = &calculator_;
    // Repeated commands, delays and the browser host share this one scheduler.
    base.multiScheduler = &later_;
    base.delays = &later_;
    // The same host fills all six window roles and, as the next argument, the input line.
    core_ = TCommandFamilies::Assemble(TLauncherWindowHosts{host_, host_, host_, host_, host_, host_}, host_, o,
                                       ExecuteData{}, base);
  }
  void TearDown() override {
    // The core goes first, while the window, the settings and the fakes it was given still exist.
    core_ = {};
    if (host_.main) DestroyWindow(host_.main);
    Settings = saved_;
  }

  // One command through the interpreter, as a keyword with no parameters.
  bool Internal(const String& command, const String& para = {}) {
    // The call needs variables for these two flags; what it leaves in them is not checked by the
    // tests.
    bool noadd = false, noafter = false;
    return core_.interpreter->CheckDoInternalCMD(command, para, noadd, noafter, false, nullptr, false);
  }

  TSettings saved_;
  qxtest::TempDir dir_;
  RecordingHost host_;
  RecordingPower power_;
  RecordingSystem system_;
  qxtest::FakeUi ui_;
  qxtest::FakeShell shell_;
  TCalculatorFront calculator_;
  qxtest::FakeBrowserHostPort browserPort_;
  qxtest::ScriptedEngineFactory engines_;
  qxtest::FakeScheduler later_;
  qxtest::FakePageLauncher pages_;
  qxtest::FakePrompt prompt_;
  TKeywordList keywords_;
  std::unique_ptr<TBrowserHost> browser_;
  // Members are destroyed in reverse order, so the core and then the browser host go before the
  // fakes they were given. A new fake that either of them uses belongs above them.
  TCommandCore core_;
};

// The program gives the interpreter every family and the window.
TEST_F(CommandFamiliesWin, EveryFamilyIsGiven) {
  const InterpreterPorts p = core_.families->Interpreter();
  // The list is written out by hand, so a family added to the interpreter's ports is checked only
  // once it is entered here as well.
  const InternalTokenFamily* families[] = {p.window, p.system, p.switches, p.clipboard,
                                           p.browser, p.answers, p.timing};
  for (const InternalTokenFamily* f : families) EXPECT_NE(f, nullptr);
  EXPECT_NE(p.ui, nullptr);
  EXPECT_NE(p.substitute, nullptr);
}

TEST_F(CommandFamiliesWin, AnswerTokensReachTheInputLine) {
  ASSERT_TRUE(Internal(u"$FLIPCOIN$"));
  // The coin is really random, so both answers have to be accepted.
  EXPECT_TRUE(host_.input == u" -= Heads =-" || host_.input == u" -= Tails =-") << U8(host_.input);

  // The bound is exclusive: 6 allows 0 to 5. Repeating makes a wrong range likely to show: if 6
  // could also come up, 20 draws would miss it in only about one run in twenty.
  for (int i = 0; i < 20; ++i) {
    host_.input.clear();
    ASSERT_TRUE(Internal(u"$RANDOM$", u"6"));
    const auto n = TryStrToInt(host_.input);
    ASSERT_TRUE(n) << U8(host_.input);
    EXPECT_GE(*n, 0);
    EXPECT_LT(*n, 6);
  }

  // A bound that does not read is an error shown by the window, not an answer.
  host_.input.clear();
  // The command counts as handled even though its parameter is bad, so the result is true and the
  // failure shows only in the log.
  EXPECT_TRUE(Internal(u"$RANDOM$", u"six"));
  EXPECT_TRUE(host_.input.empty());
  bool shown = false;
  // Searching from position 0 only makes this a test for the prefix, which leaves the wording of
  // the message open.
  for (const auto& l : host_.log) shown = shown || l.rfind("error:", 0) == 0;
  EXPECT_TRUE(shown);
}

TEST_F(CommandFamiliesWin, SwitchChangesTheSettingAndSavesIt) {
  Settings.stayontop = false;
  ASSERT_TRUE(Internal(u"$SETSTAYONTOP$", u"on"));
  EXPECT_TRUE(Settings.stayontop);
  EXPECT_TRUE(host_.Logged("save-settings"));
  // The switch takes effect through a design pass with an empty sender and a list height of -1.
  EXPECT_TRUE(host_.Logged("design:,-1"));
  EXPECT_EQ(host_.input, u"Stay on top is enabled");

  // An empty word toggles; a word that is no switch word only reports.
  host_.log.clear();
  // The setting was turned on above, so this toggle has to turn it off.
  ASSERT_TRUE(Internal(u"$SETSTAYONTOP$"));
  EXPECT_FALSE(Settings.stayontop);
  EXPECT_TRUE(host_.Logged("save-settings"));
  host_.log.clear();
  // The reply states the setting as it stands, off since the toggle before. No save may follow, as
  // nothing has changed.
  ASSERT_TRUE(Internal(u"$SETSTAYONTOP$", u"maybe"));
  EXPECT_FALSE(Settings.stayontop);
  EXPECT_FALSE(host_.Logged("save-settings"));
  EXPECT_EQ(host_.input, u"Stay on top is disabled");
}

TEST_F(CommandFamiliesWin, SystemCommandsUseTheGivenActions) {
  ASSERT_TRUE(Internal(u"$VOLUME$", u"50"));
  ASSERT_EQ(system_.log, std::vector<std::string>{"volume:50"});
  system_.log.clear();
  // Without a parameter the command only reads: the system log stays empty, and the level of 0.5
  // set above is reported as 50.
  ASSERT_TRUE(Internal(u"$VOLUME$"));
  EXPECT_TRUE(system_.log.empty());
  EXPECT_EQ(host_.input, u"Volume: 50");
}

TEST_F(CommandFamiliesWin, WindowCommandsActOnTheTargetWindowOnly) {
  host_.main = MakeWindow(L"Quorelix", 10, 10, 300, 80);
  HWND target = MakeWindow(L"target", 5, 5, 320, 200);
  HWND other = MakeWindow(L"other", 40, 40, 300, 180);
  ASSERT_TRUE(host_.main && target && other);
  // Both positions are taken before any command runs, so they show movement caused by any of the
  // commands below.
  const RECT otherBefore = RectOf(other);
  const RECT mainBefore = RectOf(host_.main);

  host_.prev = target;
  ASSERT_TRUE(Internal(u"$WCENTER$"));
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  // The work area leaves out the taskbar, and it is taken from the monitor the target is on, as
  // there may be several.
  GetMonitorInfoW(MonitorFromWindow(target, MONITOR_DEFAULTTONEAREST), &mi);
  const RECT r = RectOf(target);
  EXPECT_EQ(r.right - r.left, 320);
  EXPECT_EQ(r.bottom - r.top, 200);
  // Halving whole pixels can round either way, hence the tolerance of 1.
  EXPECT_NEAR((r.left + r.right) / 2, (mi.rcWork.left + mi.rcWork.right) / 2, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, (mi.rcWork.top + mi.rcWork.bottom) / 2, 1);

  // Docking moves the target to the work area's left edge, but never the
  // program's own window, even when that is the target.
  ASSERT_TRUE(Internal(u"$WLEFT$"));
  EXPECT_EQ(RectOf(target).left, mi.rcWork.left);
  host_.prev = host_.main;
  // The result is left open here; what counts is that the window stays where it was.
  Internal(u"$WLEFT$");
  const RECT mainAfter = RectOf(host_.main);
  EXPECT_TRUE(EqualRect(&mainBefore, &mainAfter));
  const RECT otherAfter = RectOf(other);
  EXPECT_TRUE(EqualRect(&otherBefore, &otherAfter));

  DestroyWindow(target);
  DestroyWindow(other);
}

// The command is stored first and runs only when the timer fires, so the internal call succeeds
// with the power log still empty. The timer call returns true only when it ran something.
TEST_F(CommandFamiliesWin, PowerCommandsWaitForTheAfterCommandTimer) {
  ASSERT_TRUE(Internal(u"$SHUTDOWN$"));
  EXPECT_TRUE(power_.log.empty());
  EXPECT_TRUE(core_.interpreter->DeferredCommandWaiting());

  // While closing the command stays stored and nothing runs.
  EXPECT_FALSE(core_.families->AfterCommandTimerFired(true));
  EXPECT_TRUE(power_.log.empty());
  EXPECT_TRUE(core_.interpreter->DeferredCommandWaiting());

  EXPECT_TRUE(core_.families->AfterCommandTimerFired(false));
  // The order matters: Windows refuses a shutdown to a process that has not enabled the privilege.
  EXPECT_EQ(power_.log, (std::vector<std::string>{"privilege", "shutdown"}));
  EXPECT_FALSE(core_.interpreter->DeferredCommandWaiting());

  // Taken once: a second tick runs nothing.
  EXPECT_FALSE(core_.families->AfterCommandTimerFired(false));
  EXPECT_EQ(power_.log.size(), 2u);
}

TEST_F(CommandFamiliesWin, DashCommandsThroughTheEngineReachTheWindow) {
  DoExecuteArgs a;
  a.mycmdline = u"-v";
  // The engine returns false although the command was carried out; the evidence is in the input
  // line.
  EXPECT_FALSE(core_.engine->DoExecute(a));
  const String tail = u" hdpi 32-bit Build date: 18Oct2026";
  // Without this check a shorter text would make the subtraction below wrap around to a huge
  // position, and substr would throw.
  ASSERT_GE(host_.input.size(), tail.size()) << U8(host_.input);
  EXPECT_EQ(host_.input.substr(host_.input.size() - tail.size()), tail);
  // A dash command is dealt with inside the program, so nothing may be handed to the shell as
  // something to start.
  EXPECT_TRUE(shell_.calls.empty());

  a.mycmdline = u"-x";
  EXPECT_FALSE(core_.engine->DoExecute(a));
  EXPECT_TRUE(host_.Logged("close"));
  EXPECT_TRUE(shell_.calls.empty());
}

TEST_F(CommandFamiliesWin, InfoLineFollowsTheSetting) {
  Settings.infosyntax = u"<$v$>";
  const String line = core_.families->InfoLineText();
  EXPECT_EQ(line.front(), u'<');
  // The closing bracket directly after the date shows that only the token was replaced and the
  // text around it was kept.
  EXPECT_NE(line.find(u"Build date: 18Oct2026>"), String::npos) << U8(line);
}

// The program has no page to show yet: the browser commands say so in the
// line, open nothing, moving a page tells there is none, and the start page
// tells that the browser is missing.
TEST_F(CommandFamiliesWin, BrowserCommandsFindNoPageAndSaySo) {
  host_.commandWindow = true;
  for (const char16_t* command : {u"$BROWSERURL$", u"$BROWSEREXPAND$"}) {
    // Both commands give the same message, so without emptying the line the second check could
    // pass on the first one's answer.
    host_.input.clear();
    ASSERT_TRUE(Internal(command));
    EXPECT_EQ(host_.input, u"No browser session found") << U8(command);
  }
  ASSERT_TRUE(Internal(u"$BROWSERBACK$"));
  EXPECT_TRUE(host_.Logged("focus-input"));
  ASSERT_TRUE(Internal(u"$BROWSERWINFULL$"));
  EXPECT_TRUE(shell_.calls.empty());
  // This command reports through the browser's own notice and not the input line. Comparing the
  // whole list also shows that the commands before it raised no notice.
  EXPECT_EQ(browserPort_.notices, std::vector<String>{u"No browser session found"});
  browserPort_.notices.clear();

  Settings.startpage.clear();
  ASSERT_TRUE(Internal(u"$STARTPAGE$"));
  EXPECT_EQ(host_.input, u"No start page defined (Settings>Browser)");
  Settings.startpage = u"https://start.example/";
  host_.log.clear();
  ASSERT_TRUE(Internal(u"$STARTPAGE$"));
  // The whole log is compared: the launcher comes up and its list closes before the missing
  // browser is reported, and the host is asked for nothing else that it logs.
  EXPECT_EQ(host_.log, (std::vector<std::string>{"show-if-inactive", "hide-dropdown"}));
  EXPECT_EQ(browserPort_.notices, std::vector<String>{u"The internal browser is not available."});
  EXPECT_TRUE(shell_.calls.empty());
}

}  // namespace
