#include "engine/Execute.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <stdexcept>

#include "common/IndexStores.h"
#include "engine/ExecuteFakes.h"
#include "engine/FakePorts.h"

using namespace qx;
using qxtest::FakeBrowser;
using qxtest::FakeDash;
using qxtest::FakeShell;
using qxtest::FakeToolsSystem;
using qxtest::FakeUi;
using qxtest::RecordingPorts;

namespace {

struct FakeCalculator : CalculatorPort {
  bool IsCalcInput(const String& line) override { return line == u"2+3"; }
  Result Calculate(const String& expression) override {
    if (expression == u"2+3") return Result{u"5", true};
    return Result{u"", false};
  }
};

struct FakeInternal : InternalCommandPort {
  std::vector<String> seen;
  bool noHistory = false;
  bool deferred = false;
  bool CheckDoInternalCMD(const String& command, const String& para, bool& noaddhistory, bool& noaftercommand,
                          bool, const TExeWord*, bool) override {
    seen.push_back(command + u"|" + para);
    if (command.find(u"$BOOM$") != String::npos) throw std::runtime_error("internal command failed");
    failed = command.find(u"$BADNUMBER$") != String::npos;
    if (failed) {
      noaddhistory = noaftercommand = true;
      return true;
    }
    if (command.find(u"$VOLUP$") == String::npos) return false;
    noaddhistory = noHistory;
    return true;
  }
  bool DeferredCommandWaiting() override { return deferred; }
  bool LastCommandFailed() override { return failed; }
  bool failed = false;
};

struct FakeMacros : TextMacroPort {
  std::vector<std::string> sent;
  void SendTextMacro(const String& text, bool paste, bool enter) override {
    sent.push_back(ToUtf8(text) + (paste ? " paste" : "") + (enter ? " enter" : ""));
  }
};

struct ExecuteFixture : testing::Test {
  FakeToolsSystem tools;
  FakeShell shell;
  FakeUi ui;
  FakeBrowser browser;
  FakeDash dash;
  RecordingPorts sched;  // sound and both schedulers
  FakeCalculator calc;
  FakeInternal internal;
  FakeMacros macros;
  TSettings settings;
  TKeywordList keywords;
  TShellItemList history;
  TClipList clips;
  StringList tags;
  std::unique_ptr<TListObject> current;
  std::unique_ptr<TItemList> fuzzy;
  std::unique_ptr<TIndexStore> index;
  std::unique_ptr<TExecuteEngine> engine;

  ExecuteFixture() { engine = std::make_unique<TExecuteEngine>(Data(), Ports()); }
  ExecuteData Data() { return {&settings, &keywords, &history, &clips, &tags, &current, &fuzzy, &index}; }
  ExecutePorts Ports() {
    ExecutePorts ports;
    ports.browser = &browser;
    ports.ui = ui.Ui();
    ports.shell = &shell;
    ports.sound = &sched;
    ports.dash = &dash;
    ports.internal = &internal;
    ports.calculator = &calc;
    ports.macros = &macros;
    ports.multiScheduler = &sched;
    ports.delays = &sched;
    ports.paste = &ui;
    return ports;
  }

  TExeWord* Keyword(const char16_t* names, const char16_t* command, const char16_t* parameters = u"") {
    auto w = std::make_unique<TExeWord>();
    w->keywords = names;
    w->command = command;
    w->parameters = parameters;
    TExeWord* p = keywords.Add(std::move(w));
    keywords.Changed();
    return p;
  }
  bool Run(const String& line, DoExecuteArgs a = {}) {
    a.mycmdline = line;
    return engine->DoExecute(a);
  }
  std::vector<String> History() const {
    std::vector<String> h;
    for (const auto& row : history) h.push_back(row.text);
    return h;
  }
  bool Sounded(EventSound kind) const {
    const std::string s = "event-sound:" + std::to_string(static_cast<int>(kind));
    for (const auto& l : sched.log)
      if (l == s) return true;
    return false;
  }
};

}  // namespace

