/*
 * Drives a TBrowserHost through scripted collaborators and checks what reaches them. A test calls
 * the host as the command window would, then raises engine events by hand on the control the
 * factory made last: creation, navigation, page messages and keys. Work the host puts off collects
 * in the scheduler until the test runs it, which lets a test change the page in between. Results
 * are read from the recorded calls, scripts and notices, and from the host's state. Recordings
 * pile up during a test, so a check for something absent or exact often needs them cleared first.
 */
#include "cmdwindow/BrowserHost.h"

#include <gtest/gtest.h>

#include "cmdwindow/BrowserFakes.h"
#include "cmdwindow/BrowserKeys.h"
#include "store/KeywordList.h"
#include "store/Setup.h"

namespace qx {
namespace {

using qxtest::FakeBrowserHostPort;
using qxtest::FakePageLauncher;
using qxtest::FakePrompt;
using qxtest::FakeScheduler;
using qxtest::ScriptedBrowserControl;
using qxtest::ScriptedEngineFactory;
using Calls = std::vector<String>;

bool Has(const Calls& calls, const String& call) {
  for (const String& c : calls)
    if (c == call) return true;
  return false;
}

// Tests change the settings, the keyword and the fakes' switches after the host is built and
// expect its next call to follow them, so most need no new host.
struct HostFixture : testing::Test {
  TSettings settings;
  FakeBrowserHostPort port;
  ScriptedEngineFactory factory;
  FakeScheduler later;
  FakePageLauncher launcher;
  FakePrompt prompt;
  std::unique_ptr<TBrowserHost> host;
  TExeWord keyword;
  TKeywordList keywords;

  void SetUp() override {
    keyword.keywords = u"app";
    // The host serves a keyword's page while the port lists that keyword as live. Without this
    // entry the input updates to a connected page would stop, as they do when a test clears the
    // set.
    port.liveKeywords.insert(&keyword);
    MakeHost();
  }
  // Kept apart from SetUp so that a test can start again with a host that has no browser and no
  // remembered engine choice, while the settings and the fakes keep their state.
  void MakeHost() {
    host = std::make_unique<TBrowserHost>(settings, keywords, port, factory, later, launcher, prompt);
  }
  // Refers to the newest control, so its target changes when the host falls back to the other
  // engine. An engine must have been made before the first use.
  ScriptedBrowserControl& Control() { return *factory.last; }
  // A keyword page that asked for the page protocol, created and loaded.
  void OpenConnected(const String& url = u"https://app.example.com/start",
                     const String& input = u"app find \"this\"") {
    // The arguments after the address are the parameters, the typed input, the wish for focus, the
    // wish for the page protocol, the keyword, the click list and the wish to keep a page already
    // shown. A failed ASSERT here leaves just this helper; the calling test goes on.
    ASSERT_TRUE(host->OpenUrlBrowser(url, u"", input, false, true, &keyword, u"", false));
    // Creation is reported before the navigation, in the order a real engine works. The host sends
    // its opening protocol script once the page has loaded.
    Control().RaiseCreated(true);
    Control().RaiseNavigated(true);
  }
};

// --- Engines: choice, creation failure, fallback, nothing available ----------

TEST_F(HostFixture, EmbeddedEngineOpensTheCompletedAddress) {
  ASSERT_TRUE(host->OpenUrlBrowser(u"example.com", u"p=1", u"x", true, false, nullptr, u"", false));
  EXPECT_EQ(factory.requests, (std::vector<int>{kEngineEmbedded}));
  EXPECT_EQ(host->State().BrowserEngine, kEngineEmbedded);
  EXPECT_EQ(Control().navigations, Calls{u"https://example.com"});
  EXPECT_EQ(Control().dataFolder, u"C:\\data\\");
  EXPECT_TRUE(Control().visible);
  EXPECT_TRUE(Has(Control().calls, u"focus"));
  EXPECT_EQ(host->State().BrowserParams, u"p=1");
  EXPECT_TRUE(host->BrowserActive());
  EXPECT_EQ(host->GetBrowserURL(), u"https://example.com");
}

TEST_F(HostFixture, FailedCreationReopensThePageOnTheFallbackWithoutProtocolOrClicks) {
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://a.example/", u"", u"app x", true, true, &keyword,
                                   u"#go", false));
  // Held separately because the fallback becomes the factory's last control as soon as this one
  // reports its failure.
  ScriptedBrowserControl* embedded = factory.last;
  embedded->RaiseCreated(false);
  later.RunAll();  // the failed control is freed outside its own event
  EXPECT_EQ(factory.requests, (std::vector<int>{kEngineEmbedded, kEngineFallback}));
  EXPECT_EQ(factory.living, 1);
  EXPECT_EQ(host->State().BrowserEngine, kEngineFallback);
  EXPECT_EQ(Control().navigations, Calls{u"https://a.example/"});
  EXPECT_TRUE(Control().visible);
  EXPECT_TRUE(Has(Control().calls, u"focus"));
  // The page is opened again as a plain one: the wish for the protocol, the waiting click "#go"
  // and the keyword are all dropped, since the fallback cannot serve them. No notice is due,
  // because the user still gets the page.
  EXPECT_FALSE(host->State().BrowserConnect);
  EXPECT_TRUE(host->State().BrowserPendingClick.empty());
  EXPECT_EQ(host->State().BrowserKeyword, nullptr);
  EXPECT_TRUE(port.notices.empty());
  // The fallback stays for the rest of the run, and has no page protocol.
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://b.example/", u"", u"", false, false, nullptr, u"", false));
  // Still the two requests from the first opening: the living fallback control is used again and
  // the embedded engine is not tried a second time.
  EXPECT_EQ(factory.requests.size(), 2u);
  Control().RaiseMessage(u"{\"method\":\"dismiss\",\"id\":\"1\"}");
  EXPECT_TRUE(Control().scripts.empty());
}

