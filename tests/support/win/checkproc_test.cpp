/*
 * Checks the process lookup and the choice of a program's main window, with the running test
 * program as its own subject. One test looks for its image path in the process list, then asks
 * again with the case changed and the extension dropped. The other opens real top-level windows in
 * this process and checks which of them is picked.
 */
#include "support/win/checkproc.h"

#include <gtest/gtest.h>

#include "support/ProcessMatch.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

String OwnImagePath() {
  wchar_t buf[MAX_PATH * 2];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
  return FromW(buf, n);
}

struct TestWindow {
  HWND hwnd = nullptr;
  explicit TestWindow(DWORD exStyle = 0) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QxCheckProcTestWindow";
    // A second window in the same test registers the class again; that call fails, but creation
    // goes by name and finds the first registration.
    RegisterClassW(&wc);
    hwnd = CreateWindowExW(exStyle, wc.lpszClassName, L"checkproc test", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                           nullptr, nullptr, wc.hInstance, nullptr);
  }
  ~TestWindow() { DestroyWindow(hwnd); }
};

}  // namespace

TEST(CheckProc, FindsOwnProcessByNameAndByWholePath) {
  const String self = OwnImagePath();
  StringList names, pids;
  GetProcessList(names, pids);
  // The two lists run in parallel: an index found in names is used to read pids.
  ASSERT_EQ(names.size(), pids.size());
  const std::optional<size_t> own = FindProcessIndex(names, self, true);
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(pids[*own], IntToStr(GetCurrentProcessId()));

  // The whole path, upper-cased and without ".exe": the own process exactly.
  String upper = UpperAZ(self);
  upper.resize(upper.size() - 4);
  uint32_t pid = 0;
  ASSERT_TRUE(FindProcess(ProcessQueryFor(upper).exe, true, pid));
  EXPECT_EQ(pid, GetCurrentProcessId());
  EXPECT_TRUE(CheckProcessRunning(upper, false));

  // By file name only (another copy of this test program may come first).
  String name(ImageFileName(self));
  name.resize(name.size() - 4);
  EXPECT_TRUE(CheckProcessRunning(name, false));
  EXPECT_FALSE(CheckProcessRunning(u"qx-no-such-program-h13", false));
  // The right file name in the wrong folder must not match.
  EXPECT_FALSE(CheckProcessRunning(u"C:\\nowhere\\" + name, false));
}

TEST(CheckProc, HiddenWindowIsNotBroughtToTheFront) {
  const uint32_t pid = GetCurrentProcessId();
  TestWindow win;
  ASSERT_NE(win.hwnd, nullptr);
  EXPECT_NE(FindProcessMainWindow(pid), win.hwnd);

  TestWindow tool(WS_EX_TOOLWINDOW);
  ShowWindow(tool.hwnd, SW_SHOWNOACTIVATE);
  // Now one window is hidden and the other is a visible tool window, so neither may be picked.
  EXPECT_NE(FindProcessMainWindow(pid), tool.hwnd);

  ShowWindow(win.hwnd, SW_SHOW);
  EXPECT_EQ(FindProcessMainWindow(pid), win.hwnd);
  EXPECT_TRUE(ActivateProcessWindow(pid));

  EXPECT_FALSE(ActivateProcessWindow(0xFFFFFFF0u));  // no such process, no window
}
