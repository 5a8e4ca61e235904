// The real program under Wine: its window, closing, and what a second start
// hands to the running instance.
#include <gtest/gtest.h>

#include "e2e/E2e.h"

using namespace qxe2e;

namespace {

std::filesystem::path HandOffFile() { return std::filesystem::temp_directory_path() / L"import.tmp"; }

// A window that stands in for the running instance, so that the test sees
// exactly which message a second start posts.
class FakeRunningInstance {
 public:
  FakeRunningInstance() {
    mutex_ = ::CreateMutexW(nullptr, FALSE, L"QuorelixKV");
    ::WaitForSingleObject(mutex_, 0);
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TMainform";
    ::RegisterClassExW(&wc);
    owner_ = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    hwnd_ = ::CreateWindowExW(0, L"TMainform", L"Quorelix", WS_POPUP, 0, 0, 10, 10, owner_, nullptr,
                              wc.hInstance, nullptr);
    received.clear();
  }
  ~FakeRunningInstance() {
    ::DestroyWindow(hwnd_);
    ::DestroyWindow(owner_);
    ::UnregisterClassW(L"TMainform", ::GetModuleHandleW(nullptr));
    ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
  }
  static inline std::vector<UINT> received;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE || (msg >= 0x0470 && msg <= 0x0476)) {
      received.push_back(msg);
      return 0;
    }
    return ::DefWindowProcW(h, msg, wp, lp);
  }
  HANDLE mutex_ = nullptr;
  HWND owner_ = nullptr;
  HWND hwnd_ = nullptr;
};

}  // namespace

TEST(Instance, StartsShowsMainWindowAndEndsOnClose) {
  LauncherProcess p;
  HWND main = StartAndWait(p);
  ASSERT_NE(main, nullptr) << "no main window " << p.StartError();
  EXPECT_NE(p.WaitForWindow(L"TCmdForm", nullptr), nullptr);
  // The main window is owned by the application's window, which carries the taskbar button.
  HWND owner = ::GetWindow(main, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  wchar_t title[64];
  ::GetWindowTextW(owner, title, 64);
  EXPECT_STREQ(title, L"Quorelix");
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(p.WaitForExit(10000));
}

TEST(Instance, SecondStartWithExitClosesTheRunningOne) {
  LauncherProcess p;
  ASSERT_NE(StartAndWait(p), nullptr) << p.StartError();
  EXPECT_EQ(p.RunSecond(L"-exit"), 0);
  EXPECT_TRUE(p.WaitForExit(10000));
}

TEST(Instance, ExitWithNoRunningInstanceEndsWithoutWindow) {
  LauncherProcess p;
  ASSERT_TRUE(p.Start(L"-exit"));
  EXPECT_TRUE(p.WaitForExit(10000));
  EXPECT_EQ(FindProcessWindow(p.ProcessId(), L"TMainform", nullptr), nullptr);
}

TEST(Instance, SecondStartHandsOverRequests) {
  std::error_code ec;
  std::filesystem::remove(HandOffFile(), ec);
  FakeRunningInstance running;
  LauncherProcess p;

  struct Case {
    const wchar_t* args;
    UINT message;          // 0: nothing posted
    const char* handOff;   // expected file line when posted
  };
  const Case cases[] = {
      {L"-r calc 2+2", 0x0472, "calc 2+2"},
      {L"-i \"quoted text\"", 0x0475, "\"quoted text\""},
      {L"-I sel", 0x0476, "sel"},
      {L"-R", 0x0470, "-R"},
      {L"-safemode", 0x0470, "-safemode"},
      {L"\"C:\\My Folder\\\"", 0x0470, "C:\\My Folder\\"},
      {L"", 0, nullptr},
      {L"-s", 0, nullptr},
      {L"-r", 0, nullptr},
      {L"-exit", WM_CLOSE, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "args: " << std::string(c.args, c.args + wcslen(c.args)));
    FakeRunningInstance::received.clear();
    std::filesystem::remove(HandOffFile(), ec);
    ASSERT_EQ(p.RunSecond(c.args), 0);
    if (c.message == 0) {
      EXPECT_TRUE(FakeRunningInstance::received.empty());
      EXPECT_FALSE(std::filesystem::exists(HandOffFile()));
      continue;
    }
    ASSERT_EQ(FakeRunningInstance::received.size(), 1u);
    EXPECT_EQ(FakeRunningInstance::received[0], c.message);
    if (c.handOff) {
      EXPECT_EQ(ReadAll(HandOffFile()), std::string("\xEF\xBB\xBF") + c.handOff + "\r\n");
    }
  }
  std::filesystem::remove(HandOffFile(), ec);
}

TEST(Instance, ReadsItsSettingsAndWritesThemBackAtClose) {
  LauncherProcess p(
      "[W]\r\nkeywords=notes,n\r\ncommand=notepad.exe\r\n\r\n"
      "[History]\r\nH0=first line\r\n\r\n"
      "[Setup]\r\nmaxhistory=77\r\nskintype=1\r\nscandirs=\"C:\\Tools\",\"EXE\",\"1\"|\r\n\r\n");
  HWND main = StartAndWait(p);
  ASSERT_NE(main, nullptr) << p.StartError();
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p.WaitForExit(10000));
  const std::string ini = ReadAll(p.Folder() / L"quorelix.ini");
  EXPECT_EQ(ini.rfind("\xEF\xBB\xBF[W]\r\n", 0), 0u) << ini.substr(0, 200);
  EXPECT_NE(ini.find("keywords=notes,n\r\n"), std::string::npos);
  EXPECT_NE(ini.find("[History]\r\nH0=first line\r\n"), std::string::npos);
  EXPECT_NE(ini.find("maxhistory=77\r\n"), std::string::npos);
  EXPECT_NE(ini.find("scandirs=\"c:\\tools\",\"exe\",\"1\"|\r\n"), std::string::npos);
  // The scaled program always uses the default display.
  EXPECT_NE(ini.find("skintype=4\r\n"), std::string::npos);
}

