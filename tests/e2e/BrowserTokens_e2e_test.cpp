// The real program's internal-browser commands without a page to show: each
// keyword typed and run answers in the input line, nothing opens, nothing
// enters the history, and the program goes on answering.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;

namespace {

class BrowserTokensE2e : public LauncherTest {
 protected:
  void Start(const std::string& ini) { StartTyping(ini); }
  std::wstring Line() { return WindowText(edit_); }
  // Types the keyword, waits until the line holds it, and presses Enter.
  void Run(const std::wstring& keyword) {
    ASSERT_TRUE(TypeText(edit_, keyword));
    ASSERT_TRUE(WaitUntil([&] { return Line() == keyword; }, 5000)) << Utf8(Line());
    ASSERT_TRUE(PressKey(VK_RETURN));
  }
  bool AnswerIs(const std::wstring& text) { return WaitUntil([&] { return Line() == text; }, 10000); }
};

}  // namespace

TEST_F(BrowserTokensE2e, EachCommandAnswersThatThereIsNoPageAndTheProgramGoesOn) {
  Start(SettingsText()
            .Keyword("zqurl", "$BROWSERURL$")
            .Keyword("zqexpand", "$BROWSEREXPAND$")
            .Keyword("zqstart", "$STARTPAGE$")
            .Keyword("zqcoin", "$FLIPCOIN$")
            .Shown());

  Run(L"zqurl");
  EXPECT_TRUE(AnswerIs(L"No browser session found")) << Utf8(Line());
  SaveScreenshot("browser-tokens-url");

  Run(L"zqexpand");
  EXPECT_TRUE(AnswerIs(L"No browser session found")) << Utf8(Line());
  EXPECT_TRUE(::IsWindowVisible(main_));  // nothing opened, the launcher stays

  Run(L"zqstart");
  EXPECT_TRUE(AnswerIs(L"No start page defined (Settings>Browser)")) << Utf8(Line());
  SaveScreenshot("browser-tokens-startpage");

  // Still answering, and answering anew.
  Run(L"zqcoin");
  EXPECT_TRUE(WaitUntil([&] { return Line() == L" -= Heads =-" || Line() == L" -= Tails =-"; }, 10000))
      << Utf8(Line());
  Run(L"zqurl");
  EXPECT_TRUE(AnswerIs(L"No browser session found")) << Utf8(Line());

  ::PostMessageW(main_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p_->WaitForExit(15000));
  const std::string ini = ReadAll(p_->Folder() / L"quorelix.ini");
  EXPECT_EQ(ini.find("H0=zq"), std::string::npos) << ini;
}
