/*
 * Checks how a typed command becomes a shell call, a browser page, captured output or a download,
 * and which result code the caller gets back. The text helpers are tested alone; the other tests
 * mostly go through a fixture whose launchers talk to recording fakes for the shell, the user
 * interface and the browser. A test prepares settings, index and fake results, launches, and then
 * reads what the fakes recorded. Settings and index are often changed after the launchers were
 * built, so a launcher has to read them live. Records pile up within a test, which is why some
 * tests clear them between launches and others index past the earlier entries.
 */
#include "engine/Launch.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/IndexStores.h"
#include "engine/ExecuteFakes.h"
#include "engine/FakePorts.h"

using namespace qx;
using qxtest::FakeBrowser;
using qxtest::FakeShell;
using qxtest::FakeToolsSystem;
using qxtest::FakeUi;

namespace {

// The order in the braces becomes the order of the items in the index. That matters to the lookup
// test, where the position decides between entries of the same name.
std::unique_ptr<TIndexStore> IndexOf(std::initializer_list<std::pair<const char16_t*, const char16_t*>> items) {
  std::vector<std::unique_ptr<TMyShellItem>> list;
  for (const auto& [name, path] : items) list.push_back(qxtest::ShellItemAt(name, path));
  return qxtest::IndexStoreOf(list);
}

// Members are built from top to bottom, so the fakes, the settings and the index must stay
// declared above the launchers that are given them. The tools fake is handed to no launcher, yet
// the environment variables and folders set on it do affect how commands are prepared. Each test
// gets a fresh fixture, so no setting leaks from one test into the next.
struct LaunchFixture : testing::Test {
  FakeToolsSystem tools;
  FakeShell shell;
  FakeUi ui;
  FakeBrowser browser;
  FakeBrowser noWindow{false};  // the command window is not made yet
  TSettings settings;
  // Starts as null, which means that there is nothing to look up. The launchers get the pointer
  // variable itself, so a test can assign an index later and they will use it.
  std::unique_ptr<TIndexStore> index;
  TLauncher launcher{settings, index, LaunchPorts{&shell, ui.ForLaunch(), &noWindow}};
  // Shares settings, shell and user interface with the launcher above and differs only in its
  // browser. Shell calls of both therefore land in the same list.
  TLauncher withBrowser{settings, index, LaunchPorts{&shell, ui.ForLaunch(), &browser}};

  // Uses the launcher without a command window and leaves the other request flags at their
  // defaults. Tests that need async, onlyOne, forceBrowser or the https retry fill in a
  // LaunchRequest themselves.
  int Launch(const String& command, const String& params = u"", bool runAs = false) {
    LaunchRequest r;
    r.command = command;
    r.parameters = params;
    r.runAs = runAs;
    return launcher.LaunchCommand(r);
  }
};

}  // namespace

TEST(LaunchText, ExtractFileDirAndExt) {
  const std::pair<const char16_t*, const char16_t*> dirs[] = {
      {u"C:\\x\\y.exe", u"C:\\x"}, {u"C:\\y.exe", u"C:\\"},     {u"C:y.exe", u"C:"},
      {u"\\\\srv\\share\\a.exe", u"\\\\srv\\share"},            {u"plain.exe", u""},
  };
  for (const auto& [path, dir] : dirs) EXPECT_EQ(ToUtf8(ExtractFileDir(path)), ToUtf8(dir)) << ToUtf8(path);
  // The dot in the folder name a.b must not count as the start of an extension, or the second path
  // would yield .b\noext. The letter case comes back as written.
  EXPECT_EQ(ExtractFileExt(u"C:\\a.b\\link.LNK"), u".LNK");
  EXPECT_EQ(ExtractFileExt(u"C:\\a.b\\noext"), u"");
}

TEST(LaunchText, QuoteCommandArgumentEscapesQuotesAndTrailingBackslashes) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"https://a.b/x y", u"\"https://a.b/x y\""},
      {u"a\"b", u"\"a\\\"b\""},
      {u"a\\\"b", u"\"a\\\\\\\"b\""},
      {u"c:\\dir\\", u"\"c:\\dir\\\\\""},
      {u"a\\b", u"\"a\\b\""},
      {u"", u"\"\""},
  };
  for (const auto& [arg, quoted] : cases) EXPECT_EQ(ToUtf8(QuoteCommandArgument(arg)), ToUtf8(quoted));
}