TEST(AfterSend, ParseAfterSendToken) {
  struct Case {
    const char16_t* command;
    int wait;
    int type;
  };
  const Case cases[] = {
      {u"prog", 0, 0},         {u"prog $PS$", 700, 0},     {u"prog $pse$", 700, 1},
      {u"prog $PS1500$", 1500, 0}, {u"prog $PSE250$", 250, 1}, {u"prog $PP$", 700, 2},
      {u"prog $PPE$", 700, 3}, {u"prog $PP0$", 0, 0},      {u"prog $PPE90$", 90, 3},
      {u"$PS$ $PP$", 700, 2},  {u"prog $PSx$", 0, 0},
  };
  for (const Case& c : cases) {
    int type = -1;
    EXPECT_EQ(ParseAfterSendToken(c.command, type), c.wait) << ToUtf8(c.command);
    EXPECT_EQ(type, c.type) << ToUtf8(c.command);
  }
  EXPECT_EQ(AfterSendWaitFor(700, 0, 5), 1811);       // the 1111 floor
  EXPECT_EQ(AfterSendWaitFor(700, 1, 100), 2775);     // 20 ms per character + 75
  EXPECT_EQ(AfterSendWaitFor(700, 2, 100), 1570);     // pasting
}

TEST(AfterSend, ShowMappingAndPlaceholderProbe) {
  EXPECT_EQ(ShowCmdFromOpen(0), kShowNormal);
  EXPECT_EQ(ShowCmdFromOpen(1), kShowMinimized);
  EXPECT_EQ(ShowCmdFromOpen(2), kShowMaximized);
  EXPECT_EQ(ShowCmdFromOpen(3), kShowHidden);
  EXPECT_EQ(ShowCmdFromOpen(9), kShowNormal);
  TExeWord w;
  w.command = u"prog";
  w.parameters = u"-x";
  EXPECT_FALSE(HasParamPlaceholder(w));
  w.path = u"C:\\$P1$";
  EXPECT_TRUE(HasParamPlaceholder(w));
  w.path.clear();
  w.command = u"prog $u$";
  EXPECT_TRUE(HasParamPlaceholder(w));
}

TEST_F(ExecuteFixture, EveryPortIsRequired) {
  const std::pair<const char*, void (*)(ExecutePorts&)> missing[] = {
      {"ui.input", [](ExecutePorts& p) { p.ui.input = nullptr; }},
      {"ui.list", [](ExecutePorts& p) { p.ui.list = nullptr; }},
      {"ui.launcher", [](ExecutePorts& p) { p.ui.launcher = nullptr; }},
      {"ui.messages", [](ExecutePorts& p) { p.ui.messages = nullptr; }},
      {"ui.desktop", [](ExecutePorts& p) { p.ui.desktop = nullptr; }},
      {"ui.afterCommand", [](ExecutePorts& p) { p.ui.afterCommand = nullptr; }},
      {"shell", [](ExecutePorts& p) { p.shell = nullptr; }},
      {"browser", [](ExecutePorts& p) { p.browser = nullptr; }},
      {"sound", [](ExecutePorts& p) { p.sound = nullptr; }},
      {"dash", [](ExecutePorts& p) { p.dash = nullptr; }},
      {"internal", [](ExecutePorts& p) { p.internal = nullptr; }},
      {"calculator", [](ExecutePorts& p) { p.calculator = nullptr; }},
      {"macros", [](ExecutePorts& p) { p.macros = nullptr; }},
      {"multiScheduler", [](ExecutePorts& p) { p.multiScheduler = nullptr; }},
      {"delays", [](ExecutePorts& p) { p.delays = nullptr; }},
      {"paste", [](ExecutePorts& p) { p.paste = nullptr; }},
  };
  const auto build = [this](const ExecutePorts& ports) { TExecuteEngine e(Data(), ports); };
  for (const auto& [name, clear] : missing) {
    ExecutePorts ports = Ports();
    clear(ports);
    EXPECT_THROW(build(ports), std::invalid_argument) << name;
  }
  EXPECT_NO_THROW(build(Ports()));
}

