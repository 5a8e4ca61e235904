// Files dropped on an alpha skin: its layered window lies over the input line,
// and while the launcher stays on top it takes dropped files as the line does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;

namespace {

struct Case {
  const char* what;
  const char* setup;
  bool accepts;
};

class AlphaDropE2e : public testing::TestWithParam<Case> {};

// A history entry, so that the start shows its list, and the launcher left visible.
SettingsText HistoryShown() { return SettingsText().Section("History").Set("H0", "hello").Shown(); }

// Starts the launcher, applies the shipped alpha skin with "-sk" and finds its
// layered window.
void StartWithAlphaSkin(LauncherProcess& p, TypingTarget& t, HWND& alpha) {
  t = StartForTyping(p);
  ASSERT_NE(t.edit, nullptr);
  ASSERT_TRUE(TypeText(t.edit, L"-sk alpha_large"));
  ASSERT_TRUE(PressKey(VK_RETURN));
  ASSERT_TRUE(WaitUntil([&] { return (alpha = FindProcessWindow(p.ProcessId(), L"TAlpha", nullptr)) != nullptr; },
                        10000));
  ASSERT_TRUE(WaitIdle(t.main));
}

TEST_P(AlphaDropE2e, TheAlphaWindowTakesDropsOnlyWhileStayingOnTop) {
  const Case& c = GetParam();
  LauncherProcess p(HistoryShown().Text(c.setup), LaunchOptions{L"quorelix64-unscaled.exe", true});
  TypingTarget t;
  HWND alpha = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithAlphaSkin(p, t, alpha));
  SaveScreenshot(std::string("alpha-drop-") + c.what);
  const bool accepts = (::GetWindowLongPtrW(alpha, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
  EXPECT_EQ(accepts, c.accepts);
  // The input line stays a drop target in either case.
  EXPECT_NE(::GetWindowLongPtrW(t.edit, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  p.Stop();
}

INSTANTIATE_TEST_SUITE_P(StayOnTop, AlphaDropE2e,
                         testing::Values(Case{"stayontop", "stayontop=1\r\n", true},
                                         Case{"normal", "stayontop=0\r\n", false}),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.what); });

// A right click on the alpha window (its picture lies over the launcher)
// opens the main window's popup menu.
TEST(AlphaMenuE2e, ARightClickOnTheAlphaWindowOpensTheMainMenu) {
  LauncherProcess p(HistoryShown(), LaunchOptions{L"quorelix64-unscaled.exe", true});
  TypingTarget t;
  HWND alpha = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithAlphaSkin(p, t, alpha));
  RECT r{};
  ASSERT_TRUE(::GetWindowRect(alpha, &r));
  // The system's answer to a right click on the alpha window. (Under Wine the
  // launcher's see-through window above it takes the clicks themselves.)
  const int x = r.left + 6, y = (r.top + r.bottom) / 2;
  ASSERT_TRUE(::PostMessageW(alpha, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(alpha), MAKELPARAM(x, y)));
  HWND menu = nullptr;
  EXPECT_TRUE(WaitUntil([&] {
    menu = FindProcessWindow(p.ProcessId(), L"#32768", nullptr);
    return menu && ::IsWindowVisible(menu);
  }, 5000)) << "no menu after a right click on the alpha window";
  SaveScreenshot("alpha-main-menu");
  ASSERT_TRUE(PressKey(VK_ESCAPE));
  p.Stop();
}

}  // namespace