TEST(LaunchText, EnrichLazyUrlAndResolveIndexed) {
  EXPECT_EQ(EnrichLazyUrl(u" example.org "), u"https://example.org");
  EXPECT_EQ(EnrichLazyUrl(u"http://x.y"), u"http://x.y");
  EXPECT_EQ(EnrichLazyUrl(u"C:\\x"), u"C:\\x");
  EXPECT_TRUE(ResolveIndexedActive(u"any"));
  EXPECT_TRUE(ResolveIndexedActive(u"shortcut"));
  // An empty setting counts as off, just like the words "off" and "0".
  EXPECT_FALSE(ResolveIndexedActive(u""));
  EXPECT_FALSE(ResolveIndexedActive(u"off"));
  EXPECT_FALSE(ResolveIndexedActive(u"0"));
}

TEST(LaunchText, FindIndexedAppItemPrefersShortcutsElseLastMatch) {
  // Names match without regard to case or outer blanks. Three entries match "tool": the first
  // shortcut, in C:\b, wins over the program before it and the shortcut after it. Neither match
  // for "calc" is a shortcut, so the last one, in C:\b, is taken.
  const auto index = IndexOf({{u"Tool", u"C:\\a\\tool.exe"},
                              {u"tool", u"C:\\b\\tool.lnk"},
                              {u"TOOL", u"C:\\c\\tool.lnk"},
                              {u"Calc", u"C:\\a\\calc.exe"},
                              {u"calc", u"C:\\b\\calc.exe"}});
  EXPECT_EQ(FindIndexedAppItem(u" tool ", index.get(), u"any")->path, u"C:\\b\\tool.lnk");
  EXPECT_EQ(FindIndexedAppItem(u"calc", index.get(), u"any")->path, u"C:\\b\\calc.exe");
  // In "shortcut" mode a program file is no substitute, so a name with no shortcut behind it finds
  // nothing.
  EXPECT_EQ(FindIndexedAppItem(u"calc", index.get(), u"shortcut"), nullptr);
  EXPECT_NE(FindIndexedAppItem(u"tool", index.get(), u"shortcut"), nullptr);
  EXPECT_EQ(FindIndexedAppItem(u"none", index.get(), u"any"), nullptr);
  // A blank name or a null index gives a null result, so a caller must check the pointer before it
  // reads the path.
  EXPECT_EQ(FindIndexedAppItem(u"  ", index.get(), u"any"), nullptr);
  EXPECT_EQ(FindIndexedAppItem(u"tool", nullptr, u"any"), nullptr);
}