TEST_F(ExecuteFixture, DashCommandsAreDealtWithBeforeAnythingElse) {
  dash.handles = {u"-hide"};
  Keyword(u"-hide", u"C:\\t\\hide.exe");
  EXPECT_FALSE(Run(u"-hide"));
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_TRUE(internal.seen.empty());
  EXPECT_TRUE(History().empty());
  // A line the dash commands leave goes on to the launch.
  EXPECT_TRUE(Run(u"notepad"));
  EXPECT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(dash.seen, (std::vector<String>{u"-hide", u"notepad"}));
}

TEST_F(ExecuteFixture, NoticeLinesDoNothing) {
  EXPECT_FALSE(Run(u"-> 3 results"));
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_TRUE(ui.log.empty());
}

TEST_F(ExecuteFixture, KeywordLaunchesAndRecordsTheTypedLine) {
  TExeWord* kw = Keyword(u"ed,editor", u" C:\\t\\ed.exe ", u"-x");
  kw->path = u"C:\\work";
  kw->open = 2;
  EXPECT_TRUE(Run(u"Editor file"));
  ASSERT_EQ(shell.calls.size(), 1u);
  const ShellCall& call = shell.calls[0];
  EXPECT_EQ(call.file, u"C:\\t\\ed.exe");
  EXPECT_EQ(call.parameters, u"-xfile");  // no placeholder: the text follows directly
  EXPECT_EQ(call.directory, u"C:\\work");
  EXPECT_EQ(call.showCmd, kShowMaximized);
  EXPECT_EQ(call.verb, u"open");
  EXPECT_EQ(History(), std::vector<String>{u"Editor file"});
  EXPECT_TRUE(ui.Logged("hide:230"));
  EXPECT_TRUE(ui.Logged("write-settings"));
  EXPECT_TRUE(Sounded(EventSound::Success));
}

TEST_F(ExecuteFixture, KeywordWithPlaceholderAndShiftRunsElevated) {
  Keyword(u"s", u"C:\\t\\s.exe", u"--find \"$P$\"");
  DoExecuteArgs a;
  a.forcerunas = true;
  EXPECT_TRUE(Run(u"s two words", a));
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].parameters, u"--find \"two words\"");
  EXPECT_EQ(shell.calls[0].verb, u"runas");
}

TEST_F(ExecuteFixture, ForwardingRunsTheTargetAndRecordsTheTypedLine) {
  Keyword(u"g", u"C:\\t\\g.exe", u"$P$");
  Keyword(u"w2", u"g $P$");
  EXPECT_TRUE(Run(u"w2 cats"));
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].file, u"C:\\t\\g.exe");
  EXPECT_EQ(shell.calls[0].parameters, u"cats");
  EXPECT_EQ(History(), std::vector<String>{u"w2 cats"});

  // A forwarding keyword's own parameters fill in when nothing was typed.
  shell.calls.clear();
  Keyword(u"w3", u"g", u"dogs");
  EXPECT_TRUE(Run(u"w3"));
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].parameters, u"dogs");

  // "$SKIP$" ends the call successfully without launching.
  shell.calls.clear();
  Keyword(u"w4", u"g $SKIP$");
  EXPECT_TRUE(Run(u"w4 x"));
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(ExecuteFixture, LinesWithoutKeyword) {
  struct Case {
    const char* name;
    const char16_t* line;
    bool urlmaxed;
    const char16_t* file;
    const char16_t* params;
    int show;
    size_t calls;  // a failing bare domain is retried
  };
  shell.results[u"example.org"] = 2;
  const Case cases[] = {
      {"web address", u"www.example.org ", false, u"www.example.org", u"", kShowShown, 1},
      {"web address maximized", u"https://example.org", true, u"https://example.org", u"", kShowMaximized, 1},
      {"path", u"%TOOLS%\\a.exe", false, u"C:\\t\\a.exe", u"", kShowNormal, 1},
      {"other text", u"notepad some file", false, u"notepad", u"some file", kShowNormal, 1},
      {"bare domain", u"example.org", false, u"https://example.org", u"", kShowNormal, 2},
  };
  tools.env[u"TOOLS"] = u"C:\\t";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell.calls.clear();
    history.Clear();
    settings.urlmaxed = c.urlmaxed;
    EXPECT_TRUE(Run(c.line));
    ASSERT_EQ(shell.calls.size(), c.calls);
    const ShellCall& call = shell.calls.back();
    EXPECT_EQ(ToUtf8(call.file), ToUtf8(c.file));
    EXPECT_EQ(ToUtf8(call.parameters), ToUtf8(c.params));
    EXPECT_EQ(call.showCmd, c.show);
    EXPECT_EQ(History(), std::vector<String>{Trim(c.line)});
  }
}

