/*
 * Runs the toast panel and the tray icon against real windows and the real shell. Each test
 * creates a small visible popup, passes its handle to the object under test and checks the state
 * that object reports. Time only moves for the toast while Pump dispatches this thread's messages,
 * so the first toast test waits through it; the second calls Tick directly and needs no waiting.
 */
#include <gtest/gtest.h>

#include "support/Messages.h"
#include "launcher/win/ToastPanel_win.h"
#include "launcher/win/TrayIcon_win.h"

using namespace qx;

namespace {

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

struct Parent {
  HWND hwnd = nullptr;
  Parent() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QxShowHideTest";
    // Each test registers the class again. Later attempts fail because the name is taken, and the
    // result is ignored: CreateWindowExW finds the class from the first registration.
    RegisterClassW(&wc);
    hwnd = CreateWindowExW(0, wc.lpszClassName, L"Quorelix", WS_POPUP | WS_VISIBLE, 20, 20, 460, 64, nullptr,
                           nullptr, wc.hInstance, nullptr);
  }
  ~Parent() { DestroyWindow(hwnd); }
};

void Pump(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Sleeps until input arrives or 10 ms pass, so the loop neither spins nor overruns the
    // deadline by much when the queue stays empty.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

}  // namespace

TEST(ToastWin, ShowsOverTheTitleAndHidesAfterItsTime) {
  Parent p;
  TToast toast;
  const TToastLayout layout = LayoutToast(u"Saved", 4, {40, 4, 200, 16}, 300,
                                          [&](const String& s) { return MeasureText(p.hwnd, nullptr, s); },
                                          [](int v) { return v; });
  toast.Show(p.hwnd, layout, RGB(255, 204, 64), nullptr);
  ASSERT_TRUE(toast.Visible());
  EXPECT_EQ(toast.Text(), u"Saved");
  EXPECT_EQ(GetParent(toast.Handle()), p.hwnd);
  RECT r;
  GetWindowRect(toast.Handle(), &r);
  // GetWindowRect gives screen coordinates. The RECT is converted as two points to the parent's
  // client area, so the checks below don't depend on where the popup stands.
  MapWindowPoints(nullptr, p.hwnd, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 34);
  EXPECT_EQ(r.top, 4);
  EXPECT_EQ(r.right - r.left, layout.rect.width);

  // A second toast restarts the time: still shown 2000 ms after the second.
  Pump(1500);
  toast.Show(p.hwnd, LayoutToast(u"Again", 4, {40, 4, 200, 16}, 300, [](const String&) { return 30; },
                                 [](int v) { return v; }),
             RGB(255, 204, 64), nullptr);
  Pump(2000);
  EXPECT_TRUE(toast.Visible());
  EXPECT_EQ(toast.Text(), u"Again");
  // This makes 3500 ms since the second Show. Both checks hold only if the display time lies
  // between 2000 and 3500 ms.
  Pump(1500);
  EXPECT_FALSE(toast.Visible());
}

TEST(ToastWin, TickWhileClosingLeavesThePanel) {
  Parent p;
  TToast toast;
  bool closing = false;
  toast.SetClosingFlag(&closing);
  toast.Show(p.hwnd, LayoutToast(u"x", 4, {0, 0, 100, 16}, 300, [](const String&) { return 10; },
                                 [](int v) { return v; }),
             0, nullptr);
  closing = true;
  toast.Tick(closing);
  EXPECT_TRUE(toast.Visible());
  // The same call without the closing state hides the panel at once.
  toast.Tick(false);
  EXPECT_FALSE(toast.Visible());
}

TEST(TrayIconWin, AddAndRemoveThroughTheShell) {
  Parent p;
  TWinTrayIcon port(p.hwnd);
  TTrayIcon tray(port);
  TSettings s;
  tray.AddIcon(u"Quorelix");
  EXPECT_TRUE(tray.Present());
  tray.RemoveIcon(true, s);
  EXPECT_FALSE(tray.Present());
  EXPECT_NE(TaskbarCreatedMessage(), 0u);
  // Windows returns the same number for the same message string throughout a session, so
  // registering it again here gives a comparable value.
  EXPECT_EQ(TaskbarCreatedMessage(), RegisterWindowMessageW(L"TaskbarCreated"));

}