TEST_F(HostFixture, NoEngineTellsTheUserOncePerRequestAndFails) {
  factory.embeddedAvailable = factory.fallbackAvailable = false;
  EXPECT_FALSE(host->OpenUrlBrowser(u"notepad", u"", u"notepad", true, false, nullptr, u"", false));
  // Two engines were unavailable, yet the request gives a single notice. The next opening gives
  // its own, which makes two.
  EXPECT_EQ(port.notices, Calls{kBrowserUnavailable});
  EXPECT_FALSE(host->BrowserExist());
  EXPECT_FALSE(host->BrowserActive());
  // With no browser the address query returns this fixed marker instead of an empty string.
  EXPECT_EQ(host->GetBrowserURL(), kNoBrowserSession);
  EXPECT_FALSE(host->OpenUrlBrowser(u"https://x.example", u"", u"", false, false, nullptr, u"", false));
  EXPECT_EQ(port.notices.size(), 2u);
  // A preload asks for nothing the user sees: it fails quietly.
  host->ClearBrowser();
  EXPECT_EQ(port.notices.size(), 2u);
  // A stand-alone window that cannot be made is reported too.
  port.formOpens = false;
  EXPECT_FALSE(host->BrowserWin(0, 0, u"https://x.example"));
  EXPECT_EQ(port.notices.size(), 3u);
}

TEST_F(HostFixture, LaunchRoutineGetsFailureWhenNoEngineShowsThePage) {
  factory.embeddedAvailable = factory.fallbackAvailable = false;
  BrowserPort::OpenRequest r;
  r.url = u"https://x.example";
  EXPECT_FALSE(host->LaunchPort().OpenUrlBrowser(r));
  // A failed opening is not remembered as final. The engines are tried again at the next request,
  // so it succeeds as soon as one is available, and the notice count stays at the one from the
  // failure.
  factory.fallbackAvailable = true;
  EXPECT_TRUE(host->LaunchPort().OpenUrlBrowser(r));
  EXPECT_EQ(port.notices.size(), 1u);
}

// What only the embedded engine does is never reported done on the fallback:
// the user is told, the page stays, and the engine is asked for nothing.
TEST_F(HostFixture, FallbackTellsTheUserWhatOnlyTheEmbeddedEngineDoes) {
  factory.embeddedAvailable = false;
  settings.browserua = u"Mine/2";
  // The opening succeeds even though the wanted user agent cannot be set; the notice is the sole
  // sign of it.
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://a.example/x", u"", u"", false, false, nullptr, u"", false));
  EXPECT_EQ(port.notices, Calls{kAgentNeedsEmbeddedEngine});
  // Told once for each agent, not at every opening.
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://a.example/y", u"", u"", false, false, nullptr, u"", false));
  EXPECT_EQ(port.notices.size(), 1u);
  settings.browserua = u"Other/3";
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://a.example/z", u"", u"", false, false, nullptr, u"", false));
  // Three openings give two notices: "Mine/2" is reported at the first and not at the second, then
  // "Other/3" counts as a new agent and is reported once more.
  EXPECT_EQ(port.notices, (Calls{kAgentNeedsEmbeddedEngine, kAgentNeedsEmbeddedEngine}));
  port.notices.clear();

  EXPECT_FALSE(host->FlushDomain(u""));
  EXPECT_FALSE(host->LaunchPort().FlushDomain());
  EXPECT_FALSE(host->BrowserWin(0, 0, u""));
  EXPECT_FALSE(host->BrowserWin(1, 1, u""));
  // Four refused requests, four notices: here the repeats are reported, unlike those for the user
  // agent. Both window modes are refused when no address is given.
  EXPECT_EQ(port.notices, Calls(4, kNeedsEmbeddedEngine));
  EXPECT_TRUE(Control().scripts.empty());
  // The exact list proves the absence: three openings left three "show" entries and nothing else,
  // so an "agent=" or "devtools" entry would fail the comparison.
  EXPECT_EQ(Control().calls, (Calls{u"show", u"show", u"show"}));  // no agent, no developer-tools call
  EXPECT_FALSE(Has(port.calls, u"form=https://a.example/z"));
  EXPECT_TRUE(host->BrowserVisible(false, false));

  // Forced by the setting, before any page, it is the same.
  settings.browsermode = 1;
  // The new host has opened nothing yet, so its answer must come from the setting and not from an
  // engine already chosen.
  MakeHost();
  port.notices.clear();
  EXPECT_FALSE(host->FlushDomain(u""));
  // The engine is checked before the browser: the notice names the missing engine, although this
  // host has no browser either. With the embedded engine the same call reports the missing
  // browser.
  EXPECT_EQ(port.notices, Calls{kNeedsEmbeddedEngine});
}

