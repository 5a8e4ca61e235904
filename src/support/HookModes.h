// What the Windows-key hook does with each key event: the modes, the combo and
// twice-press detection, and the actions the hook thread performs. Pure logic,
// driven by (down/up, virtual key, tick) and free of any system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx {

// Hook modes as the settings store them.
constexpr int kHookModeNone = 0;
constexpr int kHookModeFirstThread = 1;  // modes 1 to 8 run on the hook thread
constexpr int kHookModeLastThread = 8;
constexpr int kHookModeWinR = 9;   // served by the hook library
constexpr int kHookModeWinZ = 10;  // served by the hook library

constexpr bool IsThreadHookMode(int mode) {
  return mode >= kHookModeFirstThread && mode <= kHookModeLastThread;
}
constexpr bool IsLibraryHookMode(int mode) { return mode == kHookModeWinR || mode == kHookModeWinZ; }

// The hook modes to start for the "hookwin" and "gamingmode" settings, in the
// order they are started: a gaming mode replaces the thread modes but runs
// beside a library mode.
std::vector<int> HookModesFor(int hookWin, int gamingMode);

// Virtual keys the hook cares about.
constexpr unsigned kVkLWin = 91;
constexpr unsigned kVkRWin = 92;
constexpr unsigned kVkLShift = 160;
constexpr unsigned kVkRShift = 161;
constexpr unsigned kVkLControl = 162;
constexpr unsigned kVkEscape = 27;
// An unassigned key: pressed between Windows-key down and up, it keeps the
// shell from opening Start on the release.
constexpr unsigned kVkUnassigned = 0xFC;

enum class TWinKeyAction : uint8_t {
  SuppressStartMenu,  // inject 0xFC down, 0xFC up, Windows key up
  SendCtrlEsc,        // inject Shift up, Windows key up, Ctrl+Esc down and up
  ShowLauncher,       // ask the main window to show
};

// The decision for one key event. Fixed size: the hook runs for every key on
// the system and must not allocate.
struct TWinKeyDecision {
  bool swallow = false;  // true: the event is not passed on
  uint8_t count = 0;
  TWinKeyAction actions[2] = {};
  unsigned winKey = 0;    // the Windows key the actions release
  unsigned shiftKey = 0;  // the Shift key SendCtrlEsc releases

  void Add(TWinKeyAction a) { actions[count++] = a; }
};

// One injected key event of a batch.
struct TInjectedKey {
  unsigned vk = 0;
  bool up = false;
  bool operator==(const TInjectedKey&) const = default;
};

// The event batches of the two injected actions; returns the number written.
size_t SuppressStartMenuKeys(unsigned winKey, TInjectedKey out[3]);
size_t CtrlEscKeys(unsigned shiftKey, unsigned winKey, TInjectedKey out[6]);

// The key state of the hook thread.
class TWinKeyMachine {
 public:
  TWinKeyMachine(int hookMode, uint32_t threshold) : FHookMode(hookMode), Threshold(threshold) {}

  TWinKeyDecision KeyDown(unsigned vk);
  TWinKeyDecision KeyUp(unsigned vk, uint32_t now);

  int HookMode() const { return FHookMode; }
  bool IsWinPressed() const { return WinPressed; }
  uint32_t LastRelease() const { return LastWinRelease; }

 private:
  bool IsCountedShift(unsigned vk) const;
  TWinKeyDecision WinReleased(uint32_t now);
  void ResetKeys();

  int FHookMode;
  bool WinPressed = false;
  unsigned WinKey = 0;
  unsigned ShiftKey = 0;
  bool ComboDetected = false;
  bool ShiftPressed = false;
  uint32_t LastWinRelease = 0;  // 0: no release armed the twice-press window
  uint32_t Threshold;
};

}  // namespace qx
