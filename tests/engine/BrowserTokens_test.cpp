#include "engine/BrowserTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/TokenFakes.h"

using namespace qx;
using qxtest::InterpreterRig;

namespace {

// The command window and its page as the commands see them; every call
// becomes one line of the log.
struct FakeBrowserCommands : BrowserCommandPort {
  std::vector<std::string> log;
  bool commandWindow = true;
  String url;  // the page's address; empty: no page
  bool launchSucceeds = true;

  bool CommandWindowExists() override { return commandWindow; }
  String GetBrowserURL() override { return url; }
  void BrowserWin(int mode, int param) override {
    log.push_back("win:" + std::to_string(mode) + "," + std::to_string(param));
  }
  void BrowserNavigate(int direction) override { log.push_back("navigate:" + std::to_string(direction)); }
  void BrowserSetFocus() override { log.push_back("browser-focus"); }
  void FocusInput() override { log.push_back("input-focus"); }
  void ShowIfInactive() override { log.push_back("show-if-inactive"); }
  bool ToggleBrowserStartPage(bool force, bool perform, bool allowToggle) override {
    log.push_back("startpage:" + std::to_string(force) + std::to_string(perform) + std::to_string(allowToggle));
    return true;
  }
  bool LaunchPage(const String& address) override {
    log.push_back("launch:" + ToUtf8(address));
    return launchSucceeds;
  }
  void ShowAnswer(const String& text) override { log.push_back("answer:" + ToUtf8(text)); }
};

struct BrowserRig {
  TSettings settings;
  FakeBrowserCommands port;
  TBrowserTokens family{settings, port};
  InterpreterRig interp{family, InterpreterRig::Slot::Browser};
};

enum class Where { NoWindow, NoPage, Page };

const char* const kNoSession = "answer:No browser session found";
const char* const kPage = "https://example.org/docs?q=1";

}  // namespace

// Each token without a command window, with one but no page, and with a page;
// the start page with and without the setting. All of them are handled and
// keep the launcher shown unless a page was opened, and none leaves the line
// for the history.
TEST(BrowserTokens, EachTokenByCommandWindowAndPage) {
  struct Case {
    const char16_t* command;
    Where where;
    const char16_t* startpage;
    std::vector<std::string> log;
    bool noaftercommand;
  } cases[] = {
      {u"$BROWSERURL$", Where::NoWindow, u"", {kNoSession}, true},
      {u"$BROWSERURL$", Where::NoPage, u"", {kNoSession}, true},
      {u"$BROWSERURL$", Where::Page, u"", {std::string("answer:") + kPage}, true},
      {u"$BROWSEREXPAND$", Where::NoWindow, u"", {}, true},
      {u"$BROWSEREXPAND$", Where::NoPage, u"", {kNoSession}, true},
      // Opened: the launcher hides as after any launch.
      {u"$BROWSEREXPAND$", Where::Page, u"", {std::string("launch:") + kPage}, false},
      {u"$BROWSERWIN$", Where::NoWindow, u"", {}, true},
      {u"$BROWSERWIN$", Where::Page, u"", {"win:0,0"}, true},
      {u"$BROWSERWINEXE$", Where::NoWindow, u"", {}, true},
      {u"$BROWSERWINEXE$", Where::NoPage, u"", {"win:1,0"}, true},
      {u"$BROWSERWINFULL$", Where::Page, u"", {"win:1,1"}, true},
      {u"$STARTPAGE$", Where::NoWindow, u"", {"answer:No start page defined (Settings>Browser)"}, true},
      {u"$STARTPAGE$", Where::Page, u"", {"answer:No start page defined (Settings>Browser)"}, true},
      // Forced, performed, a shown start page toggled off.
      {u"$STARTPAGE$", Where::NoWindow, u"https://start.example", {"show-if-inactive", "startpage:110"}, true},
      {u"$BROWSERFORWARD$", Where::NoWindow, u"", {}, true},
      {u"$BROWSERFORWARD$", Where::Page, u"", {"navigate:1", "input-focus"}, true},
      {u"$BROWSERBACK$", Where::NoPage, u"", {"navigate:0", "input-focus"}, true},
      {u"$BROWSERBACK$", Where::NoWindow, u"", {}, true},
      {u"$BROWSERREFRESH$", Where::Page, u"", {"navigate:2", "input-focus"}, true},
      // Lower case works like upper case.
      {u"$browserurl$", Where::Page, u"", {std::string("answer:") + kPage}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.command) + " where=" + std::to_string(int(c.where)));
    BrowserRig rig;
    rig.settings.startpage = c.startpage;
    rig.port.commandWindow = c.where != Where::NoWindow;
    rig.port.url = c.where == Where::Page ? FromUtf8(kPage) : String();
    const auto o = rig.interp.Run(c.command);
    EXPECT_TRUE(o.handled);
    EXPECT_EQ(o.noaftercommand, c.noaftercommand);
    EXPECT_TRUE(o.noaddhistory);
    EXPECT_EQ(rig.port.log, c.log);
  }
}