TEST_F(HostFixture, ForcedFallbackSettingSkipsTheEmbeddedEngine) {
  settings.browsermode = 1;
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://x.example", u"", u"", false, false, nullptr, u"", false));
  EXPECT_EQ(factory.requests, (std::vector<int>{kEngineFallback}));
}

// --- Preload ----------------------------------------------------------------------

TEST_F(HostFixture, PreloadStaysHiddenEvenWhenItFallsBack) {
  ASSERT_TRUE(host->OpenUrlBrowser(kPreloadUrl, u"", u"", false, false, nullptr, u"", false));
  EXPECT_FALSE(Control().visible);
  // The preload address is a marker that the host turns into the blank page. The marker itself
  // must not reach the engine.
  EXPECT_EQ(Control().navigations, Calls{kBlankPage});
  EXPECT_EQ(host->State().BrowserUrl, kBlankPage);
  EXPECT_FALSE(Has(port.calls, u"element"));
  Control().RaiseCreated(false);
  // The switch to the fallback must carry the hidden state along. A reopening that treated the
  // preload as an ordinary page would show an empty browser nobody asked for.
  later.RunAll();
  EXPECT_EQ(Control().engine, kEngineFallback);
  EXPECT_FALSE(Control().visible);
  EXPECT_FALSE(Has(Control().calls, u"show"));
  EXPECT_EQ(Control().navigations, Calls{kBlankPage});  // not "https://about:blank"
  EXPECT_FALSE(Has(port.calls, u"element"));
  EXPECT_FALSE(host->BrowserActiveInBackground());
  EXPECT_TRUE(port.notices.empty());
}

// --- Deferred work is dropped once the page changed ------------------------------------

TEST_F(HostFixture, StaleDeferredTasksAreDroppedAfterNavigation) {
  // With this setting a dismissal ends the browser instead of hiding it, so there is a removal to
  // put off.
  settings.browserautoend = true;
  OpenConnected();
  // Dismissed with safe removal, then a new page before the removal runs.
  host->DismissBrowser(true);
  // The removal queued above belongs to the earlier page. Run against this one it would close a
  // page the user has just opened, so it must do nothing.
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://b.example/", u"", u"", false, false, nullptr, u"", false));
  later.RunAll();
  EXPECT_TRUE(host->BrowserExist());
  EXPECT_EQ(factory.living, 1);

  // The page opens itself in a window; the user goes back before the removal.
  Control().location = u"https://b.example/x";
  ASSERT_TRUE(host->BrowserWin(0, 0, u""));
  EXPECT_EQ(Control().scripts.back(), u"window.open(\"https://b.example/x\");");
  // Going back counts as a page change just as a new opening does, so the removal queued by the
  // window request is dropped as well.
  EXPECT_TRUE(host->BrowserNavigate(0));
  later.RunAll();
  EXPECT_TRUE(host->BrowserExist());

  // Without a page change each one runs.
  host->DismissBrowser(true);
  // Safe removal leaves the control alive until the scheduler runs; it disappears just after that.
  EXPECT_TRUE(host->BrowserExist());
  later.RunAll();
  EXPECT_FALSE(host->BrowserExist());
  EXPECT_EQ(factory.living, 0);
}