TEST_F(LaunchFixture, PreparesTheShellCall) {
  // A path that starts with a single backslash gets this drive in front: \tools\a.exe becomes
  // D:\tools\a.exe, and the working folder is then taken from the completed path.
  tools.env[u"HOMEDRIVE"] = u"D:";
  // The one path that counts as a folder here. The file manager setting applies to it and not to
  // C:\t\a.exe.
  tools.folders = {u"C:\\data"};
  // The fields up to dontsetdefaultdir are the input; those from verb on are what the shell must
  // receive. An empty dir means that no working folder is passed.
  struct Case {
    const char* name;
    const char16_t* command;
    const char16_t* params;
    bool runAs;
    const char16_t* explore;
    bool dontsetdefaultdir;
    const char16_t* verb;
    const char16_t* file;
    const char16_t* wantParams;
    const char16_t* dir;
  };
  // A leading quoted path is split off as the file and the text after it becomes the parameters,
  // so "-x" replaces "passed". A shortcut gets an empty verb even when elevation is asked for. A
  // control panel item turns into a parameter of control.exe and gets no working folder. For a
  // shell location the parameters are joined to the location inside one pair of quotes. With a
  // file manager set, a folder becomes its quoted parameter, and the working folder is that of the
  // manager.
  const Case cases[] = {
      {"plain program", u"C:\\t\\a.exe", u"-v", false, u"", false, u"open", u"C:\\t\\a.exe", u"-v", u"C:\\t"},
      {"elevated", u"C:\\t\\a.exe", u"", true, u"", false, u"runas", u"C:\\t\\a.exe", u"", u"C:\\t"},
      {"drive root folder", u"C:\\a.exe", u"", false, u"", false, u"open", u"C:\\a.exe", u"", u"C:\\"},
      {"no default folder", u"C:\\t\\a.exe", u"", false, u"", true, u"open", u"C:\\t\\a.exe", u"", u""},
      {"bare name has no folder", u"notepad", u"x", false, u"", false, u"open", u"notepad", u"x", u""},
      {"root-relative gets home drive", u"\\tools\\a.exe", u"", false, u"", false, u"open", u"D:\\tools\\a.exe",
       u"", u"D:\\tools"},
      {"shortcut opens without runas", u"C:\\l\\x.lnk", u"", true, u"", false, u"", u"C:\\l\\x.lnk", u"", u"C:\\l"},
      {"quoted path drops passed parameters", u"\"C:\\Program Files\\x.exe\" -x", u"passed", false, u"", false,
       u"open", u"C:\\Program Files\\x.exe", u"-x", u"C:\\Program Files"},
      {"quote never closed", u"\"C:\\x y.exe", u"p", false, u"", false, u"open", u"", u"C:\\x y.exe", u""},
      {"control panel item", u"C:\\w\\desk.cpl", u"", false, u"", false, u"open", u"control.exe",
       u"C:\\w\\desk.cpl", u""},
      {"control command kept", u"control desk.cpl", u"", false, u"", false, u"open", u"control desk.cpl", u"", u""},
      {"shell location with parameters", u"shell:startup", u"extra", false, u"", false, u"open",
       u"\"shell:startup extra\"", u"", u""},
      {"folder in the file manager", u"C:\\data", u"", false, u"C:\\fm\\fm.exe", false, u"open", u"C:\\fm\\fm.exe",
       u"\"C:\\data\"", u"C:\\fm"},
      {"quoted file manager", u"C:\\data", u"", false, u"\"C:\\f m\\fm.exe\"", false, u"open", u"C:\\f m\\fm.exe",
       u"\"C:\\data\"", u"C:\\f m"},
      {"file manager only for folders", u"C:\\t\\a.exe", u"", false, u"C:\\fm\\fm.exe", false, u"open",
       u"C:\\t\\a.exe", u"", u"C:\\t"},
      {"window search blocks removed", u"C:\\t\\a.exe$WFINDACTIVE$x$WFINDACTIVE$", u"", false, u"", false, u"open",
       u"C:\\t\\a.exe", u"", u"C:\\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the size check and index 0 below would see the calls of earlier cases.
    shell.calls.clear();
    // Both settings are written in every round, so a file manager from one case cannot reach the
    // next.
    settings.explore = c.explore;
    settings.dontsetdefaultdir = c.dontsetdefaultdir;
    // Wherever these tests register no other result, a launch that reaches the shell gives 42. By
    // the ShellExecute convention values above 32 mean success, and the 2 used elsewhere is a
    // failure.
    EXPECT_EQ(Launch(c.command, c.params, c.runAs), 42);
    ASSERT_EQ(shell.calls.size(), 1u);
    const ShellCall& call = shell.calls[0];
    EXPECT_EQ(ToUtf8(call.verb), ToUtf8(c.verb));
    EXPECT_EQ(ToUtf8(call.file), ToUtf8(c.file));
    EXPECT_EQ(ToUtf8(call.parameters), ToUtf8(c.wantParams));
    EXPECT_EQ(ToUtf8(call.directory), ToUtf8(c.dir));
  }
}

TEST_F(LaunchFixture, BareDomainIsRetriedWithHttpsAndNotLookedUpAfterASuccess) {
  // The index holds the same name on purpose: a needless look-up after the successful retry would
  // show up in shellItems.
  index = IndexOf({{u"example.org", u"C:\\x.lnk"}});
  shell.results[u"example.org"] = 2;
  LaunchRequest r;
  r.command = u"example.org";
  r.sneakyurldetect = true;
  EXPECT_EQ(launcher.LaunchCommand(r), 42);
  ASSERT_EQ(shell.calls.size(), 2u);
  EXPECT_EQ(shell.calls[1].file, u"https://example.org");
  EXPECT_TRUE(shell.shellItems.empty());

  // Without the retry flag, or for text that is no domain, there is no second call.
  shell.calls.clear();
  r.sneakyurldetect = false;
  EXPECT_EQ(launcher.LaunchCommand(r), 42);  // the indexed fall-back ran instead
  EXPECT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.shellItems, std::vector<String>{u"C:\\x.lnk"});
}

