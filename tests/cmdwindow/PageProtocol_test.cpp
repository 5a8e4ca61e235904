/*
 * Checks how a web page in the browser talks to the launcher. The first tests cover the text
 * helpers: escaping, splitting, address rules, JSON parsing, reply scripts and prompt texts. The
 * fixture then runs TPageProtocol: a posted message is parsed, passes the connection gate, may ask
 * for permission, acts through the fakes and is answered by a script. TBrowserState is shared by
 * test and protocol and holds the connect flag, the opened address, the keyword and the page
 * generation. Without a scheduler a request finishes inside Post; with one it waits in a queue.
 */
#include "cmdwindow/PageProtocol.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "cmdwindow/BrowserFakes.h"
#include "store/Setup.h"

namespace qx {
namespace {

using qxtest::FakePageBrowser;
using qxtest::FakePageLauncher;
using qxtest::FakePrompt;
using qxtest::FakeScheduler;
using Calls = std::vector<String>;

TEST(EscapeJsString, KeepsValuesIntactInsideEitherQuoteKind) {
  const struct {
    String in, out;
  } cases[] = {
      {u"plain text", u"plain text"},
      {u"C:\\dir\\x", u"C:\\\\dir\\\\x"},
      {u"say \"hi\"", u"say \\\"hi\\\""},
      {u"it's", u"it\\'s"},
      {u"a\r\nb", u"a\\r\\nb"},
      {u"tab\there", u"tab\\u0009here"},
      {u"line\u2028sep", u"line\\u2028sep"},
      {u"\\\"", u"\\\\\\\""},  // a backslash before a quote cannot unescape it
  };
  // Both kinds of quote are escaped, because the start data stand in double quotes and the success
  // reply in single ones. Control characters without a short form become four hex digits, as for
  // the tab. U+2028 is escaped as well, since JavaScript engines may take it as a line end inside
  // a string.
  for (const auto& c : cases) EXPECT_EQ(EscapeJsString(c.in), c.out) << ToUtf8(c.in);
}

TEST(SplitPageInput, CommandIsTextBeforeFirstBlank) {
  const struct {
    String in, command, parameter;
  } cases[] = {
      {u"g cats and dogs", u"g", u"cats and dogs"},
      {u"single", u"single", u""},
      {u"", u"", u""},
      {u"trail ", u"trail", u""},
      {u" lead", u"", u"lead"},
  };
  for (const auto& c : cases) {
    // Only the first blank separates, so later ones stay in the parameter. A leading blank gives
    // an empty command, and a trailing one an empty parameter.
    const PageInput p = SplitPageInput(c.in);
    // The whole text is kept beside its parts, blanks included.
    EXPECT_EQ(p.input, c.in);
    EXPECT_EQ(p.command, c.command) << ToUtf8(c.in);
    EXPECT_EQ(p.parameter, c.parameter) << ToUtf8(c.in);
  }
}

TEST(PageLocationAllowed, SameSchemeAndHostOrLocalPage) {
  const struct {
    const char16_t* location;
    // May be a Windows path as well as a URL: a page opened as C:\pages\a.html counts as local and
    // may move to another local file.
    const char16_t* opened;
    bool allowed;
  } cases[] = {
      {u"https://app.example.com/other?q=1", u"https://app.example.com/start", true},
      {u"https://www.example.com/x", u"https://example.com/", true},
      {u"HTTPS://Example.com/x", u"https://example.com", true},
      {u"http://example.com/x", u"https://example.com/", false},  // downgrade
      {u"https://example.com:8443/", u"https://example.com/", false},
      {u"https://evil.com/", u"https://example.com/", false},
      {u"https://example.com.evil.com/", u"https://example.com/", false},
      {u"file:///C:/pages/b.html", u"file:///C:/pages/a.html", true},
      {u"FILE:///D:/elsewhere.html", u"C:\\pages\\a.html", true},
      {u"file:///C:/downloads/x.html", u"https://example.com/", false},
      {u"data:text/html,a", u"data:text/html,b", false},
      {u"about:blank", u"about:blank", false},
      {u"", u"https://example.com/", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PageLocationAllowed(c.location, c.opened), c.allowed)
        << ToUtf8(c.location) << " opened " << ToUtf8(c.opened);
}

TEST(ParsePageRequest, ReadsFieldsByTypeRules) {
  EXPECT_FALSE(ParsePageRequest(u"{not json"));
  EXPECT_FALSE(ParsePageRequest(u""));

  auto r = ParsePageRequest(
      u"{\"method\":\"input_focus\",\"id\":42,\"params\":{\"text\":\"t\",\"focus\":\"yes\","
      u"\"select_all\":true,\"cursor_end\":1,\"cursor_pos\":7}}");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->method, u"input_focus");
  // A numeric id is turned into text, because the reply scripts put it between quotes.
  EXPECT_EQ(r->id, u"42");
  EXPECT_EQ(r->text, u"t");
  EXPECT_FALSE(r->focus);       // a string is not a Boolean
  EXPECT_TRUE(r->select_all);
  EXPECT_FALSE(r->cursor_end);  // a number is not a Boolean
  EXPECT_EQ(r->cursor_pos, 7);

  r = ParsePageRequest(u"{\"method\":\"x\",\"id\":\"\",\"params\":{\"cursor_pos\":\"3\"}}");
  ASSERT_TRUE(r);
  // An empty id is replaced by this word, so that the reply still carries one.
  EXPECT_EQ(r->id, u"missing");
  // A position must be a JSON integer. A string, a fraction and a number beyond the range of 32
  // bits all leave it unset instead of being converted or cut.
  EXPECT_FALSE(r->cursor_pos);
  EXPECT_FALSE(ParsePageRequest(u"{\"params\":{\"cursor_pos\":2.5}}")->cursor_pos);
  EXPECT_FALSE(ParsePageRequest(u"{\"params\":{\"cursor_pos\":99999999999}}")->cursor_pos);
  // Params of the wrong type do not spoil the request; its fields just keep their defaults.
  EXPECT_EQ(ParsePageRequest(u"{\"params\":\"flat\"}")->text, u"");
}

TEST(ParsePageRequest, AcceptsOnlyWellFormedJson) {
  const struct {
    String json;
    bool valid;
    // Numbers keep their spelling: 18446744073709551615 comes back digit for digit, not rounded as
    // a double would be. Of two equal names the last one wins, and null reads as empty text.
    String text;  // params.text when valid
  } cases[] = {
      {u" { \"params\" : { \"text\" : \"a\\u00e9\\n\\\"\\/\" } } ", true, u"a\u00e9\n\"/"},
      {u"{\"params\":{\"text\":\"\\ud83d\\ude00\"}}", true, u"\U0001F600"},
      {u"{\"params\":{\"text\":\"first\",\"text\":\"last\"}}", true, u"last"},
      {u"{\"params\":{\"text\":-12.5e+3}}", true, u"-12.5e+3"},
      {u"{\"params\":{\"text\":null,\"n\":[1,{\"a\":[]},true]}}", true, u""},
      {u"{} extra", false, u""},
      {u"{\"a\":01}", false, u""},
      {u"{\"a\":1.}", false, u""},
      {u"{\"a\":\"raw\nbreak\"}", false, u""},
      {u"{\"a\":\"\\x\"}", false, u""},
      {u"{\"a\":\"\\u12\"}", false, u""},
      {u"{\"a\":tru}", false, u""},
      {u"{\"a\" 1}", false, u""},
      {u"{\"a\":1,}", false, u""},
      {u"{'a':1}", false, u""},
      {String(100000, u'[') + String(100000, u']'), false, u""},  // too deep, not a crash
      {String(150, u'[') + u"{\"params\":{\"text\":\"deep\"}}" + String(150, u']'), true, u""},
      {u"{\"params\":{\"text\":18446744073709551615}}", true, u"18446744073709551615"},
      {u"{\"params\":{\"text\":\"\\ud800\"}}", false, u""},  // half a character
      {u"{\"params\":{\"text\":\"raw \xD800 half\"}}", true, u"raw \xFFFD half"},
      {u"\"plain string\"", true, u""},
      // U+0000 anywhere: the reader would stop there and take the rest as read.
      {String(u"6") + u'\0' + u"}", false, u""},
      {String(u"{\"params\":{\"text\":\"a\"}}") + u'\0' + u"{", false, u""},
      {String(u"{\"params\":{\"text\":\"a") + u'\0' + u"b\"}}", false, u""},
      {u"{\"params\":{\"text\":\"a\\u0000b\"}}", false, u""},
      {u"{\"params\":{\"te\\u0000xt\":\"a\"}}", false, u""},
  };
  for (const auto& c : cases) {
    // Nesting has a limit between the 150 levels accepted here and the 100000 refused. An escaped
    // half surrogate makes the text invalid, while a raw one is replaced by U+FFFD.
    const auto r = ParsePageRequest(c.json);
    // Cut to 60 characters because one of the inputs is 200000 long.
    const std::string where = ToUtf8(c.json.substr(0, 60));
    ASSERT_EQ(r.has_value(), c.valid) << where;
    if (r) {
      EXPECT_EQ(r->text, c.text) << where;
    }
  }
}

TEST(ReplyScripts, SuccessIsJsonTextErrorIsObject) {
  // The success reply passes JSON text inside a script string, so an id is escaped twice, first
  // for JSON and then for the script. The error reply passes an object literal and needs one pass.
  EXPECT_EQ(SuccessReplyScript(u"7"),
            u"window.quorelix.response('{\"result\" : \"0\", \"id\" : \"7\"}');");
  EXPECT_EQ(ErrorReplyScript(u"-32601", u"Method not found", u"missing"),
            u"window.quorelix.response({\"error\": {\"code\": \"-32601\", \"message\": \"Method "
            u"not found\"}, \"id\": \"missing\"});");
  // An id with quotes cannot leave its string: inside the script string the
  // JSON text reads {"result" : "0", "id" : "a'b\"c\\"}.
  EXPECT_EQ(SuccessReplyScript(u"a'b\"c\\"),
            u"window.quorelix.response('{\"result\" : \"0\", \"id\" : \"a\\'b\\\\\\\"c\\\\\\\\\"}');");
  EXPECT_EQ(ErrorReplyScript(u"403", u"m", u"');alert(1);//"),
            u"window.quorelix.response({\"error\": {\"code\": \"403\", \"message\": \"m\"}, "
            u"\"id\": \"\\');alert(1);//\"});");
}

TEST(PromptTexts, KeywordAndUnknownSourceByLevel) {
  // The detail follows after a blank line, and the keyword's name appears twice because "Always
  // allow" is stored for that keyword alone.
  EXPECT_EQ(KeywordPromptText(2, u"docs", u"The URL that will be opened:\r\n\"https://a.b\""),
            u"The keyword \"docs\" is requesting to open a URL in an external browser, do you "
            u"want to allow this? (\"Always allow\" will only apply to the \"docs\" keyword)."
            u"\r\n\r\nThe URL that will be opened:\r\n\"https://a.b\"");
  EXPECT_EQ(UnknownSourcePromptText(0, u""),
            u"An unknown source is requesting to interact with Quorelix, do you want to allow "
            u"this?.");
  EXPECT_EQ(UnknownSourcePromptText(4, u""),
            u"An unknown source is requesting to connect and run an input command, do you want "
            u"to allow this?.");
  // A level without a sentence of its own leaves only the blank line and the detail. An empty
  // detail adds no blank line, as the two checks above show.
  EXPECT_EQ(UnknownSourcePromptText(5, u"d"), u"\r\n\r\nd");
  EXPECT_EQ(KeywordPromptText(7, u"k", u""),
            u"The keyword \"k (\"Always allow\" will only apply to the \"k\" keyword).");
  // Line breaks and the direction mark are shown as escapes. Printed raw, the breaks could push
  // text out of view and U+202E would display the following letters in reverse.
  EXPECT_EQ(VisiblePromptValue(u"calc\r\n\r\n\u202Eexe.txt"), u"calc\\r\\n\\r\\n\\u202Eexe.txt");
}

TEST(IsExternalWebUrl, OnlyWebPages) {
  EXPECT_TRUE(IsExternalWebUrl(u"https://example.com/a?b=c"));
  EXPECT_TRUE(IsExternalWebUrl(u"HTTP://example.com"));
  for (const char16_t* bad : {u"file:///C:/Windows/System32/calc.exe", u"C:\\x.exe", u"calc",
                              u"https://", u"https:///x", u"https://a.com\" --flag",
                              u"https://a.com b", u"ms-settings:display"})
    EXPECT_FALSE(IsExternalWebUrl(bad)) << ToUtf8(bad);
}

// A connected page: opened by a keyword with the connect token, shown, and
// still on its own host.
struct ProtocolFixture : ::testing::Test {
  // The protocol is built once, but tests go on changing these objects and expect it to notice, so
  // it works on them directly and not on copies.
  TBrowserState state;
  TSettings settings;
  FakePageLauncher launcher;
  FakePageBrowser browser;
  FakePrompt prompt;
  TExeWord keyword;
  // Declared last and therefore destroyed first, before the objects it was given.
  std::unique_ptr<TPageProtocol> protocol;