TEST_F(HostFixture, TypedParameterGoesOnlyIntoThePageItWasMeantFor) {
  // The number inside the after-send token is the delay: "$PS500$" queues a step with 500.
  keyword.command = u"https://s.example/$B$ $PS500$";
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://s.example/", u"", u"app  two words ", false, false,
                                   &keyword, u"", false));
  // The after-send token focuses the page even without a focus wish.
  EXPECT_TRUE(Has(Control().calls, u"focus"));
  ASSERT_EQ(later.steps.size(), 1u);
  EXPECT_EQ(later.steps[0].first, 500);
  later.RunAll();
  // From "app  two words " the keyword and the outer spaces are cut, while the space inside the
  // parameter stays: "two words" is sent.
  EXPECT_TRUE(Has(port.calls, u"send=two words/0"));

  // Clears the first send, so that the check below concerns the second round alone.
  port.calls.clear();
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://s.example/", u"", u"app again", false, false, &keyword,
                                   u"", false));
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://other.example/", u"", u"", false, false, nullptr, u"",
                                   false));
  // The step for "again" was queued for the keyword's page, which has since been replaced. Run
  // now, it would type the parameter into a foreign page.
  later.RunAll();
  EXPECT_FALSE(Has(port.calls, u"send=again/0"));
  // The page now shown was opened with no keyword and empty input, so there is no parameter to
  // send and a direct call fails too.
  EXPECT_FALSE(host->BrowserSendTextParameter(0, 0));
}

TEST_F(HostFixture, NoReloadKeepsThePageAndOnlyRunsTheAfterActions) {
  // The wish to keep the page has no effect on a first opening: nothing is shown yet, so the
  // address is loaded as usual.
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://a.example/", u"", u"app one", false, false, &keyword,
                                   u"", true));
  Control().RaiseCreated(true);
  const uint64_t generation = host->State().PageGeneration;
  // At this level the click below runs without a prompt, for which the test has prepared no
  // answer.
  settings.permissionlevel = 3;
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://a.example/", u"", u"app two", true, false, &keyword,
                                   u"#b", true));
  EXPECT_EQ(Control().navigations.size(), 1u);
  // An unchanged generation means the page counts as the same one, so work already queued for it
  // stays valid. The stored input also stays "app one", though "app two" was passed.
  EXPECT_EQ(host->State().PageGeneration, generation);
  EXPECT_EQ(host->State().BrowserInput, u"app one");
  EXPECT_TRUE(Has(Control().calls, u"focus"));
  // One script in all, the click on "#b". This page did not ask for the protocol, so no opening
  // script comes before it.
  ASSERT_EQ(Control().scripts.size(), 1u);
  EXPECT_NE(Control().scripts[0].find(u"#b"), String::npos);
}

// --- The page protocol through the host --------------------------------------------------

TEST_F(HostFixture, EngineEventsReachTheProtocolAndRepliesReachThePage) {
  OpenConnected();
  ASSERT_EQ(Control().scripts.size(), 1u);
  // The quotes in the typed text must arrive escaped. Unescaped, the input app find "this" would
  // end the script's string early and the rest would run as code.
  EXPECT_NE(Control().scripts[0].find(u"start_input = \"app find \\\"this\\\"\""), String::npos);

  settings.permissionlevel = -1;  // every method without a prompt
  // Success replies pass a quoted JSON string, error replies a bare object. The id always comes
  // back as text: the number 2 returns as "2", and a message without an id is answered with
  // "missing". The local path given to open_url is refused as an invalid parameter, although every
  // method is permitted here, so the address check does not depend on the permission level.
  const struct {
    const char16_t* json;
    const char16_t* reply;
    const char16_t* action;  // what the launcher or browser saw; empty: nothing
  } cases[] = {
      {u"{\"method\":\"input_set\",\"id\":\"1\",\"params\":{\"text\":\"hi\"}}",
       u"window.quorelix.response('{\"result\" : \"0\", \"id\" : \"1\"}');", u"input=hi"},
      {u"{\"method\":\"input_focus\",\"id\":2}",
       u"window.quorelix.response('{\"result\" : \"0\", \"id\" : \"2\"}');", u"focus"},
      {u"{\"method\":\"dismiss\",\"id\":\"3\"}",
       u"window.quorelix.response('{\"result\" : \"0\", \"id\" : \"3\"}');", u"aftercommand"},
      {u"{\"method\":\"open_url\",\"id\":\"4\",\"params\":{\"url\":\"https://x.example/\"}}",
       u"window.quorelix.response('{\"result\" : \"0\", \"id\" : \"4\"}');",
       u"openurl=https://x.example/"},
      {u"{\"method\":\"open_url\",\"id\":\"5\",\"params\":{\"url\":\"C:\\\\evil.exe\"}}",
       u"window.quorelix.response({\"error\": {\"code\": \"-32602\", \"message\": \"Invalid "
       u"params\"}, \"id\": \"5\"});",
       u""},
      {u"{\"method\":\"input_run\",\"id\":\"6\",\"params\":{\"text\":\"calc\"}}",
       u"window.quorelix.response('{\"result\" : \"0\", \"id\" : \"6\"}');", u"execute=calc"},
      {u"{\"method\":\"nope\"}",
       u"window.quorelix.response({\"error\": {\"code\": \"-32601\", \"message\": \"Method not "
       u"found\"}, \"id\": \"missing\"});",
       u""},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that an action from an earlier message can neither satisfy a check
    // nor break one for no action.
    launcher.calls.clear();
    Control().RaiseMessage(c.json);
    EXPECT_EQ(Control().scripts.back(), c.reply) << ToUtf8(c.json);
    if (*c.action) {
      EXPECT_TRUE(Has(launcher.calls, c.action)) << ToUtf8(c.json);
    } else {
      EXPECT_TRUE(launcher.calls.empty()) << ToUtf8(c.json);
    }
  }
  // browser_focus and browser_dismiss act on the host itself.
  Control().calls.clear();
  Control().RaiseMessage(u"{\"method\":\"browser_focus\",\"id\":\"7\"}");
  EXPECT_TRUE(Has(Control().calls, u"focus"));
  Control().RaiseMessage(u"{\"method\":\"browser_dismiss\",\"id\":\"8\"}");
  EXPECT_FALSE(Control().visible);
  // A hidden browser is not served any more.
  const size_t replies = Control().scripts.size();
  // The browser_dismiss message just hid the page. The reply count has to stay the same, which
  // shows that the message is dropped without even an error reply.
  Control().RaiseMessage(u"{\"method\":\"dismiss\",\"id\":\"9\"}");
  EXPECT_EQ(Control().scripts.size(), replies);
}