TEST_F(ExecuteFixture, FailureTakesTheFailPathWithoutHistory) {
  Keyword(u"bad", u"C:\\missing\\x.exe");
  shell.results[u"C:\\missing\\x.exe"] = 2;
  EXPECT_FALSE(Run(u"bad"));
  EXPECT_TRUE(ui.failColour);
  EXPECT_TRUE(ui.Logged("drop-selection"));
  EXPECT_TRUE(Sounded(EventSound::Failure));
  EXPECT_TRUE(History().empty());
  EXPECT_FALSE(ui.Logged("write-settings"));

  // Without sound when asked, and the next run starts in the text colour again.
  sched.log.clear();
  DoExecuteArgs quiet;
  quiet.forcenosound = true;
  EXPECT_FALSE(Run(u"bad", quiet));
  EXPECT_FALSE(Sounded(EventSound::Failure));
  Keyword(u"good", u"C:\\t\\good.exe");
  EXPECT_TRUE(Run(u"good"));
  EXPECT_FALSE(ui.failColour);
}

TEST_F(ExecuteFixture, AsyncAndBrowserResults) {
  Keyword(u"kw", u"C:\\t\\kw.exe");
  settings.dontwait = true;
  EXPECT_TRUE(Run(u"kw"));  // 35 counts as success at once
  EXPECT_EQ(shell.jobs.size(), 1u);
  EXPECT_EQ(History(), std::vector<String>{u"kw"});
  EXPECT_TRUE(ui.Logged("write-settings"));

  // Alt: the internal browser; success and history, but no after-command step.
  settings.dontwait = false;
  ui.log.clear();
  history.Clear();
  DoExecuteArgs alt;
  alt.forcebrowser = true;
  EXPECT_TRUE(Run(u"kw", alt));
  EXPECT_EQ(History(), std::vector<String>{u"kw"});
  EXPECT_FALSE(ui.Logged("write-settings"));
}

TEST_F(ExecuteFixture, BrowserThatCannotShowThePageFailsWithoutHistory) {
  browser.shows = false;
  Keyword(u"page", u"https://example.org/$B$");
  const struct {
    const char16_t* line;
    bool alt;
  } cases[] = {{u"page", false}, {u"www.example.com", true}, {u"notepad", true}, {u"page", true}};
  for (const auto& c : cases) {
    ui.failColour = false;
    DoExecuteArgs a;
    a.forcebrowser = c.alt;
    EXPECT_FALSE(Run(c.line, a)) << qx::ToUtf8(c.line);
    EXPECT_TRUE(ui.failColour) << qx::ToUtf8(c.line);
  }
  ASSERT_EQ(browser.opened.size(), 4u);
  EXPECT_EQ(browser.opened[2].url, u"notepad");  // asked of the browser, as the line said
  EXPECT_TRUE(History().empty());
  EXPECT_FALSE(ui.Logged("write-settings"));
}

TEST_F(ExecuteFixture, ForcedKeywordsAnswerFalseAndReportABrokenTestRun) {
  TExeWord* kw = Keyword(u"hk", u"C:\\missing.exe");
  shell.results[u"C:\\missing.exe"] = 2;
  DoExecuteArgs a;
  a.forcedexeword = kw;
  a.forcenohist = true;
  EXPECT_FALSE(Run(u"", a));
  EXPECT_TRUE(ui.Logged("message:Seems broken.."));
  EXPECT_FALSE(ui.failColour);

  // A hotkey run fails silently; a good one still answers false, with no history.
  ui.log.clear();
  a.forcenohist = false;
  EXPECT_FALSE(Run(u"", a));
  EXPECT_FALSE(ui.Logged("message:Seems broken.."));
  shell.results.clear();
  EXPECT_FALSE(Run(u"", a));
  EXPECT_EQ(shell.calls.back().file, u"C:\\missing.exe");
  EXPECT_TRUE(History().empty());
}