TEST_F(LaunchFixture, RetryGoesToTheBrowserProgramWithTheUrlAsOneArgument) {
  settings.browser = u"C:\\B\\browser.exe";
  settings.urlmaxed = true;
  // Only the plain name fails. The second call then follows the browser settings as any web
  // address does.
  shell.results[u"example.org"] = 2;
  LaunchRequest r;
  r.command = u"example.org";
  r.sneakyurldetect = true;
  EXPECT_EQ(launcher.LaunchCommand(r), 42);
  ASSERT_EQ(shell.calls.size(), 2u);
  EXPECT_EQ(shell.calls[1].file, u"C:\\B\\browser.exe");
  EXPECT_EQ(shell.calls[1].parameters, u"\"https://example.org\"");
  // The working folder is that of the browser program; the address has none to offer.
  EXPECT_EQ(shell.calls[1].directory, u"C:\\B");
  EXPECT_EQ(shell.calls[1].showCmd, kShowMaximized);
}

TEST_F(LaunchFixture, WebAddressesGoToTheBrowserProgramQuoted) {
  settings.browser = u"C:\\B\\browser.exe";
  // The quotes inside the address are escaped and the whole is wrapped once more, so the blank
  // does not end the argument. Otherwise the browser would read --evil as a switch of its own.
  EXPECT_EQ(Launch(u"https://a.example/?q=\"x\" --evil"), 42);
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].file, u"C:\\B\\browser.exe");
  EXPECT_EQ(shell.calls[0].parameters, u"\"https://a.example/?q=\\\"x\\\" --evil\"");
  // With "simplebrowser" the shell opens the address itself.
  settings.simplebrowser = true;
  EXPECT_EQ(Launch(u"https://a.example/"), 42);
  // The list was not cleared, so the second launch is found at index 1.
  EXPECT_EQ(shell.calls[1].file, u"https://a.example/");
}

TEST_F(LaunchFixture, DefaultBrowserComesFromTheSettingOrTheRegistryCommand) {
  // The path ends at its closing quote and the switches after it are dropped. The upper-case
  // extension is accepted and kept.
  shell.registryBrowser = u"\"C:\\Program Files\\B\\b.EXE\" -osint -url \"%1\"";
  EXPECT_EQ(launcher.GetDefaultBrowserPath(), u"C:\\Program Files\\B\\b.EXE");
  // This command yields an empty path, not the bare program name.
  shell.registryBrowser = u"winebrowser %1";
  EXPECT_EQ(launcher.GetDefaultBrowserPath(), u"");
  tools.env[u"PF"] = u"C:\\P";
  // The setting wins over the registry command, which is still present. Its variable is expanded
  // and the token removed: %PF%\b.exe$NOHIDE$ becomes C:\P\b.exe.
  settings.browser = u"%PF%\\b.exe$NOHIDE$";
  EXPECT_EQ(launcher.GetDefaultBrowserPath(), u"C:\\P\\b.exe");
}