TEST_F(HostFixture, PermissionMatrixThroughTheHost) {
  // global level, keyword level, prompt answer (-2: no prompt expected), allowed
  const struct {
    // An own level of -1 leaves the decision to the global one; any other own level replaces it.
    // So global 1 with own 2 passes without a prompt, and global 0 with own 4 does too. For this
    // method a deciding level of 2 or more, or a global -1, passes, while 0 and 1 ask. Answers 0
    // and 1 allow; 2 and -1 refuse.
    int global, own, answer;
    bool allowed;
  } cases[] = {
      {-1, -1, -2, true},  {2, -1, -2, true},   {1, 2, -2, true},
      {1, -1, 0, true},    {1, -1, 1, true},    {1, -1, 2, false},
      {1, -1, -1, false},  {0, -1, 2, false},   {0, 4, -2, true},
  };
  for (const auto& c : cases) {
    settings.permissionlevel = c.global;
    // Must be set again for each case: the answer 1 raises the keyword's own level to 2, and the
    // case after it would then pass without its expected prompt.
    keyword.permissionlevel = c.own;
    prompt.asked.clear();
    prompt.answers.clear();
    if (c.answer != -2) prompt.answers.push_back(c.answer);
    launcher.calls.clear();
    OpenConnected();
    Control().RaiseMessage(
        u"{\"method\":\"open_url\",\"id\":\"u\",\"params\":{\"url\":\"https://x.example/\"}}");
    const String where = u"global " + IntToStr(c.global) + u" own " + IntToStr(c.own);
    EXPECT_EQ(prompt.asked.size(), c.answer == -2 ? 0u : 1u) << ToUtf8(where);
    EXPECT_EQ(Has(launcher.calls, u"openurl=https://x.example/"), c.allowed) << ToUtf8(where);
    if (!c.allowed) {
      // A refused page still gets a reply, an error with code 403, so it is not left waiting.
      EXPECT_NE(Control().scripts.back().find(u"\"403\""), String::npos) << ToUtf8(where);
    }
  }
  // "Always allow" at level 2 stays with the keyword.
  settings.permissionlevel = 1;
  keyword.permissionlevel = -1;
  prompt.answers = {1};
  OpenConnected();
  Control().RaiseMessage(u"{\"method\":\"open_url\",\"id\":\"u\",\"params\":{\"url\":\"https://x.example/\"}}");
  EXPECT_EQ(keyword.permissionlevel, 2);
}