TEST_F(ExecuteFixture, InternalCommandsAreHandledBeforeLaunching) {
  Keyword(u"up", u"$VOLUP$");
  EXPECT_TRUE(Run(u"up 5"));
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_EQ(internal.seen, std::vector<String>{u"$VOLUP$|5"});
  EXPECT_EQ(History(), std::vector<String>{u"up 5"});

  history.Clear();
  internal.noHistory = true;
  internal.deferred = true;
  EXPECT_TRUE(Run(u"up"));
  EXPECT_TRUE(History().empty());
  EXPECT_TRUE(ui.Logged("after-timer"));
}

// An internal command that stopped at an error (a number that did not read)
// is a failed run: the fail colour, no history, a false answer to the caller.
TEST_F(ExecuteFixture, InternalCommandThatStoppedAtAnErrorFails) {
  Keyword(u"bad", u"$BADNUMBER$");
  EXPECT_FALSE(Run(u"bad x"));
  EXPECT_TRUE(ui.failColour);
  EXPECT_TRUE(History().empty());
  EXPECT_TRUE(shell.calls.empty());
  // As a piece of a multi-command line the line does not count as run.
  ui.failColour = false;
  EXPECT_FALSE(Run(u"bad x||bad y"));
  sched.Pump();
  EXPECT_TRUE(History().empty());
}

TEST_F(ExecuteFixture, Calculations) {
  settings.calcdisplaystyle = 1;
  EXPECT_FALSE(Run(u"#2+3"));
  EXPECT_EQ(ui.input, u"#5");
  EXPECT_TRUE(History().empty());

  settings.calcdisplaystyle = 0;
  settings.addcalculationtohistory = true;
  EXPECT_FALSE(Run(u"2+3"));
  EXPECT_TRUE(ui.Logged("box:Quorelix - Calculation result|Result: |5"));
  EXPECT_EQ(History(), std::vector<String>{u"#2+3"});

  settings.calcdisplaystyle = 2;
  ui.input = u"#2+3";
  EXPECT_FALSE(Run(u"#2+3"));
  EXPECT_EQ(ui.input, u"#2+3 = 5");
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(ExecuteFixture, ChildPiecesMayNameIndexedPrograms) {
  std::vector<std::unique_ptr<TMyShellItem>> items;
  items.push_back(qxtest::ShellItemAt(u"tool", u"C:\\p\\tool.lnk"));
  index = qxtest::IndexStoreOf(items);
  DoExecuteArgs child;
  child.ischild = true;
  EXPECT_TRUE(Run(u"tool", child));
  EXPECT_EQ(shell.shellItems, std::vector<String>{u"C:\\p\\tool.lnk"});
  EXPECT_TRUE(shell.calls.empty());

  settings.resolveindexed = u"off";
  EXPECT_TRUE(Run(u"tool", child));
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].file, u"tool");
  EXPECT_EQ(shell.shellItems.size(), 1u);
}

TEST_F(ExecuteFixture, MultiCommandLinesRunPiecesAndRecordTheLineOnce) {
  Keyword(u"two", u"notepad $P$||C:\\b.exe");
  EXPECT_FALSE(Run(u"two x"));
  sched.Pump();
  ASSERT_EQ(shell.calls.size(), 2u);
  EXPECT_EQ(shell.calls[0].file, u"notepad");
  EXPECT_EQ(shell.calls[0].parameters, u"x");
  EXPECT_EQ(shell.calls[1].file, u"C:\\b.exe");
  EXPECT_EQ(History(), std::vector<String>{u"two x"});
  EXPECT_EQ(engine->MultiCommandSource, keywords[0]);

  // A typed line with the separator runs without source keyword.
  history.Clear();
  EXPECT_FALSE(Run(u"C:\\c.exe||C:\\d.exe"));
  sched.Pump();
  EXPECT_EQ(shell.calls.size(), 4u);
  EXPECT_EQ(History(), std::vector<String>{u"C:\\c.exe||C:\\d.exe"});
  EXPECT_EQ(engine->MultiCommandSource, nullptr);
}

