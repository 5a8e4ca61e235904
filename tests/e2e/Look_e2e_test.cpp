// The launcher's look as the user works with it: toasts wide and tall enough
// to read, the title drawn for what is typed, and the idle information that
// takes the line while the launcher is hidden and gives the user's text back.
#include <gtest/gtest.h>

#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;

namespace {

const char kIni[] =
    "[History]\r\nH0=hello\r\n\r\n";

// A visible child of the launcher of the given class, or null.
HWND VisibleChild(HWND parent, const wchar_t* cls) {
  for (HWND c = ::FindWindowExW(parent, nullptr, cls, nullptr); c; c = ::FindWindowExW(parent, c, cls, nullptr))
    if (::IsWindowVisible(c)) return c;
  return nullptr;
}

TEST(LookE2e, ToastIsTallAndWideEnoughForItsText) {
  LauncherProcess p(kIni, LaunchOptions{L"quorelix64.exe", true});
  const TypingTarget t = StartForTyping(p);
  ASSERT_TRUE(t.main && t.edit);
  // "Reload Skin" answers with a toast.
  ASSERT_TRUE(PressKey(VK_F5, kCtrl));
  HWND toast = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (toast = VisibleChild(t.main, L"TQxInfoPanel")) != nullptr; }, 5000));
  SaveScreenshot("look_toast");
  RECT r{};
  ::GetClientRect(toast, &r);
  // "Reloading skin" in the title font: about 70 pixels wide, 13 high.
  EXPECT_GE(r.bottom - r.top, 12);
  EXPECT_GE(r.right - r.left, 60);
  // It goes again after its time.
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(toast); }, 6000));
}

TEST(LookE2e, TitleIsDrawnForWhatIsTyped) {
  LauncherProcess p(kIni, LaunchOptions{L"quorelix64.exe", true});
  const TypingTarget t = StartForTyping(p);
  ASSERT_TRUE(t.main && t.edit);
  RECT r{};
  ::GetWindowRect(t.main, &r);
  // The scale layout's title line: (50, 43) in the panel, below the input.
  auto titleInk = [&](const ScreenImage& s) {
    int ink = 0;
    const COLORREF back = s.At(r.left + 3, r.top + 47);
    for (int y = r.top + 45; y < r.top + 58; ++y)
      for (int x = r.left + 52; x < r.left + 250; ++x)
        if (!NearColour(s.At(x, y), back, 40)) ++ink;
    return ink;
  };
  const ScreenImage before = CaptureScreen();
  ASSERT_GT(before.width, 0);
  EXPECT_LT(titleInk(before), 5);
  ASSERT_TRUE(TypeText(t.edit, L"www.example.com"));
  ASSERT_TRUE(WaitIdle(t.main));
  const ScreenImage after = CaptureScreenWhen([&](const ScreenImage& s) { return titleInk(s) > 40; });
  SaveScreenshot("look_title");
  EXPECT_GT(titleInk(after), 40) << "no title under the line";
}

TEST(LookE2e, IdleInformationHoldsTheLineWhileHidden) {
  LauncherProcess p(SettingsText()
                        .Text(kIni)
                        .Section("Setup")
                        .Set("infoenabled", 1)
                        .Set("infosyntax", "resting now")
                        .StaysShown(),
                    LaunchOptions{L"quorelix64.exe", true});
  const TypingTarget t = StartForTyping(p);
  ASSERT_TRUE(t.main && t.edit);
  ASSERT_TRUE(TypeText(t.edit, L"abc"));
  // "Hide (Shift+Esc)".
  ASSERT_TRUE(PressKey(VK_ESCAPE, kShift));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(t.main); }, 8000));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(t.edit) == L"resting now"; }, 3000)) << Utf8(WindowText(t.edit));
  // Asked to show (the open message other programs send), the launcher
  // shows with the user's own text.
  constexpr UINT kOpenMessage = 0x0471;
  ::PostMessageW(t.main, kOpenMessage, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(t.main) != FALSE; }, 8000));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(t.edit) == L"abc"; }, 3000)) << Utf8(WindowText(t.edit));
  SaveScreenshot("look_idle_back");
}

}  // namespace