// The page chooses its own address: only a web page is handed on, anything
// else answers as if there were no page, and the launcher stays.
TEST(BrowserTokens, ExpandHandsOnlyWebPagesToTheLaunchRoutine) {
  struct Case {
    const char16_t* url;
    bool launched;
  } cases[] = {
      {u"http://example.org/", true},
      {u"  HTTPS://example.org/a b", false},  // a blank inside
      {u"https://example.org/path", true},
      {u"file:///C:/Windows/System32/calc.exe", false},
      {u"ms-settings:privacy", false},
      {u"javascript:alert(1)", false},
      {u"https:///no-host", false},
      {u"about:blank", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.url));
    BrowserRig rig;
    rig.port.url = c.url;
    const auto o = rig.interp.Run(u"$BROWSEREXPAND$");
    EXPECT_TRUE(o.handled);
    if (c.launched) {
      ASSERT_EQ(rig.port.log.size(), 1u);
      EXPECT_EQ(rig.port.log[0].rfind("launch:http", 0), 0u) << rig.port.log[0];
      EXPECT_FALSE(o.noaftercommand);
    } else {
      EXPECT_EQ(rig.port.log, std::vector<std::string>{kNoSession});
      EXPECT_TRUE(o.noaftercommand);
    }
  }
  // A launch that fails claims nothing: the launcher stays as it is.
  BrowserRig rig;
  rig.port.url = FromUtf8(kPage);
  rig.port.launchSucceeds = false;
  EXPECT_TRUE(rig.interp.Run(u"$BROWSEREXPAND$").noaftercommand);
}

TEST(BrowserTokens, SetFocusAloneIsDeclinedWithANavigationTokenTheBrowserTakesTheFocus) {
  BrowserRig rig;
  rig.port.url = FromUtf8(kPage);
  auto o = rig.interp.Run(u" $BSETFOCUS$ ");
  EXPECT_FALSE(o.handled);  // the launch routine carries it out
  EXPECT_TRUE(o.noaftercommand);
  EXPECT_TRUE(rig.port.log.empty());

  for (const char16_t* command : {u"$BSETFOCUS$$BROWSERBACK$", u"$browserback$ $bsetfocus$"}) {
    SCOPED_TRACE(ToUtf8(command));
    rig.port.log.clear();
    o = rig.interp.Run(command);
    EXPECT_TRUE(o.handled);
    EXPECT_EQ(rig.port.log, (std::vector<std::string>{"navigate:0", "browser-focus"}));
  }
}

// Navigation belongs to the browser-control group: even when a later test
// leaves the command unhandled (here a family that is not plugged in), the
// typed line stays out of the history. The page's address is no control.
TEST(BrowserTokens, NavigationKeepsTheLineOutOfTheHistory) {
  BrowserRig rig;
  auto o = rig.interp.Run(u"$BROWSERREFRESH$ $LOCK$");
  EXPECT_FALSE(o.handled);
  EXPECT_TRUE(o.noaddhistory);
  EXPECT_EQ(rig.port.log, (std::vector<std::string>{"navigate:2", "input-focus"}));

  o = rig.interp.Run(u"$BROWSERURL$ $LOCK$");
  EXPECT_FALSE(o.handled);
  EXPECT_FALSE(o.noaddhistory);
}