// A line that ends in the separator runs an empty last piece, which fails: the
// line is recorded through its first piece, and the failure is seen and heard.
TEST_F(ExecuteFixture, AnEmptyLastPieceFailsVisibly) {
  shell.results[u""] = 0;  // the Windows shell port refuses an empty name, as the system does
  EXPECT_FALSE(Run(u"C:\\a.exe||"));
  sched.Pump();
  ASSERT_EQ(shell.calls.size(), 2u);
  EXPECT_EQ(shell.calls[1].file, u"");
  EXPECT_EQ(History(), std::vector<String>{u"C:\\a.exe||"});
  EXPECT_TRUE(ui.failColour);
  EXPECT_NE(std::find(sched.log.begin(), sched.log.end(),
                      "event-sound:" + std::to_string(static_cast<int>(EventSound::Failure))),
            sched.log.end());
}

// A multi-command line that arrives while another runs (a page's request, the
// keyword editor's test with a keyword it frees at once) runs after it.
TEST_F(ExecuteFixture, AMultiCommandLineArrivingWhileAnotherRunsRunsAfterIt) {
  EXPECT_FALSE(Run(u"C:\\a.exe||C:\\b.exe"));
  ASSERT_EQ(shell.calls.size(), 1u);  // the second piece waits for its pause
  {
    TExeWord temp;
    temp.keywords = u"t";
    temp.command = u"C:\\c.exe||C:\\d.exe";
    DoExecuteArgs a;
    a.forcedexeword = &temp;
    a.forcenohist = true;
    EXPECT_FALSE(Run(u"t", a));
  }
  sched.Pump();
  ASSERT_EQ(shell.calls.size(), 4u);
  EXPECT_EQ(shell.calls[1].file, u"C:\\b.exe");
  EXPECT_EQ(shell.calls[2].file, u"C:\\c.exe");
  EXPECT_EQ(shell.calls[3].file, u"C:\\d.exe");
  EXPECT_FALSE(engine->Runner().Busy());
}

// A run that ends by an exception must leave the engine and the runner ready:
// otherwise every later top-level line would be queued behind it for ever.
TEST_F(ExecuteFixture, AThrowingRunLeavesNothingBusy) {
  Keyword(u"boom", u"$BOOM$");
  // A run of its own that fails this way is a failure the user sees and hears.
  EXPECT_FALSE(Run(u"boom"));
  EXPECT_FALSE(engine->Executing());
  EXPECT_TRUE(ui.failColour);
  EXPECT_TRUE(ui.Logged("message:The command stopped at an error: internal command failed"));
  EXPECT_NE(std::find(sched.log.begin(), sched.log.end(),
                      "event-sound:" + std::to_string(static_cast<int>(EventSound::Failure))),
            sched.log.end());
  EXPECT_TRUE(History().empty());

  // A piece that fails this way is named with its error and fails alone: the
  // line goes on with the next piece, and the pieces that ran make it a
  // success in the history.
  struct Case {
    const char16_t* line;
    size_t launched;  // pieces that reached the shell
  };
  const Case cases[] = {
      {u"boom||C:\\b.exe", 1},              // the first piece, inside the starting call
      {u"C:\\a.exe||boom||C:\\c.exe", 2},  // a later piece, from a scheduled step
  };
  for (const Case& c : cases) {
    shell.calls.clear();
    history.Clear();
    ui.log.clear();
    ui.failColour = false;
    sched.log.clear();
    EXPECT_NO_THROW(Run(c.line));
    bool queuedRan = false;
    engine->Runner().RunWhenIdle([&] { queuedRan = true; });
    EXPECT_NO_THROW(sched.Pump());
    EXPECT_FALSE(engine->Executing()) << ToUtf8(c.line);
    EXPECT_FALSE(engine->Runner().Busy()) << ToUtf8(c.line);
    EXPECT_TRUE(queuedRan) << ToUtf8(c.line);
    EXPECT_EQ(shell.calls.size(), c.launched) << ToUtf8(c.line);
    EXPECT_TRUE(ui.failColour) << ToUtf8(c.line);
    EXPECT_TRUE(ui.Logged("message:The command \"boom\" stopped at an error: internal command failed"))
        << ToUtf8(c.line);
    EXPECT_EQ(History(), std::vector<String>{c.line});
    // The failure is heard once, not once a piece and again for the line.
    EXPECT_EQ(std::count(sched.log.begin(), sched.log.end(),
                         "event-sound:" + std::to_string(static_cast<int>(EventSound::Failure))),
              1)
        << ToUtf8(c.line);
    EXPECT_TRUE(Run(u"C:\\later.exe")) << ToUtf8(c.line);
  }
}

