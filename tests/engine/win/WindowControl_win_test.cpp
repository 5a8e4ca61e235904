/*
 * Moves, docks, finds, closes and describes real windows through TWindowControl and compares the
 * results with what Win32 itself reports. The fixture joins the control to the real window system
 * and takes the first monitor's work area as the origin for expected positions. The test windows
 * share one class, whose procedure records close requests in gClosed and paints the background
 * red. Window changes can arrive late, so the tests pump messages before they check such results.
 */
#include "engine/win/WindowControl_win.h"

#include <gtest/gtest.h>

#include <set>

#include "common/WinTest.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

// Windows that were asked to close; SetUp empties it before each test.
std::set<HWND> gClosed;

LRESULT CALLBACK TestWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CLOSE) {
    gClosed.insert(h);
    return 0;  // stays open; the test destroys it
  }
  if (m == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(h, &r);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(reinterpret_cast<HDC>(w), &r, red);
    DeleteObject(red);
    // A nonzero result tells the system that the background is already erased, so it keeps the
    // red.
    return 1;
  }
  return DefWindowProcW(h, m, w, l);
}

// Registers the class on the first call only; later calls return the stored name.
const wchar_t* TestClass() {
  static const wchar_t* name = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = TestWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QxH16Window";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&wc);
    return wc.lpszClassName;
  }();
  return name;
}

// Keeps going for at least 100 ms, 20 rounds of 5 ms, so that messages that come a little later
// are handled too.
void Pump() {
  MSG msg;
  for (int i = 0; i < 20; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(5);
  }
}

// Only the test's own windows are ever moved or closed.
struct TestWindow {
  HWND hwnd = nullptr;
  TestWindow(const wchar_t* title, DWORD style, DWORD exStyle, int x, int y, int w, int h, HWND owner = nullptr) {
    hwnd = CreateWindowExW(exStyle, TestClass(), title, style, x, y, w, h, owner, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
    Pump();
  }
  ~TestWindow() { DestroyWindow(hwnd); }
  WindowHandle handle() const { return FromHwnd(hwnd); }
};

// Members are built in the order they are declared, so system and settings have to stand before
// control, which is built from them.
struct WinWindowControlTest : ::testing::Test {
  TWinWindowSystem system{[](WindowHandle) { return false; }};
  TSettings settings;
  TWindowControl control{system, nullptr, settings};
  TRect work;

  void SetUp() override {
    const TDesktop d = system.Desktop();
    // The next line reads the first monitor, so the test has to stop here when there is none.
    ASSERT_FALSE(d.monitors.empty());
    work = d.monitors[0].work;
    gClosed.clear();
  }
};

TEST_F(WinWindowControlTest, ApplyWindowGeometryGivesTheClientAreaAndReadsBack) {
  TestWindow w(L"h16 geometry", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 50, 50, 400, 300);
  // The size is meant for the client area and the position for the outer frame, counted from the
  // corner of the work area.
  ASSERT_TRUE(control.ApplyWindowGeometry(w.handle(), u"320x240,10,20", u""));
  RECT client, outer;
  GetClientRect(w.hwnd, &client);
  GetWindowRect(w.hwnd, &outer);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);
  EXPECT_EQ(outer.left, work.left + 10);
  EXPECT_EQ(outer.top, work.top + 20);
  // Reading back gives the outer size, frame included, so it is not the 320 and 240 that were set;
  // the position returns as 10,20.
  EXPECT_EQ(control.GetWindowGeometry(w.handle()), IntToStr(outer.right - outer.left) + u"," +
                                                       IntToStr(outer.bottom - outer.top) + u",10,20,1");
}

TEST_F(WinWindowControlTest, MinimizedWindowReportsItsNormalPlace) {
  TestWindow w(L"h16 minimized", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 60, 70, 300, 200);
  ASSERT_TRUE(control.ApplyWindowGeometry(w.handle(), u"n,n,30,40", u""));
  ShowWindow(w.hwnd, SW_MINIMIZE);
  String text;
  // Minimizing may take a moment, so the text is read again until it fits. A minimized window's
  // own rectangle does not show its normal place, yet 30,40 must still be reported.
  qxtest::PumpUntil([&] { return (text = control.GetWindowGeometry(w.handle())).find(u",30,40,1") != String::npos; });
  EXPECT_NE(text.find(u",30,40,1"), String::npos) << ToUtf8(text);
  control.CenterWindowOnMonitor(w.handle(), -1);  // restores it first
  EXPECT_FALSE(IsIconic(w.hwnd));
}