TEST_F(HostFixture, OnlyAPageThatPassedTheGateForItsKeywordHearsTheInput) {
  OpenConnected();
  host->BrowserUpdateInput(u"app more");
  // The script carries the whole line, its first word and the rest: "app more" gives "app more",
  // "app" and "more".
  EXPECT_EQ(Control().scripts.back(), u"window.quorelix.input(\"app more\", \"app\", \"more\");");

  // A typed line with the connect token connects too; its page has no
  // keyword, so what it asks beyond the first level is asked as an unknown source.
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://app.example.com/start", u"", u"typed line", false, true,
                                   nullptr, u"", false));
  Control().RaiseNavigated(true);
  EXPECT_TRUE(host->State().BrowserConnect);
  EXPECT_NE(Control().scripts.back().find(u"window.quorelix._data.input = \"typed line\""), String::npos);
  host->BrowserUpdateInput(u"typed more");
  // With no keyword the line is split in the same way, so the first typed word takes the keyword's
  // place.
  EXPECT_EQ(Control().scripts.back(), u"window.quorelix.input(\"typed more\", \"typed\", \"more\");");
  Control().RaiseMessage(u"{\"method\":\"dismiss\",\"id\":\"1\"}");
  EXPECT_EQ(Control().scripts.back(), SuccessReplyScript(u"1"));
  // This prompt numbers its answers differently: 1 refuses here, while for a page with a keyword 1
  // means that it is allowed from now on.
  prompt.answers = {1};  // "Don't allow"
  Control().RaiseMessage(u"{\"method\":\"open_url\",\"id\":\"2\",\"params\":{\"url\":\"https://x.example/\"}}");
  // A single prompt for two messages: dismiss was answered without asking, and open_url alone led
  // to the question.
  ASSERT_EQ(prompt.asked.size(), 1u);
  // rfind with position 0 tests for a prefix: it looks at the start of the text alone.
  EXPECT_EQ(prompt.asked[0].text.rfind(u"An unknown source", 0), 0u);
  EXPECT_EQ(Control().scripts.back(), ErrorReplyScript(kForbiddenCode, kForbiddenMessage, u"2"));
  // Without the token it stays unconnected.
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://app.example.com/start", u"", u"x", false, false, nullptr,
                                   u"", false));
  Control().RaiseNavigated(true);
  const size_t scripts = Control().scripts.size();
  host->BrowserUpdateInput(u"secret");
  Control().RaiseMessage(u"{\"method\":\"dismiss\",\"id\":\"1\"}");
  // Covers both directions at once: the typed text did not reach the page, and the page's message
  // got no reply.
  EXPECT_EQ(Control().scripts.size(), scripts);

  // The keyword was deleted while its page showed.
  OpenConnected();
  // The keyword object still exists in the fixture, but the port no longer lists it. The host has
  // to ask the port at each update and cannot rely on the pointer it kept.
  port.liveKeywords.clear();
  const size_t before = Control().scripts.size();
  host->BrowserUpdateInput(u"secret");
  EXPECT_EQ(Control().scripts.size(), before);
}

// --- Scripts, user agent, data, windows ------------------------------------------------------

TEST_F(HostFixture, ClickListBuildsDelayedScriptsAndAChainThroughTheEscaper) {
  settings.permissionlevel = 3;
  OpenConnected();
  Control().scripts.clear();
  // The list is split at semicolons. The number 500 sets the delay for what follows it and stays
  // in force for both scripts. The "?" before b joins it with the next entry as an if and else
  // pair, so three selectors give two scripts. The quote in c"x is escaped in both places where
  // that selector appears.
  host->BrowserClick(u"500;a;?b;c\"x", &keyword);
  const String a = u"if (document.querySelector(\"a\")) {document.querySelector(\"a\").click();}";
  const String b = u"if (document.querySelector(\"b\")) {document.querySelector(\"b\").click();}";
  const String c =
      u"if (document.querySelector(\"c\\\"x\")) {document.querySelector(\"c\\\"x\").click();}";
  EXPECT_EQ(Control().scripts,
            (Calls{u"setTimeout(() => {" + a + u"}, 500);",
                   u"setTimeout(() => {" + b + u" else " + c + u"}, 500);"}));
  // Refused by the permission check: nothing runs.
  settings.permissionlevel = 1;
  keyword.permissionlevel = -1;
  prompt.answers = {2};
  Control().scripts.clear();
  host->BrowserClick(u"a", &keyword);
  EXPECT_TRUE(Control().scripts.empty());
}

TEST_F(HostFixture, UserAgentIsTheDefaultWithTheMarkAndFollowsTheSettings) {
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://a.example/", u"", u"", false, false, nullptr, u"", false));
  Control().RaiseCreated(true);
  EXPECT_TRUE(Has(Control().calls, u"agent=Engine/1.0 Quorelix/2.0"));
  Control().calls.clear();
  host->OpenUrlBrowser(u"https://a.example/", u"", u"", false, false, nullptr, u"", false);
  // The wanted agent equals the applied one, so it is not set again. The calls were cleared just
  // before, otherwise the first setting would be found here.
  EXPECT_FALSE(Has(Control().calls, u"agent=Engine/1.0 Quorelix/2.0"));  // already applied
  settings.browserid = false;
  host->OpenUrlBrowser(u"https://a.example/", u"", u"", false, false, nullptr, u"", false);
  EXPECT_TRUE(Has(Control().calls, u"agent=Engine/1.0"));
  // A failed set is tried again at the next opening.
  settings.browserua = u"Mine/2";
  // An agent the engine refused must not be recorded as applied. If it were, the next opening
  // would see no difference and would not try again.
  Control().agentSettable = false;
  host->OpenUrlBrowser(u"https://a.example/", u"", u"", false, false, nullptr, u"", false);
  Control().agentSettable = true;
  Control().calls.clear();
  host->OpenUrlBrowser(u"https://a.example/", u"", u"", false, false, nullptr, u"", false);
  EXPECT_EQ(host->State().AppliedUserAgent, u"Mine/2");
}