// A keyword whose text is downloaded leaves the main thread free: the steps
// that follow the launch (text, history, after-command step; or fail colour
// and sound) come when the download has ended, in their usual order. A
// multi-command line waits for such a piece before it goes on.
TEST_F(ExecuteFixture, ADownloadFinishesItsCommandWhenItArrives) {
  shell.downloads[u"https://example.org/t"] = u"text\r\n";
  Keyword(u"get", u"$URLTOINPUT$https://example.org/t");
  Keyword(u"bad", u"$URLTOINPUT$http://127.0.0.1:9/x");
  const auto position = [&](const std::string& entry) {
    return std::find(ui.log.begin(), ui.log.end(), entry) - ui.log.begin();
  };

  EXPECT_FALSE(Run(u"get"));
  EXPECT_EQ(shell.downloadsStarted, std::vector<String>{u"https://example.org/t"});
  EXPECT_FALSE(ui.Logged("write-settings"));
  EXPECT_TRUE(History().empty());
  shell.EndDownloads();
  EXPECT_EQ(History(), std::vector<String>{u"get"});
  ASSERT_TRUE(ui.Logged("newword:text\r\n (all)"));
  ASSERT_TRUE(ui.Logged("write-settings"));
  EXPECT_LT(position("newword:text\r\n (all)"), position("write-settings"));
  EXPECT_TRUE(Sounded(EventSound::Success));
  EXPECT_FALSE(ui.failColour);

  history.Clear();
  ui.log.clear();
  sched.log.clear();
  EXPECT_FALSE(Run(u"bad"));
  EXPECT_FALSE(ui.failColour);
  shell.EndDownloads();
  EXPECT_TRUE(ui.failColour);
  EXPECT_TRUE(ui.Logged("drop-selection"));
  EXPECT_TRUE(Sounded(EventSound::Failure));
  EXPECT_FALSE(ui.Logged("write-settings"));
  EXPECT_TRUE(History().empty());

  // In a multi-command line the next piece starts after the text arrived.
  ui.failColour = false;
  EXPECT_FALSE(Run(u"get||C:\\after.exe"));
  sched.Pump();
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_TRUE(engine->Runner().Busy());
  shell.EndDownloads();
  sched.Pump();
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].file, u"C:\\after.exe");
  EXPECT_FALSE(engine->Runner().Busy());
  EXPECT_EQ(History(), std::vector<String>{u"get||C:\\after.exe"});
}

TEST_F(ExecuteFixture, CurrentItems) {
  // A shell item runs through the shell and enters the history with its copy.
  auto item = std::make_unique<TMyShellItem>();
  item->path = u"C:\\doc.txt";
  current = std::move(item);
  EXPECT_TRUE(Run(u"doc"));
  EXPECT_EQ(shell.shellItems, std::vector<String>{u"C:\\doc.txt"});
  ASSERT_EQ(history.Count(), 1);
  ASSERT_NE(history.Objects(0), nullptr);
  EXPECT_EQ(history.Objects(0)->path, u"C:\\doc.txt");

  // A window is brought to the front and the search reset.
  auto window = std::make_unique<TMyWindowItem>();
  window->hand = 77;
  current = std::move(window);
  EXPECT_FALSE(Run(u"Editor"));
  EXPECT_TRUE(ui.Logged("front:77"));
  EXPECT_TRUE(ui.Logged("reset-search"));

  // A fuzzy match stands for its keyword.
  Keyword(u"calc", u"C:\\calc.exe");
  auto fz = std::make_unique<TMyFuzzyItem>();
  fz->name = u"calc";
  auto kw = std::make_unique<TExeWord>();
  kw->Clone(*keywords[0]);
  fz->obj = std::move(kw);
  current = std::move(fz);
  EXPECT_TRUE(Run(u"clc"));
  EXPECT_EQ(shell.calls.back().file, u"C:\\calc.exe");
  EXPECT_EQ(history.Strings(0), u"calc");
}