TEST_F(LaunchFixture, IndexedFallbackFollowsResolveIndexed) {
  // The only entry is a program file, so "shortcut" finds nothing even though the look-up itself
  // is switched on.
  index = IndexOf({{u"prog", u"C:\\p\\prog.exe"}});
  shell.results[u"prog"] = 2;
  struct Case {
    const char16_t* setting;
    int result;
    bool fallback;
  };
  // Where no fall-back runs, the caller gets the shell's own code 2. With "any" the indexed item
  // opens and its 42 replaces that code.
  for (const Case& c : {Case{u"any", 42, true}, Case{u"shortcut", 2, false}, Case{u"off", 2, false},
                        Case{u"0", 2, false}, Case{u"", 2, false}}) {
    SCOPED_TRACE(ToUtf8(c.setting));
    shell.shellItems.clear();
    settings.resolveindexed = c.setting;
    // Elevation is asked for so that the test can see it carried over: the fake notes "runas"
    // behind the path it opened.
    EXPECT_EQ(Launch(u"prog", u"", true), c.result);
    EXPECT_EQ(shell.shellItems.size(), c.fallback ? 1u : 0u);
    if (c.fallback) {
      EXPECT_EQ(shell.shellItems[0], u"C:\\p\\prog.exe runas");
    }
  }
}

TEST_F(LaunchFixture, CapturedOutputGoesToInputOrTextView) {
  shell.outputs[u"C:\\t\\tool.exe"] = u"Error";  // a program may print this and still have run
  EXPECT_EQ(Launch(u"C:\\t\\tool.exe$GRABTOINPUT$"), kLaunchHandled);
  EXPECT_TRUE(ui.Logged("newword:Error (all)"));
  EXPECT_EQ(Launch(u"C:\\t\\tool.exe$GRABTOLIST$"), kLaunchHandled);
  EXPECT_TRUE(ui.Logged("memo:Error (focus)"));
  // The text shown is again "Error", but this program has no registered output and so did not run.
  // The result code has to come from the run itself and not from what the text says.
  EXPECT_EQ(Launch(u"C:\\t\\missing.exe$GRABTOLISTNOFOCUS$"), kLaunchCaptureFailed);
  EXPECT_TRUE(ui.Logged("memo:Error"));
  // Capturing takes the place of the ordinary shell call; doing both would start the program
  // twice.
  EXPECT_TRUE(shell.calls.empty());

  // A program stopped at the limit fails, and the user reads why before its output.
  shell.endless[u"C:\\t\\forever.exe"] = u"partial";
  EXPECT_EQ(Launch(u"C:\\t\\forever.exe$GRABTOINPUT$"), kLaunchCaptureFailed);
  EXPECT_TRUE(ui.Logged("newword:Stopped: the program did not end within 20 seconds\r\npartial (all)"));
  // With no output to add, the notice stands alone and gets no line break after it.
  shell.endless[u"C:\\t\\silent.exe"] = u"";
  EXPECT_EQ(Launch(u"C:\\t\\silent.exe$GRABTOLIST$"), kLaunchCaptureFailed);
  EXPECT_TRUE(ui.Logged("memo:Stopped: the program did not end within 20 seconds (focus)"));
}