TEST_F(WinWindowControlTest, DockAndMaximizeOneAxis) {
  TestWindow w(L"h16 dock", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 400, 300);
  // Side 0 is the left edge; nullopt is the result when the docking worked.
  ASSERT_EQ(control.DockWindow(w.handle(), 0, u"300px", u""), std::nullopt);
  RECT r;
  GetWindowRect(w.hwnd, &r);
  EXPECT_EQ(r.left, work.left);
  EXPECT_EQ(r.right - r.left, 300);
  // True selects the vertical axis: top and height become those of the work area, while the docked
  // width of 300 stays.
  control.MaximizeWindowAxis(w.handle(), true);
  GetWindowRect(w.hwnd, &r);
  EXPECT_EQ(r.top, work.top);
  EXPECT_EQ(r.bottom - r.top, work.Height());
  EXPECT_EQ(r.right - r.left, 300);
}

TEST_F(WinWindowControlTest, FindByClassClosesEveryMatch) {
  TestWindow a(L"h16 alpha", WS_OVERLAPPEDWINDOW, 0, 0, 0, 200, 100);
  TestWindow b(L"h16 beta", WS_OVERLAPPEDWINDOW, 0, 0, 0, 200, 100);
  // The pattern is part of the class name in capitals, so it matches QxH16Window only if case is
  // ignored. The titles differ, which shows that the class alone decides.
  EXPECT_TRUE(control.FindWindowByPattern(1, u"CLASS,SUB,ALL,QXH16WIN"));
  // The windows record the request but stay open, so both handles remain valid for the comparison.
  qxtest::PumpUntil([&] { return gClosed.size() >= 2; });
  EXPECT_EQ(gClosed, (std::set<HWND>{a.hwnd, b.hwnd}));
  EXPECT_EQ(control.FoundProcessId(), GetCurrentProcessId());
  EXPECT_FALSE(control.FindWindowByPattern(1, u"h16 no such window"));
}

TEST_F(WinWindowControlTest, OpenWindowsListAndDescriptions) {
  TestWindow plain(L"h16 plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 200, 100);
  TestWindow tool(L"h16 tool", WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 200, 100);
  // Owned by plain and declared after it, so it is destroyed first; destroying the owner would
  // take it along.
  TestWindow owned(L"h16 owned", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 200, 100, plain.hwnd);
  TWindowList list;
  control.EnumOpenWindows(list);
  std::set<WindowHandle> listed;
  String plainInfo;
  for (const auto& row : list) {
    listed.insert(row.obj->hand);
    if (row.obj->hand == plain.handle()) plainInfo = row.obj->moreinfo;
  }
  EXPECT_TRUE(listed.count(plain.handle()));
  EXPECT_FALSE(listed.count(tool.handle()));
  EXPECT_FALSE(listed.count(owned.handle()));

  const String pid = IntToStr(GetCurrentProcessId());
  // rfind with position 0 can match only at the start, so this checks a prefix.
  EXPECT_EQ(plainInfo.rfind(u"Process id: " + pid, 0), 0u) << ToUtf8(plainInfo);
  const String info = control.GetWindowInfoText(plain.handle());
  EXPECT_NE(info.find(u"WindowTitle: h16 plain\r\nWindowClass: QxH16Window"), String::npos) << ToUtf8(info);
  EXPECT_NE(info.find(u"ProcessID: " + pid), String::npos) << ToUtf8(info);
  // The description of one window also names others, including the tool window that the open
  // windows list leaves out.
  EXPECT_NE(info.find(u"HANDLE: " + IntToStr(static_cast<int64_t>(tool.handle())) + u" - TITLE: h16 tool CLASS: QxH16Window"),
            String::npos)
      << ToUtf8(info);
}

TEST_F(WinWindowControlTest, CursorAndPixelColour) {
  control.SetMousePosText(u"123,45", u"");
  EXPECT_EQ(control.GetMousePosText(), u"123,45");

  // A popup without a frame is client area throughout, so it is red from 300 to 379 both ways and
  // 340,340 lies well inside. Being topmost keeps ordinary windows from covering it.
  TestWindow red(L"h16 red", WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, 300, 300, 80, 80);
  UpdateWindow(red.hwnd);
  qxtest::PumpUntil([&] { return control.GetPixelColorText(u"340,340", u"").text == u"R=255 G=0 B=0 - #FF0000"; });
  // Read once more so that a failure shows the colour that was found.
  EXPECT_EQ(control.GetPixelColorText(u"340,340", u"").text, u"R=255 G=0 B=0 - #FF0000");
}

}  // namespace
