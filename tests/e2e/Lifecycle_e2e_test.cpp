// The real program's start-up and shutdown: the commands it runs at start, a
// hidden start, the main hotkey, and what it writes when it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/E2e.h"

using namespace qxe2e;
namespace fs = std::filesystem;

namespace {

// A settings file of count keywords "keyword0", ..., one section right after
// the other, and then the keyword section last.
SettingsText ManyKeywords(int count, const std::string& last) {
  std::string ini;
  for (int i = 0; i < count; ++i)
    ini += "[W]\r\nkeywords=keyword" + std::to_string(i) + "\r\ncommand=notepad.exe " + std::to_string(i) + "\r\n";
  return SettingsText().Text(ini + last);
}

}  // namespace

TEST(LifecycleE2e, OwnCommandThenStartupKeywordsRunAtStart) {
  ASSERT_TRUE(fs::exists(RecorderExe()));
  LauncherProcess p(
      SettingsText().Keyword("kw", RecorderCommand(), "$P$").Shown().Set("startup", "\"kw from-startup\",\"kw second\""));
  const fs::path out = RecorderReport(p);
  HWND main = nullptr;
  {
    const RecorderOutput recording(p);
    main = StartAndWait(p, L"-r kw own");
  }
  ASSERT_NE(main, nullptr) << p.StartError();
  std::string report;
  EXPECT_TRUE(WaitUntil([&] {
    report = ReadAll(out);
    return report.find("arg=own\n") != std::string::npos && report.find("arg=from-startup\n") != std::string::npos &&
           report.find("arg=second\n") != std::string::npos;
  })) << report;
  // Start-up runs leave no history behind.
  p.Stop();
  EXPECT_EQ(ReadAll(p.Folder() / L"quorelix.ini").find("[History]\r\nH0="), std::string::npos);
}

// The keywords of a long file are built once the window shows: a key that
// reaches the window the moment it shows waits in its queue and meets them
// all, the last one in the file too.
TEST(LifecycleE2e, KeyTypedAtTheFirstShowMeetsTheLastOfManyKeywords) {
  LauncherProcess p(ManyKeywords(10000, "[W]\r\nkeywords=zebra\r\ncommand=notepad.exe zebra.txt\r\n").Shown());
  ASSERT_TRUE(p.Start());
  // Any title: the window gets its own once the start is complete.
  HWND main = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    main = FindProcessWindow(p.ProcessId(), L"TMainform", nullptr);
    return main && ::IsWindowVisible(main);
  }));
  HWND edit = ::FindWindowExW(main, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  // Into the queue at once, without waiting for the window to answer.
  ASSERT_TRUE(::PostMessageW(edit, WM_CHAR, L'z', 1));
  // "z" completes to the only keyword that starts with it.
  std::wstring line;
  EXPECT_TRUE(WaitUntil([&] { return (line = WindowText(edit)) == L"zebra"; })) << Utf8(line);
  EXPECT_NE(WaitForMain(p), nullptr);
}

// The keywords' own hotkeys are taken before the show, from the file: the
// hotkey of the last of many keywords pressed the moment the window shows
// runs that keyword.
TEST(LifecycleE2e, KeywordHotkeyPressedAtTheFirstShowRunsTheLastOfManyKeywords) {
  ASSERT_TRUE(fs::exists(RecorderExe()));
  LauncherProcess p(ManyKeywords(10000, "[W]\r\nkeywords=zebra\r\ncommand=" + RecorderCommand() +
                                            "\r\nparam=pressed\r\nkey=88\r\nkeymod=12\r\n")
                        .Shown());
  const fs::path out = RecorderReport(p);
  {
    const RecorderOutput recording(p);
    ASSERT_TRUE(p.Start());
  }
  HWND main = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    main = FindProcessWindow(p.ProcessId(), L"TMainform", nullptr);
    return main && ::IsWindowVisible(main);
  }));
  PressChord({VK_SHIFT, VK_LWIN, 'X'});
  std::string report;
  EXPECT_TRUE(WaitUntil([&] { return (report = ReadAll(out)).find("arg=pressed\n") != std::string::npos; }, 10000))
      << report;
}

TEST(LifecycleE2e, HiddenStartStaysHiddenUntilTheHotkeyAndCountsTheExit) {
  LauncherProcess p(SettingsText().Section("Setup").Set("hide", 1).Set("hotkeyhide", 1).Set("shutdowns", 4));
  HWND main = StartAndWait(p, L"-s");
  ASSERT_NE(main, nullptr) << p.StartError();
  // Nothing may happen: a fixed time in which a show would have come.
  ASSERT_TRUE(WaitIdle(main));
  ::Sleep(500);
  EXPECT_FALSE(::IsWindowVisible(main));

  // Hotkeys reach their window while a Wine window has the keyboard focus.
  HWND focus = ::CreateWindowExW(0, L"STATIC", L"focus", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
  ::SetForegroundWindow(focus);
  ::SetFocus(focus);
  PressChord({VK_SHIFT, VK_LWIN, 'Z'});
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }, 5000));
  // Pressed again (after the repeat time, a span the program counts) while in
  // front with auto-hide on: it hides.
  ::Sleep(400);
  PressChord({VK_SHIFT, VK_LWIN, 'Z'});
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) == FALSE; }, 5000));
  ::DestroyWindow(focus);

  ::PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p.WaitForExit(10000));
  const std::string ini = ReadAll(p.Folder() / L"quorelix.ini");
  EXPECT_NE(ini.find("shutdowns=5\r\n"), std::string::npos) << ini;
}

TEST(LifecycleE2e, TrayClickShowsTheHiddenLauncher) {
  LauncherProcess p(SettingsText().Section("Setup").Set("hide", 1).Set("trayicon", 1));
  HWND main = StartAndWait(p, L"-s");
  ASSERT_NE(main, nullptr) << p.StartError();
  // What the shell sends for the icon: id 56993 and the mouse message.
  ::PostMessageW(main, 0x0401, 56993, WM_MOUSEMOVE);
  // Nothing may happen: the message is handled, and a show would have come by then.
  ASSERT_TRUE(WaitIdle(main));
  ::Sleep(300);
  EXPECT_FALSE(::IsWindowVisible(main));
  ::PostMessageW(main, 0x0401, 56993, WM_LBUTTONUP);
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }, 5000));
}

TEST(LifecycleE2e, AutoHideHidesWhenAnotherProgramIsActivated) {
  LauncherProcess p(SettingsText().Section("Setup").Set("hide", 1));
  HWND main = StartAndWait(p);
  ASSERT_NE(main, nullptr) << p.StartError();
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }, 5000));
  // Past the span in which the program passes over a further deactivation.
  ASSERT_TRUE(WaitIdle(main));
  ::Sleep(300);
  HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
  ::SetForegroundWindow(other);
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) == FALSE; }, 5000));
  ::DestroyWindow(other);
}