// A download runs while the caller goes on: its text goes where its token
// says once it arrives, and then the caller learns the outcome; a download
// that fails is a failed command with nothing shown. Of two that overlap, only
// the newer one's text is shown.
TEST_F(LaunchFixture, DownloadedTextArrivesLaterWhereItsTokenSays) {
  shell.downloads[u"https://example.org/t"] = u"text\r\n";
  shell.downloads[u"https://example.org/u"] = u"newer\r\n";
  std::vector<int> outcomes;
  const auto start = [&](const char16_t* command) {
    LaunchRequest r;
    r.command = command;
    // The callback writes into a local vector by reference, so the downloads must be ended before
    // this test returns.
    r.whenDone = [&outcomes](int result) { outcomes.push_back(result); };
    return launcher.LaunchCommand(r);
  };
  struct Case {
    const char16_t* command;
    const char* shown;  // nullptr: nothing
    int outcome;
  };
  const Case cases[] = {
      {u"$URLTOINPUT$https://example.org/t", "newword:text\r\n (all)", kLaunchHandled},
      {u"$URLTOLIST$https://example.org/t", "memo:text\r\n (focus)", kLaunchHandled},
      {u"$URLTOLISTNOFOCUS$https://example.org/t", "memo:text\r\n", kLaunchHandled},
      {u"$URLTOINPUT$http://127.0.0.1:9/x", nullptr, kLaunchDownloadFailed},
      {u"$URLTOLIST$http://127.0.0.1:9/x", nullptr, kLaunchDownloadFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.command));
    ui.log.clear();
    outcomes.clear();
    // The fake holds its downloads back until EndDownloads, which makes the state in between
    // visible: the caller has its pending code, but neither text nor outcome has come yet.
    EXPECT_EQ(start(c.command), kLaunchPending);
    EXPECT_TRUE(ui.log.empty());
    EXPECT_TRUE(outcomes.empty());
    shell.EndDownloads();
    if (c.shown) {
      // Comparing the whole log also proves that nothing else was shown.
      EXPECT_EQ(ui.log, std::vector<std::string>{c.shown});
    } else {
      EXPECT_TRUE(ui.log.empty());
    }
    EXPECT_EQ(outcomes, std::vector<int>{c.outcome});
  }
  // The token is cut off before the download starts, so the shell receives the bare address.
  EXPECT_EQ(shell.downloadsStarted.back(), u"http://127.0.0.1:9/x");

  // Two at once: the older one's text is dropped, whichever arrives first.
  ui.log.clear();
  outcomes.clear();
  EXPECT_EQ(start(u"$URLTOINPUT$https://example.org/t"), kLaunchPending);
  EXPECT_EQ(start(u"$URLTOINPUT$https://example.org/u"), kLaunchPending);
  shell.EndDownloads();
  EXPECT_EQ(ui.log, std::vector<std::string>{"newword:newer\r\n (all)"});
  // The caller of the older download is not left waiting: it gets its own outcome, superseded,
  // although its text is never shown.
  EXPECT_EQ(outcomes, (std::vector<int>{kLaunchSuperseded, kLaunchHandled}));
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(LaunchFixture, EveryPortIsRequired) {
  // Lambdas that capture nothing convert to plain function pointers, so each row can carry the one
  // change it makes.
  const std::pair<const char*, void (*)(LaunchPorts&)> missing[] = {
      {"shell", [](LaunchPorts& p) { p.shell = nullptr; }},
      {"ui.input", [](LaunchPorts& p) { p.ui.input = nullptr; }},
      {"ui.textView", [](LaunchPorts& p) { p.ui.textView = nullptr; }},
      {"ui.launcher", [](LaunchPorts& p) { p.ui.launcher = nullptr; }},
      {"browser", [](LaunchPorts& p) { p.browser = nullptr; }},
  };
  for (const auto& [name, clear] : missing) {
    // A complete set is built in each round, so exactly one pointer is null when the constructor
    // checks it.
    LaunchPorts ports{&shell, ui.ForLaunch(), &browser};
    clear(ports);
    EXPECT_THROW(TLauncher(settings, index, ports), std::invalid_argument) << name;
  }
  // The same set with nothing cleared must be accepted, which ties the exceptions above to the
  // missing port.
  EXPECT_NO_THROW(TLauncher(settings, index, LaunchPorts{&shell, ui.ForLaunch(), &browser}));
}