TEST_F(HostFixture, FlushDomainClearsTheOriginWithJsonParameters) {
  EXPECT_FALSE(host->FlushDomain(u""));  // no browser
  EXPECT_EQ(port.notices, Calls{kNoBrowserSession});
  OpenConnected(u"https://app.example.com/a/b?c");
  EXPECT_TRUE(host->FlushDomain(u""));
  // The address is cut to its origin, so "/a/b?c" is gone from the parameters.
  EXPECT_TRUE(Has(Control().calls, u"devtools Storage.clearDataForOrigin "
                                    u"{\"origin\":\"https://app.example.com\",\"storageTypes\":\"all\"}"));
  EXPECT_EQ(host->State().BrowserUrl, kBlankPage);  // cleared to a hidden blank page
  // An address passed in takes the place of the current one. Its quote comes out as \" so that the
  // JSON text stays whole.
  EXPECT_TRUE(host->FlushDomain(u"https://q\"x"));
  EXPECT_TRUE(Has(Control().calls, u"devtools Storage.clearDataForOrigin "
                                    u"{\"origin\":\"https://q\\\"x\",\"storageTypes\":\"all\"}"));
}

TEST_F(HostFixture, BrowserWindowModes) {
  EXPECT_FALSE(host->BrowserWin(0, 0, u""));  // no browser
  EXPECT_EQ(port.notices, Calls{kNoBrowserSession});
  OpenConnected(u"https://a.example/");
  EXPECT_FALSE(host->BrowserWin(2, 0, u""));
  // Without an address the current page moves into the window: the form gets its address, and the
  // browser in the command window is gone as soon as the call returns. The second argument adds
  // "full".
  EXPECT_TRUE(host->BrowserWin(1, 1, u""));
  EXPECT_TRUE(Has(port.calls, u"form=https://a.example/ full"));
  EXPECT_FALSE(host->BrowserExist());
  // An address makes the request independent of a shown page: none exists at this point, and the
  // call still succeeds.
  EXPECT_TRUE(host->BrowserWin(0, 0, u"https://b.example/"));
  EXPECT_TRUE(Has(port.calls, u"form=https://b.example/"));
  // The window's keys act through the host.
  ASSERT_NE(port.formKeys, nullptr);
  // While the fallback shows the pages, a window asked for by address is made on it.
  factory.embeddedAvailable = false;
  ASSERT_TRUE(host->OpenUrlBrowser(u"https://c.example/", u"", u"", false, false, nullptr, u"", false));
  // The same mode without an address is refused on the fallback, since there the page would have
  // to open its own window. A window made by address needs no such help.
  EXPECT_TRUE(host->BrowserWin(0, 1, u"https://d.example/"));
  EXPECT_TRUE(Has(port.calls, u"form=https://d.example/ full fallback"));
}

TEST_F(HostFixture, NavigationAndVisibilityQueries) {
  EXPECT_FALSE(host->BrowserNavigate(0));
  OpenConnected();
  for (int d : {0, 1, 2}) EXPECT_TRUE(host->BrowserNavigate(d));
  // 0, 1 and 2 cover back, forward and reload; the first number past them is refused.
  EXPECT_FALSE(host->BrowserNavigate(3));
  for (const char16_t* c : {u"back", u"forward", u"reload"}) EXPECT_TRUE(Has(Control().calls, c));
  EXPECT_TRUE(host->BrowserVisible(true, true));
  port.focusedElement = false;
  // The page is still shown, but focus is asked for and missing. The same state counts as active
  // in the background.
  EXPECT_FALSE(host->BrowserVisible(true, true));
  EXPECT_TRUE(host->BrowserActiveInBackground());
  host->DismissBrowser(false);  // without "browserautoend" it is only hidden
  EXPECT_TRUE(host->BrowserExist());
  EXPECT_FALSE(host->BrowserVisible(false, false));
  host->RemoveBrowser();
  EXPECT_FALSE(host->BrowserExist());
  EXPECT_EQ(host->GetBrowserURL(), kNoBrowserSession);
}

// --- Function keys of a focused page ------------------------------------------------------------