TEST_F(ExecuteFixture, ClipboardEntryLeavesTheHistoryAndIsPastedOnlyOnceOnTheClipboard) {
  auto clip = std::make_unique<TMyClipItem>();
  clip->clipb = u"a{BR}b";
  clips.Add(u"a{BR}b", clip->Clone());
  clips.Add(u"other", nullptr);
  current = std::move(clip);
  ui.prevWindow = 9;
  settings.clipautopaste = true;
  EXPECT_FALSE(Run(u"a"));
  // The entry becomes the newest; the program's own write adds no copy.
  ASSERT_EQ(clips.Count(), 2);
  EXPECT_EQ(clips.Strings(1), u"a{BR}b");
  EXPECT_EQ(ui.clipboard, u"a\r\nb");
  EXPECT_EQ(current, nullptr);
  EXPECT_TRUE(ui.Logged("front:9"));
  EXPECT_TRUE(ui.Logged("paste:a\r\nb"));

  // Without "clipautopaste" the entry only goes onto the clipboard.
  ui.log.clear();
  settings.clipautopaste = false;
  auto again = std::make_unique<TMyClipItem>();
  again->clipb = u"x";
  current = std::move(again);
  EXPECT_FALSE(Run(u"x"));
  EXPECT_EQ(ui.clipboard, u"x");
  EXPECT_TRUE(ui.Logged("front:9"));
  EXPECT_FALSE(ui.Logged("paste:x"));
  settings.clipautopaste = true;

  // The clipboard refuses the write: the entry stays in the history, the
  // line shows the failure, and nothing is pasted anywhere.
  ui.log.clear();
  ui.failColour = false;
  ui.clipboardWrites = false;
  clips.Clear();
  auto kept = std::make_unique<TMyClipItem>();
  kept->clipb = u"keep me";
  clips.Add(u"keep me", kept->Clone());
  clips.Add(u"newer", nullptr);
  current = std::move(kept);
  EXPECT_FALSE(Run(u"keep"));
  ASSERT_EQ(clips.Count(), 2);
  EXPECT_EQ(clips.Strings(0), u"keep me");
  EXPECT_TRUE(ui.failColour);
  EXPECT_FALSE(ui.Logged("front:9"));
  EXPECT_FALSE(ui.Logged("paste:keep me"));
}

TEST_F(ExecuteFixture, AfterSendTypingIsScheduledAfterTheLaunch) {
  Keyword(u"t", u"C:\\t.exe $PSE$");
  EXPECT_TRUE(Run(u"t hello"));
  EXPECT_EQ(engine->AfterSendWait, AfterSendWaitFor(700, 1, 5));
  ASSERT_EQ(sched.pauses, std::vector<int>{700});
  EXPECT_TRUE(macros.sent.empty());
  sched.Pump();
  EXPECT_EQ(macros.sent, std::vector<std::string>{"hello{BR}"});
  EXPECT_EQ(shell.calls[0].file, u"C:\\t.exe");  // the token is gone from the command
}

TEST_F(ExecuteFixture, TagsAndListKeywordsShowLists) {
  tags = {u"work"};
  EXPECT_FALSE(Run(u"WORK"));
  EXPECT_TRUE(ui.Logged("list:WORK"));

  Keyword(u"rec", u"$RECENT$");
  ui.completes = true;
  ui.completion = u"C:\\t\\first.exe";
  EXPECT_FALSE(Run(u"rec fi"));
  ASSERT_EQ(shell.calls.size(), 1u);  // the completed row ran as a new line
  EXPECT_EQ(shell.calls[0].file, u"C:\\t\\first.exe");

  settings.inputfocusedworkflow = 1;
  ui.input = u"rec ";
  ui.log.clear();
  DoExecuteArgs hot;
  hot.forcedexeword = keywords[0];
  EXPECT_FALSE(Run(u"", hot));
  EXPECT_TRUE(ui.Logged("inputtext:rec "));
}