TEST_F(LaunchFixture, BrowserTokens) {
  // Maintenance alone is handled without any shell call, with or without a command window.
  for (TLauncher* l : {&launcher, &withBrowser}) {
    LaunchRequest r;
    r.command = u"$BROWSERFLUSHALL$";
    EXPECT_EQ(l->LaunchCommand(r), kLaunchHandled);
    // Blanks around the token count as nothing, so no rest is left to launch.
    r.command = u" $BROWSEREND$ ";
    EXPECT_EQ(l->LaunchCommand(r), kLaunchHandled);
  }
  // Four launches leave two entries because the first launcher has the browser without a window,
  // whose own log is checked at the end.
  EXPECT_EQ(browser.log, (std::vector<std::string>{"flushall", "end"}));
  EXPECT_TRUE(shell.calls.empty());

  // Clearing the page's data succeeds only when the browser cleared it.
  for (const bool flushes : {true, false}) {
    browser.flushes = flushes;
    LaunchRequest flush;
    flush.command = u"$BROWSERFLUSHCURRENT$";
    EXPECT_EQ(withBrowser.LaunchCommand(flush), flushes ? kLaunchHandled : kLaunchCommandFailed);
    EXPECT_EQ(launcher.LaunchCommand(flush), kLaunchCommandFailed);  // no command window
  }
  // The loop ended with flushes set to false, and its entries are still in the log.
  browser.flushes = true;
  browser.log.clear();

  // Maintenance with a rest goes on with the rest.
  LaunchRequest r;
  r.command = u"$BROWSERCLEAR$C:\\t\\a.exe";
  EXPECT_EQ(withBrowser.LaunchCommand(r), 42);
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].file, u"C:\\t\\a.exe");

  // Forced browser: 5000, the keyword and the click block handed over.
  TExeWord kw;
  r = {};
  r.command = u"https://x.example$BCLICK$Go$BCLICK$$BNORELOAD$";
  r.forceBrowser = true;
  r.sourceObject = &kw;
  EXPECT_EQ(withBrowser.LaunchCommand(r), kLaunchInBrowser);
  ASSERT_EQ(browser.opened.size(), 1u);
  EXPECT_EQ(browser.opened[0].url, u"https://x.example");
  EXPECT_EQ(browser.opened[0].clickText, u"Go");
  EXPECT_TRUE(browser.opened[0].noReload);
  EXPECT_FALSE(browser.opened[0].focus);
  EXPECT_EQ(browser.opened[0].keyword, &kw);
  // The page was opened without focus, and the input line is given the focus.
  EXPECT_TRUE(ui.Logged("focus-input"));

  // No page can be shown: the launch fails, forced or not, and so does a window.
  browser.shows = false;
  // The request from the forced case is used again unchanged; only the browser now refuses to show
  // a page.
  EXPECT_EQ(withBrowser.LaunchCommand(r), kLaunchBrowserFailed);
  r.forceBrowser = false;
  r.command = u"https://x.example$B$";
  EXPECT_EQ(withBrowser.LaunchCommand(r), kLaunchBrowserFailed);
  r.command = u"https://x.example$BNEWWIN$";
  EXPECT_EQ(withBrowser.LaunchCommand(r), kLaunchBrowserFailed);
  browser.shows = true;

  // A browser token without a command window is ignored but handled.
  r = {};
  r.command = u"https://x.example$B$";
  EXPECT_EQ(launcher.LaunchCommand(r), kLaunchHandled);
  // The one call is still that of the $BROWSERCLEAR$ launch above, so the ignored token did not
  // send the address to the shell instead.
  EXPECT_EQ(shell.calls.size(), 1u);
  EXPECT_TRUE(noWindow.log.empty());
  EXPECT_TRUE(noWindow.opened.empty());
}

TEST_F(LaunchFixture, AsyncLaunchCopiesItsValuesAndReportsAFailureOnTheMainThread) {
  settings.browser = u"C:\\B\\b.exe";
  settings.urlmaxed = true;
  index = IndexOf({{u"prog", u"C:\\p\\prog.lnk"}});
  LaunchRequest r;
  r.command = u"prog";
  r.parameters = u"-a";
  r.async = true;
  r.sneakyurldetect = true;
  r.waitMs = 300;
  // The launch returns before anything has run. The fake keeps the job and its completion
  // callback, and the test later calls that callback with a result of its choice.
  EXPECT_EQ(launcher.LaunchCommand(r), kLaunchOnThread);
  ASSERT_EQ(shell.jobs.size(), 1u);
  const TShellExeJob& job = shell.jobs[0];
  EXPECT_EQ(job.sco, u"prog");
  EXPECT_EQ(job.sar, u"-a");
  EXPECT_EQ(job.wait, 300);
  // The job carries its flags and the browser path as values, so the worker need not read settings
  // that the main thread may be changing.
  EXPECT_TRUE(job.sneakyurldetect);
  EXPECT_TRUE(job.urlmaxed);
  EXPECT_EQ(job.browserPath, u"C:\\B\\b.exe");
  EXPECT_TRUE(shell.calls.empty());

  // The settings change before the worker reports; its copy does not.
  settings.browser.clear();
  EXPECT_EQ(shell.jobs[0].browserPath, u"C:\\B\\b.exe");

  shell.jobDone[0](2);  // shell and retry failed: the fall-back runs here
  EXPECT_EQ(shell.shellItems, std::vector<String>{u"C:\\p\\prog.lnk"});
  EXPECT_FALSE(ui.Logged("async-failed:prog"));

  // Now the indexed item fails to open too. Only when the fall-back has also failed is the user
  // told.
  shell.shellItemResult = 0;
  EXPECT_EQ(launcher.LaunchCommand(r), kLaunchOnThread);
  shell.jobDone[1](2);
  EXPECT_TRUE(ui.Logged("async-failed:prog"));
}