TEST(Instance, SafeModeClearsTheSkinInTheSavedSettings) {
  LauncherProcess p("[Setup]\r\nskinname=fancy\r\nignorenetwork=0\r\n\r\n");
  HWND main = StartAndWait(p, L"-safemode");
  ASSERT_NE(main, nullptr) << p.StartError();
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p.WaitForExit(10000));
  const std::string ini = ReadAll(p.Folder() / L"quorelix.ini");
  EXPECT_NE(ini.find("skinname=\r\n"), std::string::npos);
  EXPECT_NE(ini.find("ignorenetwork=1\r\n"), std::string::npos);
}

TEST(Instance, SecondStartBringsAHiddenLauncherToTheFront) {
  // Hidden as after a start with Windows; each second start that brings the
  // launcher to the front must show it, with the handed text in the line.
  LauncherProcess p(SettingsText().Section("Setup").Set("hide", 1));
  const TypingTarget t = StartAndFindLine(p, L"-s");
  ASSERT_NE(t.edit, nullptr);
  HWND main = t.main, edit = t.edit;
  struct Case {
    const wchar_t* args;
    const wchar_t* line;  // the input line afterwards; null: not looked at
  };
  const Case cases[] = {{L"", nullptr}, {L"-s", nullptr}, {L"-i handed text", L"handed text"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "args: \"" << Utf8(c.args) << "\"");
    // Hidden again the way the user hides it: another program comes to the front.
    HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                   nullptr, nullptr);
    ::SetForegroundWindow(other);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(main); }, 5000));
    ::Sleep(300);  // past the lock against repeated show requests
    ASSERT_EQ(p.RunSecond(c.args), 0);
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }, 5000));
    if (c.line) {
      EXPECT_TRUE(WaitUntil([&] { return WindowText(edit) == c.line; }, 5000)) << Utf8(WindowText(edit));
    }
    ::DestroyWindow(other);
  }
}