  void SetUp() override {
    state.BrowserConnect = true;
    state.BrowserUrl = u"https://app.example.com/start";
    // Holds quotes, a backslash and a line break, so the start data test sees each of them
    // escaped.
    state.BrowserInput = u"app \"quoted\" C:\\path\r\nnext";
    // Differs from the opened address by its fragment only, which does not close the gate.
    browser.engine.location = u"https://app.example.com/start#ready";
    // Two names in one keyword. Prompts show the first, "app", while the click call carries the
    // whole list.
    keyword.keywords = u"app,a";
    // The protocol asks the browser whether a keyword still exists before it uses the stored
    // pointer. Tests remove the entry to act out a deletion.
    browser.liveKeywords.insert(&keyword);
    protocol = std::make_unique<TPageProtocol>(state, settings, launcher, browser, prompt);
  }
  // Scripts sent to the page, replies included, in the order they were run.
  Calls& Scripts() { return browser.engine.scripts; }
  void Post(const String& json) { protocol->EdgeBrowserWebMessageReceived(json); }
};

// Switches off one condition at a time and restores it before the next, so each of them alone must
// close the gate.
TEST_F(ProtocolFixture, GateNeedsConnectVisibilityControlAndHost) {
  EXPECT_TRUE(protocol->BrowserConnected());
  state.BrowserConnect = false;
  EXPECT_FALSE(protocol->BrowserConnected());
  state.BrowserConnect = true;
  browser.visible = false;
  EXPECT_FALSE(protocol->BrowserConnected());
  browser.visible = true;
  browser.exists = false;
  EXPECT_FALSE(protocol->BrowserConnected());
  browser.exists = true;
  browser.engine.location = u"https://elsewhere.example.org/";
  EXPECT_FALSE(protocol->BrowserConnected());
}

TEST_F(ProtocolFixture, StartDataCarryTheOpeningInputUnchanged) {
  state.BrowserPendingFocus = true;
  state.BrowserPendingClick = u"#go";
  state.BrowserKeyword = &keyword;
  // The script fills in the data first and calls ready() at its end, so the page finds them
  // complete. One guard on window.quorelix covers the whole script, so a page without that object
  // is left alone.
  protocol->EdgeBrowser1NavigationCompleted(true);
  const String i = u"app \\\"quoted\\\" C:\\\\path\\r\\nnext";
  // The part after the first blank, which the script sends as start_parameter, parameter and query
  // alike.
  const String p = u"\\\"quoted\\\" C:\\\\path\\r\\nnext";
  const String d = u"window.quorelix._data.";
  ASSERT_EQ(Scripts().size(), 1u);
  EXPECT_EQ(Scripts()[0],
            u"if (window.quorelix){" + d + u"start_input = \"" + i + u"\";" + d +
                u"start_command = \"app\";" + d + u"start_parameter = \"" + p + u"\";" + d +
                u"input = \"" + i + u"\";" + d + u"command = \"app\";" + d + u"parameter = \"" +
                p + u"\";" + d + u"color = \"#4488CC\";" + d + u"bg_color = \"#100000\";" + d +
                u"query = \"" + p + u"\"; window.quorelix.ready();}");
  EXPECT_EQ(browser.calls, (Calls{u"browserfocus", u"click=#go by app,a"}));
  // Both pending actions are used up. Left set, they would run again on the next navigation in the
  // same browser.
  EXPECT_FALSE(state.BrowserPendingFocus);
  EXPECT_TRUE(state.BrowserPendingClick.empty());
}

TEST_F(ProtocolFixture, ClosedGateStillRunsAfterActionsButSendsNothing) {
  state.BrowserConnect = false;  // opened without the connect token
  state.BrowserPendingClick = u"#go";
  state.BrowserKeyword = &keyword;
  // State still points to the keyword, so the protocol has to notice that it is gone; the click
  // then runs without one.
  browser.liveKeywords.clear();  // the keyword was deleted meanwhile
  protocol->EdgeBrowser1NavigationCompleted(true);
  protocol->BrowserUpdateInput(u"typed");
  // A closed gate gives no error reply either: the page learns nothing.
  Post(u"{\"method\":\"dismiss\",\"id\":1}");
  EXPECT_TRUE(Scripts().empty());
  EXPECT_TRUE(launcher.calls.empty());
  EXPECT_EQ(browser.calls, (Calls{u"click=#go by none"}));

  browser.calls.clear();
  protocol->EdgeBrowser1NavigationCompleted(false);  // a failed navigation does nothing
  EXPECT_TRUE(browser.calls.empty());
}

TEST_F(ProtocolFixture, InputUpdatesAreEscapedAndSplit) {
  // The text is split before it is escaped. The command is "w" and the rest is the parameter, and
  // the line break at the end arrives as a two-character escape.
  protocol->BrowserUpdateInput(u"w a\\b \"c\"\n");
  EXPECT_EQ(Scripts(), (Calls{u"window.quorelix.input(\"w a\\\\b \\\"c\\\"\\n\", \"w\", "
                              u"\"a\\\\b \\\"c\\\"\\n\");"}));
}

TEST_F(ProtocolFixture, RequestsAtLevelOneActWithoutPromptAndReply) {
  const struct {
    const char16_t* json;
    // A hint sent with empty text is dropped, as the second row shows: the title is displayed but
    // not set. A negative cursor_pos is ignored, and a valid one is applied after select_all, so
    // the caret call comes last.
    Calls launcherCalls;
    Calls browserCalls;
    String reply;
  } cases[] = {
      {u"{\"method\":\"input_set\",\"id\":\"a1\",\"params\":{\"text\":\"g x\",\"hint\":\"Pick\","
       u"\"focus\":true}}",
       {u"input=g x", u"focus", u"title=Pick", u"displaytitle(hint)"}, {}, SuccessReplyScript(u"a1")},
      {u"{\"method\":\"input_set\",\"id\":2,\"params\":{\"text\":\"\",\"hint\":\"Pick\"}}",
       {u"input=", u"displaytitle"}, {}, SuccessReplyScript(u"2")},
      {u"{\"method\":\"input_focus\",\"id\":3,\"params\":{\"select_all\":true}}",
       {u"focus", u"selectall"}, {}, SuccessReplyScript(u"3")},
      {u"{\"method\":\"input_focus\",\"id\":4,\"params\":{\"cursor_end\":true,\"cursor_pos\":-1}}",
       {u"focus", u"caretend"}, {}, SuccessReplyScript(u"4")},
      {u"{\"method\":\"input_focus\",\"id\":5,\"params\":{\"select_all\":true,\"cursor_pos\":2}}",
       {u"focus", u"selectall", u"caret=2"}, {}, SuccessReplyScript(u"5")},
      {u"{\"method\":\"browser_focus\",\"id\":6}", {}, {u"browserfocus"}, SuccessReplyScript(u"6")},
      {u"{\"method\":\"browser_dismiss\",\"id\":7}", {u"focus"}, {u"dismiss"},
       SuccessReplyScript(u"7")},
      {u"{\"method\":\"dismiss\"}", {u"aftercommand"}, {}, SuccessReplyScript(u"missing")},
      {u"{\"method\":\"Dismiss\",\"id\":8}", {}, {},
       ErrorReplyScript(u"-32601", u"Method not found", u"8")},
      {u"\"just a string\"", {}, {}, ErrorReplyScript(u"-32601", u"Method not found", u"missing")},
      {u"[1,2]", {}, {}, ErrorReplyScript(u"-32601", u"Method not found", u"missing")},
  };
  for (const auto& c : cases) {
    launcher.calls.clear();
    browser.calls.clear();
    Scripts().clear();
    // The hint is written only into a title that is empty or holds the earlier hint, so a leftover
    // title would change what a row records.
    launcher.title.clear();
    Post(c.json);
    EXPECT_EQ(launcher.calls, c.launcherCalls) << ToUtf8(c.json);
    EXPECT_EQ(browser.calls, c.browserCalls) << ToUtf8(c.json);
    // One request gives exactly one reply. Method names are matched with case, so "Dismiss" is
    // unknown, and valid JSON that is not an object is answered as an unknown method with the id
    // "missing".
    EXPECT_EQ(Scripts(), Calls{c.reply}) << ToUtf8(c.json);
  }
  EXPECT_TRUE(prompt.asked.empty());

  // Removes the reply of the last table row, so that the check below is about the broken message
  // alone.
  Scripts().clear();
  Post(u"{\"method\": broken");
  EXPECT_TRUE(Scripts().empty());  // invalid JSON: no reply at all
}

TEST_F(ProtocolFixture, HintReplacesOnlyAnEmptyTitleOrTheEarlierPageHint) {
  launcher.title = u"User title";
  Post(u"{\"method\":\"input_set\",\"params\":{\"text\":\"x\",\"hint\":\"One\"}}");
  EXPECT_EQ(launcher.title, u"User title");
  // The hint is remembered even when the title was kept.
  EXPECT_EQ(state.PageHint, u"One");

  // The title now equals the remembered hint, so it counts as the page's own and may be replaced.
  launcher.title = u"One";
  Post(u"{\"method\":\"input_set\",\"params\":{\"text\":\"x\",\"hint\":\"Two\"}}");
  EXPECT_EQ(launcher.title, u"Two");
  EXPECT_EQ(state.PageHint, u"Two");
}

TEST_F(ProtocolFixture, OpenUrlAsksThenOpensWithItsOptions) {
  state.BrowserKeyword = &keyword;
  settings.browserautoend = true;
  // Answers are button indexes, and the list of buttons depends on whether a keyword is known.
  prompt.answers = {0};  // " Allow once "
  Post(u"{\"method\":\"open_url\",\"id\":9,\"params\":{\"url\":\"https://x.org/a\",\"history\":true,"
       u"\"dismiss\":true,\"dismiss_browser\":true}}");
  ASSERT_EQ(prompt.asked.size(), 1u);
  EXPECT_EQ(prompt.asked[0].caption, u"Permission required");
  EXPECT_EQ(prompt.asked[0].text,
            KeywordPromptText(2, u"app", u"The URL that will be opened:\r\n\"https://x.org/a\""));
  // The history entry and the closing step come after the open, because both depend on its
  // success, as the next test shows.
  EXPECT_EQ(launcher.calls, (Calls{u"openurl=https://x.org/a", u"history=https://x.org/a",
                                   u"aftercommand"}));
  EXPECT_EQ(browser.calls, (Calls{u"dismiss(safe)"}));
  EXPECT_EQ(Scripts(), Calls{SuccessReplyScript(u"9")});
  EXPECT_EQ(keyword.permissionlevel, -1);  // allowed once only
}

TEST_F(ProtocolFixture, OpenUrlRefusalsAndFailuresAreReportedAsSuch) {
  const struct {
    const char16_t* url;
    // No keyword is set in this test, so the prompt has two buttons and 1 means refusal. An empty
    // list leaves the prompt unanswered, which counts as refusal too.
    std::vector<int> answers;
    bool opens;
    String reply;
    // 0 for the file address: it is rejected before the user is asked. The last row is allowed by
    // the user and still fails, and gets a code of its own.
    size_t prompts;
  } cases[] = {
      {u"https://x.org", {1}, true, ErrorReplyScript(u"403", u"Forbidden, not allowed by user.", u"1"), 1},
      {u"https://x.org", {}, true, ErrorReplyScript(u"403", u"Forbidden, not allowed by user.", u"1"), 1},
      {u"file:///C:/Windows/notepad.exe", {0}, true,
       ErrorReplyScript(u"-32602", u"Invalid params", u"1"), 0},
      {u"https://x.org", {0}, false, ErrorReplyScript(u"-32000", u"Request failed", u"1"), 1},
  };
  for (const auto& c : cases) {
    prompt.asked.clear();
    prompt.answers = c.answers;
    launcher.calls.clear();
    launcher.openSucceeds = c.opens;
    Scripts().clear();
    Post(u"{\"method\":\"open_url\",\"id\":1,\"params\":{\"url\":\"" + String(c.url) +
         u"\",\"history\":true,\"dismiss\":true}}");
    EXPECT_EQ(prompt.asked.size(), c.prompts) << ToUtf8(c.url);
    EXPECT_EQ(Scripts(), Calls{c.reply}) << ToUtf8(c.url);
    // Nothing beyond the open attempt itself happens on any of these.
    for (const String& call : launcher.calls) EXPECT_TRUE(StartsWith(call, u"openurl=")) << ToUtf8(call);
  }
}

TEST_F(ProtocolFixture, InputRunAtLevelFourShowsTheCommandVisibly) {
  state.BrowserKeyword = &keyword;
  prompt.answers = {1};  // " Always allow "
  Post(u"{\"method\":\"input_run\",\"id\":1,\"params\":{\"text\":\"calc\\r\\nhidden\","
       u"\"history\":true}}");
  ASSERT_EQ(prompt.asked.size(), 1u);
  EXPECT_TRUE(EndsWith(prompt.asked[0].text,
                       u"The input command that will be run:\r\n\"calc\\r\\nhidden\""));
  // The command runs with its real line break; only the prompt shows it as an escape.
  EXPECT_EQ(launcher.calls, (Calls{u"execute=calc\r\nhidden +hist"}));
  // The stored level is the one that was asked for.
  EXPECT_EQ(keyword.permissionlevel, 4);

  // Level 4 granted once covers the lower levels too.
  prompt.asked.clear();
  // Opening a URL needs level 2, and the keyword now has 4.
  Post(u"{\"method\":\"open_url\",\"id\":2,\"params\":{\"url\":\"https://x.org\"}}");
  EXPECT_TRUE(prompt.asked.empty());
  // A null keyword argument means the one in the browser state.
  EXPECT_TRUE(protocol->checkPermissionLevel(kLevelClick, nullptr, 0, u""));
  EXPECT_TRUE(prompt.asked.empty());
}

// A keyword with a level of its own is judged by it: 2 admits level 2 although the global setting
// is 1. With -1 on the keyword the global level counts. A global -1 admits level 4 without asking,
// and a global 0 asks even for level 1.
TEST_F(ProtocolFixture, PermissionMatrix) {
  // prompt: 0 none, 1 unknown source, 2 keyword. answer: button index, -1 closed.
  const struct {
    int global;
    int keywordLevel;  // -2: no keyword
    int level;
    int answer;
    bool allowed;
    int promptKind;
    int storedLevel;
  } cases[] = {
      {-1, -2, 4, -1, true, 0, -2},  {0, -2, 1, 0, true, 1, -2},   {0, -2, 1, 1, false, 1, -2},
      {0, -2, 1, -1, false, 1, -2},  {1, -2, 1, -1, true, 0, -2},  {1, -2, 2, 0, true, 1, -2},
      {2, -1, 2, -1, true, 0, -1},   {2, -1, 3, 0, true, 2, -1},   {2, -1, 3, 1, true, 2, 3},
      {2, -1, 3, 2, false, 2, -1},   {2, -1, 3, -1, false, 2, -1}, {1, 2, 2, -1, true, 0, 2},
      {1, 2, 4, 2, false, 2, 2},     {0, 4, 1, -1, true, 0, 4},    {0, 0, 1, 2, false, 2, 0},
      {4, -1, 4, -1, true, 0, -1},   {1, -1, 4, 1, true, 2, 4},
  };
  for (const auto& c : cases) {
    settings.permissionlevel = c.global;
    // The -2 exists only in the table, so the keyword gets -1 instead. Setting this in every round
    // also undoes a level that "Always allow" stored in an earlier one.
    keyword.permissionlevel = c.keywordLevel == -2 ? -1 : c.keywordLevel;
    state.BrowserKeyword = c.keywordLevel == -2 ? nullptr : &keyword;
    prompt.asked.clear();
    // Given to every row, although the rows with prompt kind 0 must not use it.
    prompt.answers = {c.answer};
    const bool allowed = protocol->checkPermissionLevel(c.level, nullptr, 0, u"");
    const String where = u"g=" + IntToStr(c.global) + u" k=" + IntToStr(c.keywordLevel) +
                         u" level=" + IntToStr(c.level) + u" answer=" + IntToStr(c.answer);
    EXPECT_EQ(allowed, c.allowed) << ToUtf8(where);
    // Stops here on a wrong count, because the checks below read the first entry.
    ASSERT_EQ(prompt.asked.size(), c.promptKind ? 1u : 0u) << ToUtf8(where);
    if (c.promptKind == 1) {
      EXPECT_EQ(prompt.asked[0].buttons, (Calls{u"Allow", u"Don't allow"}));
      EXPECT_EQ(prompt.asked[0].defaultButton, 1);  // Enter refuses
    } else if (c.promptKind == 2) {
      EXPECT_EQ(prompt.asked[0].buttons, (Calls{u" Allow once ", u" Always allow ", u" Don't allow "}));
      // Index 2 is " Don't allow ", so the default refuses here too.
      EXPECT_EQ(prompt.asked[0].defaultButton, 2);
    }
    if (c.storedLevel != -2) {
      // Only "Always allow" changes the keyword: the row asking for level 3 with answer 1 ends at
      // 3, while answer 0 leaves it at -1.
      EXPECT_EQ(keyword.permissionlevel, c.storedLevel) << ToUtf8(where);
    }
  }
}

TEST_F(ProtocolFixture, PromptFollowsStayOnTopAndExplicitKeywordWins) {
  settings.stayontop = true;
  TExeWord other;
  other.keywords = u"Other";
  prompt.answers = {2};
  state.BrowserKeyword = &keyword;
  // The state names another keyword, yet the one passed in must appear in the prompt. Its name is
  // shown in lower case.
  EXPECT_FALSE(protocol->checkPermissionLevel(kLevelClick, &other, 0, u""));
  ASSERT_EQ(prompt.asked.size(), 1u);
  EXPECT_TRUE(prompt.asked[0].stayOnTop);
  EXPECT_NE(prompt.asked[0].text.find(u"\"other\""), String::npos);
}

TEST_F(ProtocolFixture, AlwaysAllowIsNotWrittenIntoADeletedKeyword) {
  state.BrowserKeyword = &keyword;
  prompt.answers = {1};
  // Acts out a deletion while the dialog is open, so the keyword has to be checked again after the
  // answer and not just before it.
  prompt.whileOpen = [&] { browser.liveKeywords.clear(); };
  // The answer still holds for this one request, although there is nowhere to store it.
  EXPECT_TRUE(protocol->checkPermissionLevel(kLevelOpenUrl, nullptr, 0, u""));
  EXPECT_EQ(keyword.permissionlevel, -1);

  // A keyword already gone is no keyword: the unknown-source prompt asks.
  prompt.asked.clear();
  // The hook would otherwise run again in the second prompt.
  prompt.whileOpen = nullptr;
  prompt.answers = {0};
  EXPECT_TRUE(protocol->checkPermissionLevel(kLevelOpenUrl, nullptr, 0, u""));
  ASSERT_EQ(prompt.asked.size(), 1u);
  // Two buttons instead of three identify the prompt for an unknown source, which has no keyword
  // to store a level in.
  EXPECT_EQ(prompt.asked[0].buttons.size(), 2u);
}

TEST_F(ProtocolFixture, DeferredRequestsRunOneAtATimeAndOnlyForTheirPage) {
  FakeScheduler later;
  // Replaces the protocol of the fixture by one with a scheduler; the other objects stay the same.
  protocol = std::make_unique<TPageProtocol>(state, settings, launcher, browser, prompt, &later);
  Post(u"{\"method\":\"dismiss\",\"id\":1}");
  EXPECT_TRUE(launcher.calls.empty());  // nothing inside the engine's event
  later.RunAll();
  EXPECT_EQ(launcher.calls, Calls{u"aftercommand"});
  EXPECT_EQ(Scripts(), Calls{SuccessReplyScript(u"1")});

  // A request of a page that another opening replaced is dropped.
  Scripts().clear();
  launcher.calls.clear();
  Post(u"{\"method\":\"dismiss\",\"id\":2}");
  // The request was queued under the earlier generation, so it no longer matches when it is run.
  ++state.PageGeneration;
  later.RunAll();
  EXPECT_TRUE(launcher.calls.empty());
  EXPECT_TRUE(Scripts().empty());

  // A message arriving while a prompt is open waits for the first reply.
  state.BrowserKeyword = &keyword;
  prompt.answers = {0};
  // Posts request 4 and runs the scheduler while request 3 is still waiting for its answer. The
  // nested run must leave 4 in the queue.
  prompt.whileOpen = [&] {
    Post(u"{\"method\":\"browser_focus\",\"id\":4}");
    later.RunAll();  // the dialog's message loop
  };
  Post(u"{\"method\":\"open_url\",\"id\":3,\"params\":{\"url\":\"https://x.org\"}}");
  later.RunAll();
  // Reply 3 comes first although 4 had a chance to run during the prompt.
  EXPECT_EQ(Scripts(), (Calls{SuccessReplyScript(u"3"), SuccessReplyScript(u"4")}));
}

TEST_F(ProtocolFixture, PageThatNavigatesAwayDuringThePromptGetsNothing) {
  state.BrowserKeyword = &keyword;
  prompt.answers = {0};
  // The user allows the request, but the page has moved to another host by then. The gate is
  // checked again after the prompt, so the command neither runs nor gets a reply.
  prompt.whileOpen = [&] { browser.engine.location = u"https://other.example.net/"; };
  Post(u"{\"method\":\"input_run\",\"id\":1,\"params\":{\"text\":\"calc\"}}");
  EXPECT_TRUE(launcher.calls.empty());
  EXPECT_TRUE(Scripts().empty());

  // A refusal is not announced to the page that replaced it either.
  browser.engine.location = u"https://app.example.com/";
  prompt.answers = {2};
  prompt.whileOpen = [&] { ++state.PageGeneration; };
  Post(u"{\"method\":\"input_run\",\"id\":2,\"params\":{\"text\":\"calc\"}}");
  // Counts both requests: each was asked about before it was dropped.
  EXPECT_EQ(prompt.asked.size(), 2u);
  EXPECT_TRUE(Scripts().empty());
}

// A handler that throws must not leave the queue stuck: the next message
// (and one that was waiting behind the failed one) is still answered.
TEST_F(ProtocolFixture, AThrowingHandlerDoesNotStopLaterRequests) {
  // Overrides the run alone; the other calls are still recorded by the base class.
  struct ThrowingLauncher : qxtest::FakePageLauncher {
    void DoExecute(const String& t, bool addHistory) override { throw std::runtime_error("run failed"); }
  } throwing;
  FakeScheduler later;
  // Admits every level without a prompt, so the request gets as far as the throwing call.
  settings.permissionlevel = -1;
  protocol = std::make_unique<TPageProtocol>(state, settings, throwing, browser, prompt, &later);
  Post(u"{\"method\":\"input_run\",\"id\":1,\"params\":{\"text\":\"x\"}}");
  Post(u"{\"method\":\"dismiss\",\"id\":2}");
  // The exception leaves the scheduler's loop, so request 2 is still waiting and request 1 gets no
  // reply.
  EXPECT_THROW(later.RunAll(), std::runtime_error);
  EXPECT_TRUE(Scripts().empty());

  Post(u"{\"method\":\"browser_focus\",\"id\":3}");
  later.RunAll();
  // Request 2 was waiting longer and is answered before 3. Request 1 does not come back.
  EXPECT_EQ(Scripts(), (Calls{SuccessReplyScript(u"2"), SuccessReplyScript(u"3")}));
  // Comes from request 2, the dismiss; the failed run recorded nothing.
  EXPECT_EQ(throwing.calls, Calls{u"aftercommand"});
}

}  // namespace
}  // namespace qx
