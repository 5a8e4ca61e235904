#include "cmdwindow/StartPage.h"

#include <gtest/gtest.h>

#include "engine/Launch.h"
#include "store/KeywordList.h"
#include "store/Setup.h"

namespace qx {
namespace {

using Calls = std::vector<String>;

// The host side: like the real one, every opening clears both start-page flags.
struct FakeStartPort : StartPagePort {
  TBrowserState& state;
  explicit FakeStartPort(TBrowserState& s) : state(s) {}
  bool elementShown = false;
  bool inputEmpty = true;
  bool whollySelected = false;
  bool idleInfo = false;
  bool active = false;
  bool visibleFocused = false;
  Calls calls;

  bool CommandWindowShowsElement() override { return elementShown; }
  bool InputEmpty() override { return inputEmpty; }
  bool InputWhollySelected() override { return whollySelected; }
  bool InputShowsIdleInfo() override { return idleInfo; }
  bool BrowserActive() override { return active; }
  bool BrowserVisibleAndFocused() override { return visibleFocused; }
  void DismissBrowser(bool safe) override { calls.push_back(safe ? u"dismiss(safe)" : u"dismiss"); }
  void DisplayBrowser() override { calls.push_back(u"display"); }
  void FocusInput() override { calls.push_back(u"focus"); }
  bool opens = true;  // false: the browser cannot show a page here
  bool OpenUrlBrowser(const String& url) override {
    calls.push_back(u"open=" + url);
    state.StartPageShown = state.StartPageLoaded = false;
    active = opens;
    return opens;
  }
  int Launch(const LaunchRequest& r) override {
    calls.push_back(u"launch=" + r.command + u"|" + r.parameters + u"|" + r.directory + u"|" +
                    IntToStr(r.showCmd) + (r.exeWord ? u"|" + r.exeWord->keywords : u""));
    state.StartPageShown = state.StartPageLoaded = false;
    active = opens;
    return opens ? kLaunchHandled : kLaunchBrowserFailed;
  }
  void Toast(const String& t) override { calls.push_back(u"toast=" + t); }
};

struct StartPageFixture : ::testing::Test {
  TBrowserState state;
  TSettings settings;
  TKeywordList keywords;
  FakeStartPort port{state};
  TStartPage start{state, settings, keywords, port};

