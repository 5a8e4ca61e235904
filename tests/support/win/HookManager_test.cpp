#include "support/win/HookManager.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "common/WinTest.h"
#include "support/Messages.h"

using namespace qx;

namespace {

// Records the hook thread's actions instead of performing them.
class RecordingOutput : public THookOutput {
 public:
  void Inject(const TInjectedKey* keys, size_t count) override {
    std::string s = "inject";
    for (size_t i = 0; i < count; ++i) s += " " + std::to_string(keys[i].vk) + (keys[i].up ? "u" : "d");
    Add(s);
  }
  void ShowLauncher() override { Add("show"); }

  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(m_);
    return events_;
  }

 private:
  void Add(std::string s) {
    std::lock_guard<std::mutex> lock(m_);
    events_.push_back(std::move(s));
  }
  std::mutex m_;
  std::vector<std::string> events_;
};

void PumpFor(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetTickCount64() < end) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

template <typename Pred>
bool PumpUntil(Pred pred, DWORD ms = 5000) {
  const ULONGLONG end = GetTickCount64() + qxtest::Patient(ms);
  while (!pred()) {
    if (GetTickCount64() >= end) return false;
    PumpFor(10);
  }
  return true;
}

void SendKeys(std::initializer_list<std::pair<WORD, bool>> keys) {
  std::vector<INPUT> in;
  for (const auto& [vk, up] : keys) {
    INPUT i = {};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = vk;
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.push_back(i);
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

void WinTap() { SendKeys({{VK_LWIN, false}, {VK_LWIN, true}}); }

std::vector<std::pair<WPARAM, LPARAM>> gReceived;

LRESULT CALLBACK RecordHotOpen(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MYHOTOPEN) gReceived.emplace_back(w, l);
  return DefWindowProcW(h, m, w, l);
}

const std::vector<std::string> kTapShows = {"inject 252d 252u 91u", "show"};

}  // namespace

TEST(HookManager, LibraryModesStayOffWithoutTheLibrary) {
  // keysnare.dll does not lie beside the test program: no hook, no message box
  // (one would block this test for ever), nothing left loaded.
  for (int mode : {kHookModeWinR, kHookModeWinZ}) {
    EXPECT_FALSE(LoadHookLibrary(mode)) << mode;
    EXPECT_FALSE(StartKeyboardHook(mode, 350)) << mode;
    EXPECT_EQ(GetModuleHandleW(L"keysnare.dll"), nullptr) << mode;
  }
  for (int mode : {kHookModeNone, 11, -1}) {
    EXPECT_FALSE(StartKeyboardHook(mode, 350)) << mode;
    EXPECT_FALSE(StopKeyboardHooks()) << mode;  // nothing was running
  }
}

TEST(HookManager, ThreadModesReplaceEachOtherAndStop) {
  ASSERT_TRUE(StartKeyboardHook(3, 350));
  ASSERT_TRUE(StartKeyboardHook(6, 350));
  // A library mode that fails leaves the thread mode running beside it.
  EXPECT_FALSE(StartKeyboardHook(kHookModeWinR, 350));
  EXPECT_TRUE(StopKeyboardHooks());
  EXPECT_FALSE(StopKeyboardHooks());
}

TEST(HookManager, WindowsKeyTapReachesTheHookThread) {
  RecordingOutput out;
  THookManager manager;
  manager.StartHook(3, 350, &out);
  ASSERT_TRUE(manager.Thread()->HookInstalled());

  WinTap();
  ASSERT_TRUE(PumpUntil([&] { return out.Events().size() >= 2; }));
  EXPECT_EQ(out.Events(), kTapShows);

  // A shortcut with the Windows key (an unassigned key here, so that nothing
  // else on the desktop reacts) does nothing; the next plain tap shows again.
  SendKeys({{VK_LWIN, false}, {0x88, false}, {0x88, true}, {VK_LWIN, true}});
  WinTap();
  ASSERT_TRUE(PumpUntil([&] { return out.Events().size() >= 4; }));
  std::vector<std::string> expected = kTapShows;
  expected.insert(expected.end(), kTapShows.begin(), kTapShows.end());
  EXPECT_EQ(out.Events(), expected);

  // Once stopped, the thread is gone and its hook sees nothing more; a second
  // hook started afterwards proves the tap was delivered.
  manager.StopHook();
  RecordingOutput later;
  THookManager second;
  second.StartHook(3, 350, &later);
  WinTap();
  ASSERT_TRUE(PumpUntil([&] { return later.Events().size() >= 2; }));
  EXPECT_EQ(out.Events().size(), 4u);
}

TEST(HookManager, ShowSendsHotOpenToTheMainWindow) {
  gReceived.clear();
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &RecordHotOpen;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QxHookTestMainWindow";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"hook target", 0, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  TSystemHookOutput out(window);
  THookManager manager;
  manager.StartHook(3, 350, &out);
  // The system passes a key by a low-level hook that does not answer within
  // its time (two seconds under Wine), as a loaded machine can make it: a tap
  // lost that way is tapped again, seconds apart, so each is a first tap.
  bool received = false;
  for (int tap = 0; tap < 5 && !received; ++tap) {
    WinTap();
    received = PumpUntil([&] { return !gReceived.empty(); });
  }
  ASSERT_TRUE(received);
  EXPECT_EQ(gReceived.front(), (std::pair<WPARAM, LPARAM>(0, 0)));
  manager.StopHook();
  DestroyWindow(window);
}
