// The keyword editor's command field in the real program: a token in the
// command is drawn in the token colour, and Ctrl+Space after a typed word
// offers the tokens that start with it; the chosen one replaces the word and
// is stored with the keyword.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

constexpr DWORD kSettingsWrittenMs = 15000;
constexpr COLORREF kTokenColour = RGB(148, 0, 211);

// Whether the screen shows the token colour inside window.
bool ShowsTokenColour(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  const ScreenImage screen = CaptureScreen();
  if (screen.width == 0) return false;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (screen.Has(x, y) && NearColour(screen.At(x, y), kTokenColour, 40)) return true;
  return false;
}

// The pop-up menu that is shown, or null.
HWND ShownMenu() {
  HWND menu = ::FindWindowW(L"#32768", nullptr);
  return menu && ::IsWindowVisible(menu) ? menu : nullptr;
}

TEST(CommandAssistE2e, TokensAreColouredAndCtrlSpaceOffersTheMatchingOnes) {
  LauncherProcess p(SettingsText().Keyword("zqxassist", "$NOTES$").Shown());
  const TypingTarget t = StartForTyping(p);
  ASSERT_NE(t.edit, nullptr);
  HWND dialog = OpenSettingsDialog(p, t.edit, L"-k");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitIdle(dialog));

  // The keyword chosen in the list fills the editor.
  HWND list = VisibleChild(dialog, L"SysListView32");
  ASSERT_TRUE(list && FocusWindow(list));
  ASSERT_TRUE(PressKey(VK_HOME));
  HWND command = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    command = VisibleChild(dialog, L"RICHEDIT50W", L"$NOTES$");
    return command != nullptr;
  }, 5000));
  ASSERT_TRUE(WaitIdle(dialog));
  EXPECT_TRUE(WaitUntil([&] { return ShowsTokenColour(command); }, 3000)) << "the token is not coloured";
  SaveScreenshot("command-field-coloured");

  // " $PA" typed at the end, then Ctrl+Space: the first offer is "$PASTE2$".
  ASSERT_TRUE(FocusWindow(command));
  ASSERT_TRUE(PressKey(VK_END));
  ASSERT_TRUE(TypeText(command, L" $PA"));
  ASSERT_TRUE(PressKey(VK_SPACE, kCtrl));
  ASSERT_TRUE(WaitUntil([] { return ShownMenu() != nullptr; }, 5000)) << "no suggestions";
  SaveScreenshot("command-field-suggestions");
  ASSERT_TRUE(PressKey(VK_DOWN));
  ASSERT_TRUE(PressKey(VK_RETURN));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(command) == L"$NOTES$ $PASTE2$"; }, 5000))
      << Utf8(WindowText(command));

  // "Auto apply" stored it: closing the dialog writes it.
  ASSERT_TRUE(FocusWindow(list));
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000));
  EXPECT_TRUE(WaitUntil([&] {
    return ReadAll(p.Folder() / L"quorelix.ini").find("command=$NOTES$ $PASTE2$\r\n") != std::string::npos;
  }, kSettingsWrittenMs)) << ReadAll(p.Folder() / L"quorelix.ini");
}

}  // namespace