TEST(ShellExeJob, RetriesABareDomainOnTheWorker) {
  TShellExeJob job;
  job.sco = u"example.org";
  job.sneakyurldetect = true;
  job.runas = true;
  job.browserPath = u"C:\\B\\b.exe";
  std::vector<ShellCall> calls;
  // The shell call is passed in as a function and all else comes from the job, so the retry can be
  // tested without a launcher or a thread.
  const int r = RunShellExeJob(job, [&calls](const ShellCall& c) {
    calls.push_back(c);
    // The call is stored before its number is checked: the first one sees size 1 and fails with 2,
    // the retry sees size 2 and gets 42.
    return calls.size() == 1 ? 2 : 42;
  });
  EXPECT_EQ(r, 42);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].verb, u"runas");
  EXPECT_EQ(calls[1].file, u"C:\\B\\b.exe");
  EXPECT_EQ(calls[1].parameters, u"\"https://example.org\"");

  // The job still asks for elevation, but a shortcut is opened with an empty verb here too.
  job.sco = u"C:\\x\\y.lnk";
  calls.clear();
  RunShellExeJob(job, [&calls](const ShellCall& c) {
    calls.push_back(c);
    return 2;
  });
  ASSERT_EQ(calls.size(), 1u);  // a path is no domain
  EXPECT_EQ(calls[0].verb, u"");
}

TEST_F(LaunchFixture, OnlyOneActivatesARunningProgramForPathsOnly) {
  // Both are listed as running. The full path is activated and starts nothing, while the bare name
  // is launched again as if it were not running.
  shell.running = {u"C:\\t\\a.exe", u"notepad"};
  LaunchRequest r;
  r.command = u"C:\\t\\a.exe";
  r.onlyOne = true;
  EXPECT_EQ(launcher.LaunchCommand(r), kLaunchHandled);
  EXPECT_TRUE(shell.calls.empty());
  r.command = u"notepad";
  EXPECT_EQ(launcher.LaunchCommand(r), 42);
  EXPECT_EQ(shell.calls.size(), 1u);
}

TEST_F(LaunchFixture, OpenUrlInBrowserOpensOnlyWebAddresses) {
  settings.browser = u"C:\\B\\b.exe";
  // A local path or a file: address gives 0 and never reaches the shell, even though a browser is
  // configured.
  EXPECT_EQ(launcher.OpenUrlInBrowser(u"C:\\Windows\\system32\\cmd.exe"), 0);
  EXPECT_EQ(launcher.OpenUrlInBrowser(u"file:///C:/x"), 0);
  EXPECT_TRUE(shell.calls.empty());
  EXPECT_EQ(launcher.OpenUrlInBrowser(u"https://a.example/x y"), 42);
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].parameters, u"\"https://a.example/x y\"");
  EXPECT_EQ(shell.calls[0].showCmd, kShowShown);
  // With this setting the address goes to a worker, so the caller gets the thread code instead of
  // the shell's result.
  settings.dontwait = true;
  EXPECT_EQ(launcher.OpenUrlInBrowser(u"http://a.example"), kLaunchOnThread);
  EXPECT_EQ(shell.jobs.size(), 1u);
}
