/*
 * Presses real key combinations and checks which hotkey ids the system sends back. A HotkeyWindow
 * receives the WM_HOTKEY messages and its window procedure adds their ids to gHotkeys; Press
 * queues the key strokes and Pump dispatches the messages. A test therefore has to press, then
 * pump, and only then read gHotkeys.
 */
#include "engine/win/Hotkeys_win.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qx;

namespace {

// Global so that the plain window procedure can reach it; a new HotkeyWindow empties it.
std::vector<WPARAM> gHotkeys;

LRESULT CALLBACK RecordHotkey(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_HOTKEY) gHotkeys.push_back(w);
  return DefWindowProcW(h, m, w, l);
}

// A visible window with the focus: under Xvfb only then do hotkeys fire.
struct HotkeyWindow {
  HWND hwnd = nullptr;
  HotkeyWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordHotkey;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QxHotkeyTest";
    RegisterClassW(&wc);
    hwnd = CreateWindowExW(0, wc.lpszClassName, L"hotkeys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                           nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    gHotkeys.clear();
  }
  ~HotkeyWindow() { DestroyWindow(hwnd); }
};

// Runs for the whole time even after a message has come, so that a test can also show that no
// hotkey fires.
void Pump(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Waits at most 10 ms, so the end time is checked again even when nothing arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void Press(std::initializer_list<WORD> keys) {
  std::vector<INPUT> in;
  for (WORD vk : keys) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    in.push_back(i);
  }
  // Releases go in reverse order: Ctrl, Alt, J becomes six events, the three presses and then J,
  // Alt and Ctrl up.
  for (auto it = keys.end(); it != keys.begin();) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = *--it;
    i.ki.dwFlags = KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

}  // namespace

TEST(HotkeysWin, ModifierBitsAreTheSystems) {
  EXPECT_EQ(HotkeyModifiers(12), static_cast<UINT>(MOD_SHIFT | MOD_WIN));  // the main hotkey's default
  EXPECT_EQ(HotkeyModifiers(3), static_cast<UINT>(MOD_ALT | MOD_CONTROL));
  EXPECT_EQ(HotkeyModifiers(-1), 0u);
  // Bits outside the four modifiers are dropped: 0x4004 keeps only the 4, which is Shift.
  EXPECT_EQ(HotkeyModifiers(0x4004), static_cast<UINT>(MOD_SHIFT));
}

TEST(HotkeysWin, KeywordHotkeysFireWithTheirIdsAndAreWithdrawn) {
  HotkeyWindow w;
  TWinHotkeyRegistrar reg(w.hwnd);
  TmyHotKeyManager data;
  THotkeyManager mgr(data, reg);
  TExeWord a, b;
  a.key = 'Q';
  a.keymod = 3;  // Ctrl+Alt+Q
  b.key = 'J';
  b.keymod = 3;
  ASSERT_TRUE(mgr.AddExeword(&a));
  ASSERT_TRUE(mgr.AddExeword(&b));
  // The same combination again, for another id, is refused by the system.
  TWinHotkeyRegistrar other(w.hwnd);
  EXPECT_FALSE(other.RegisterHotkey(77, 3, 'Q'));

  Press({VK_CONTROL, VK_MENU, 'J'});
  Pump(300);
  ASSERT_EQ(gHotkeys, (std::vector<WPARAM>{3}));
  EXPECT_EQ(mgr.FindKeyByAtom(static_cast<int>(gHotkeys[0])), &b);

  mgr.CleanUp();
  gHotkeys.clear();
  Press({VK_CONTROL, VK_MENU, 'J'});
  Pump(300);
  EXPECT_TRUE(gHotkeys.empty());
  // Withdrawn: the combination is free again.
  EXPECT_TRUE(other.RegisterHotkey(77, 3, 'Q'));
  other.UnregisterHotkey(77);
}

TEST(HotkeysWin, NoWindowOrNoKeyRegistersNothing) {
  TWinHotkeyRegistrar none;
  EXPECT_FALSE(none.RegisterHotkey(2, 2, 'A'));
  HotkeyWindow w;
  TWinHotkeyRegistrar reg(w.hwnd);
  EXPECT_FALSE(reg.RegisterHotkey(2, 2, 0));
  // 0x1234 is too large for a virtual-key code, which has to fit in one byte.
  EXPECT_FALSE(reg.RegisterHotkey(2, 2, 0x1234));
}