TEST_F(HostFixture, PageKeysActAndDeferredOnesWaitForTheSamePage) {
  OpenConnected(u"https://a.example/");
  using K = BrowserKeyKind;
  // Shift+F8 hands only a web page to the system.
  port.shift = true;
  // A true result means the host took the key. It is also true below when a file address is
  // refused, so the page does not get that key either.
  EXPECT_TRUE(Control().RaiseKey(K::KeyDown, kVkF8));
  EXPECT_TRUE(Has(port.calls, u"external=https://a.example/"));
  Control().location = u"file:///C:/Windows/system32/calc.exe";
  EXPECT_TRUE(Control().RaiseKey(K::KeyDown, kVkF8));
  EXPECT_FALSE(Has(port.calls, u"external=file:///C:/Windows/system32/calc.exe"));
  EXPECT_EQ(port.notices, Calls{kNotAWebPage});
  // F8 puts the address into the input line.
  port.shift = false;
  EXPECT_TRUE(Control().RaiseKey(K::KeyDown, kVkF8));
  EXPECT_TRUE(Has(port.calls, u"word=file:///C:/Windows/system32/calc.exe"));
  // Shift+F2 removes the browser later, unless the page changed meanwhile.
  port.shift = true;
  EXPECT_TRUE(Control().RaiseKey(K::KeyDown, kVkF2));
  EXPECT_TRUE(host->BrowserExist());
  // A reload counts as a page change too, so the waiting removal is dropped. The second press has
  // no change after it and ends the browser.
  EXPECT_TRUE(host->BrowserNavigate(2));
  later.RunAll();
  EXPECT_TRUE(host->BrowserExist());
  EXPECT_TRUE(Control().RaiseKey(K::KeyDown, kVkF2));
  later.RunAll();
  EXPECT_FALSE(host->BrowserExist());
  EXPECT_TRUE(Has(port.calls, u"focusinput"));
  // Keys the handler does not take reach the page.
  OpenConnected();
  // Needs a new browser, since the last key ended the previous one. F8 is taken when pressed and
  // not when released.
  EXPECT_FALSE(Control().RaiseKey(K::KeyDown, 'A'));
  EXPECT_FALSE(Control().RaiseKey(K::KeyUp, kVkF8));
}

// --- The start page through the host ------------------------------------------------------------

TEST_F(HostFixture, StartPageOpensOnceShowsTheKeptPageAndHidesOnToggle) {
  settings.startpage = u"https://start.example/";
  settings.startautoshow = true;
  EXPECT_TRUE(host->ToggleBrowserStartPage(false, false, false));  // only asked
  EXPECT_EQ(factory.requests.size(), 0u);
  EXPECT_TRUE(host->ToggleBrowserStartPage(false, true, false));
  EXPECT_EQ(Control().navigations, Calls{u"https://start.example/"});
  Control().RaiseCreated(true);
  // The two marks tell a start page from an ordinary one. The toggle and DismissStartPage depend
  // on them.
  EXPECT_TRUE(host->State().StartPageShown && host->State().StartPageLoaded);
  // F1 on the visible, focused start page hides it; the next F1 shows the kept page.
  EXPECT_FALSE(host->ToggleBrowserStartPage(true, true, true));
  EXPECT_FALSE(Control().visible);
  EXPECT_TRUE(host->ToggleBrowserStartPage(true, true, true));
  EXPECT_TRUE(Control().visible);
  // Showing the kept page again loads nothing, so the page stays as the user left it.
  EXPECT_EQ(Control().navigations.size(), 1u);
  // Another opening makes it an ordinary page again.
  host->OpenUrlBrowser(u"https://other.example/", u"", u"", false, false, nullptr, u"", false);
  EXPECT_FALSE(host->State().StartPageShown || host->State().StartPageLoaded);
  // Text typed in the line keeps the automatic start page away.
  port.inputEmpty = false;
  // The same question as at the start of the test, which was answered with true while the input
  // line was empty.
  EXPECT_FALSE(host->ToggleBrowserStartPage(false, false, false));
}

// The settings dialog's close dismisses a shown start page, ending the browser
// with "browserautoend"; an ordinary page stays.
TEST_F(HostFixture, DismissingTheStartPageEndsItWithAutoEnd) {
  settings.startpage = u"https://start.example/";
  settings.browserautoend = true;
  host->OpenUrlBrowser(u"https://other.example/", u"", u"", false, false, nullptr, u"", false);
  Control().RaiseCreated(true);
  // An ordinary page is showing, so this has to do nothing, even though the setting would end a
  // dismissed browser.
  host->DismissStartPage();
  EXPECT_TRUE(Control().visible);
  ASSERT_TRUE(host->ToggleBrowserStartPage(true, true, true));
  Control().RaiseCreated(true);
  ASSERT_TRUE(host->State().StartPageShown);
  host->DismissStartPage();
  EXPECT_FALSE(host->State().StartPageShown || host->State().StartPageLoaded);
  // Hidden at once, but removed through the scheduler: the browser goes away when the queued step
  // has run.
  EXPECT_FALSE(host->BrowserVisible(false, false));
  later.RunAll();
  EXPECT_FALSE(host->BrowserExist());
}

TEST_F(HostFixture, StartPageWithoutEngineTellsTheUser) {
  factory.embeddedAvailable = factory.fallbackAvailable = false;
  settings.startpage = u"https://start.example/";
  // The result is left unchecked; what matters is that a start page the user asked for does not
  // fail in silence.
  host->ToggleBrowserStartPage(true, true, true);
  EXPECT_EQ(port.notices, Calls{kBrowserUnavailable});
}

}  // namespace
}  // namespace qx