  void SetUp() override {
    settings.startpage = u"https://start.example/";
    settings.startautoshow = true;
  }
  void AddKeyword(const String& names, const String& command, bool disabled = false) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = names;
    w->command = command;
    w->parameters = u"p";
    w->path = u"C:\\dir";
    w->disabled = disabled;
    keywords.Add(std::move(w));
  }
};

TEST_F(StartPageFixture, AppliesOnlyForAnUntouchedInputUnlessForced) {
  const struct {
    bool autoshow, element, empty, selected, idle, force, result;
  } cases[] = {
      {true, false, true, false, false, false, true},
      {false, false, true, false, false, false, false},
      {false, false, true, false, false, true, true},
      {true, true, true, false, false, false, false},
      {true, true, false, false, false, true, true},
      {true, false, false, false, false, false, false},  // typed text
      {true, false, false, true, false, false, true},    // typed text, wholly selected
      {true, false, false, false, true, false, true},    // idle information text
  };
  for (const auto& c : cases) {
    settings.startautoshow = c.autoshow;
    port.elementShown = c.element;
    port.inputEmpty = c.empty;
    port.whollySelected = c.selected;
    port.idleInfo = c.idle;
    const bool asked = start.ToggleBrowserStartPage(c.force, false, false);
    EXPECT_EQ(asked, c.result) << &c - cases;
    EXPECT_TRUE(port.calls.empty()) << "asking changes nothing";
    EXPECT_FALSE(state.StartPageShown || state.StartPageLoaded);
    state = TBrowserState();
    EXPECT_EQ(start.ToggleBrowserStartPage(c.force, true, false), c.result) << &c - cases;
    EXPECT_EQ(state.StartPageShown, c.result);
    state = TBrowserState();
    port.calls.clear();
  }
}

TEST_F(StartPageFixture, WebPageLoadsOnceThenShowsTheKeptPage) {
  EXPECT_TRUE(start.ToggleBrowserStartPage(false, true, false));
  EXPECT_EQ(port.calls, (Calls{u"open=https://start.example/", u"focus"}));
  EXPECT_TRUE(state.StartPageShown && state.StartPageLoaded);

  // Hidden by the user meanwhile (shown flag kept, browser no longer active):
  // the kept page is displayed again, not reloaded.
  port.calls.clear();
  port.active = false;
  EXPECT_TRUE(start.ToggleBrowserStartPage(false, true, false));
  EXPECT_EQ(port.calls, (Calls{u"display", u"focus"}));

  // Still shown and active: displayed again; with "startreload" loaded anew.
  port.calls.clear();
  port.active = true;
  EXPECT_TRUE(start.ToggleBrowserStartPage(false, true, false));
  EXPECT_EQ(port.calls, (Calls{u"display", u"focus"}));
  port.calls.clear();
  settings.startreload = true;
  EXPECT_TRUE(start.ToggleBrowserStartPage(false, true, false));
  EXPECT_EQ(port.calls, (Calls{u"open=https://start.example/", u"focus"}));
  EXPECT_TRUE(state.StartPageShown && state.StartPageLoaded);
}

TEST_F(StartPageFixture, F1HidesTheVisibleStartPageAndShowsItAgainWithoutReload) {
  settings.startautoshow = false;
  settings.browserautoend = true;
  settings.startpage = u"C:\\pages\\start.html";
  EXPECT_TRUE(start.ToggleBrowserStartPage(true, true, true));
  EXPECT_EQ(port.calls, (Calls{u"open=C:\\pages\\start.html", u"focus"}));

  port.calls.clear();
  port.visibleFocused = true;
  EXPECT_FALSE(start.ToggleBrowserStartPage(true, true, true));
  EXPECT_EQ(port.calls, (Calls{u"dismiss(safe)", u"focus"}));
  EXPECT_FALSE(state.StartPageShown);
  EXPECT_TRUE(state.StartPageLoaded);

  port.calls.clear();
  port.visibleFocused = false;
  EXPECT_TRUE(start.ToggleBrowserStartPage(true, true, true));
  EXPECT_EQ(port.calls, (Calls{u"display", u"focus"}));
  EXPECT_TRUE(state.StartPageShown);

  // Without allowToggle a visible start page stays.
  port.calls.clear();
  port.visibleFocused = true;
  EXPECT_TRUE(start.ToggleBrowserStartPage(true, true, false));
  EXPECT_EQ(port.calls, (Calls{u"display", u"focus"}));
}

TEST_F(StartPageFixture, KeywordStartPageMustBeOneUrlLikeCommand) {
  AddKeyword(u"old", u"https://old.example/", /*disabled=*/true);
  AddKeyword(u"news,old", u"news.example.com");
  AddKeyword(u"pad", u"C:\\Windows\\notepad.exe");
  AddKeyword(u"web", u"$B$https://x.example/$P$");
  AddKeyword(u"two", u"https://a.example/||https://b.example/");
  const struct {
    const char16_t* page;
    bool result;
    Calls calls;
  } cases[] = {
      {u"old", true, {u"focus", u"launch=news.example.com|p|C:\\dir|1|news,old"}},
      {u"NEWS", true, {u"focus", u"launch=news.example.com|p|C:\\dir|1|news,old"}},
      {u"pad", false, {u"focus", u"toast=Start page keyword is not URL related"}},
      {u"web", true, {u"focus", u"launch=$B$https://x.example/|p|C:\\dir|1|web"}},
      {u"two", false, {u"focus", u"toast=Start page keyword is not URL related"}},
      {u"nothing", false, {}},
  };
  for (const auto& c : cases) {
    settings.startpage = c.page;
    state = TBrowserState();
    port.calls.clear();
    // Asking gives the same answer as doing, silently.
    EXPECT_EQ(start.ToggleBrowserStartPage(false, false, false), c.result) << ToUtf8(c.page);
    EXPECT_TRUE(port.calls.empty()) << ToUtf8(c.page);
    EXPECT_EQ(start.ToggleBrowserStartPage(false, true, false), c.result) << ToUtf8(c.page);
    EXPECT_EQ(port.calls, c.calls) << ToUtf8(c.page);
    EXPECT_EQ(state.StartPageLoaded, c.result) << ToUtf8(c.page);
  }

  // Loaded already: shown again without another launch.
  settings.startpage = u"news";
  state = TBrowserState();
  ASSERT_TRUE(start.ToggleBrowserStartPage(false, true, false));
  port.calls.clear();
  port.active = false;
  EXPECT_TRUE(start.ToggleBrowserStartPage(false, true, false));
  EXPECT_EQ(port.calls, (Calls{u"focus", u"display"}));
}

// A start page that cannot open is neither shown nor loaded: every later
// request opens it again (and the opening tells the user), and answers false.
TEST_F(StartPageFixture, AStartPageThatCannotOpenIsNeverRecordedAsShown) {
  AddKeyword(u"web", u"$B$https://x.example/$P$");
  port.opens = false;
  for (const char16_t* page : {u"https://start.example/", u"web"}) {
    SCOPED_TRACE(ToUtf8(page));
    settings.startpage = page;
    state = TBrowserState();
    for (int i = 0; i < 2; ++i) {
      port.calls.clear();
      EXPECT_FALSE(start.ToggleBrowserStartPage(true, true, true));
      ASSERT_EQ(port.calls.size(), settings.startpage == u"web" ? 2u : 1u);
      EXPECT_TRUE(port.calls.back().rfind(u"open=", 0) == 0 || port.calls.back().rfind(u"launch=", 0) == 0);
      EXPECT_FALSE(state.StartPageShown || state.StartPageLoaded);
    }
  }
}

TEST_F(StartPageFixture, NoStartPageConfigured) {
  settings.startpage.clear();
  EXPECT_FALSE(start.ToggleBrowserStartPage(true, true, true));
  EXPECT_TRUE(port.calls.empty());
}

}  // namespace
}  // namespace qx
