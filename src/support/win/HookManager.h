// The Windows-key hook: modes 1 to 8 run a low-level keyboard hook on a
// thread of its own; modes 9 and 10 install the hook library's procedure as a
// global message hook. Start and stop are called on the main thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "support/HookModes.h"
#include "ui/Handle.h"

namespace qx {

// Where the hook thread's actions go. Called on the hook thread.
struct THookOutput {
  virtual ~THookOutput() = default;
  // One input batch, injected as a whole.
  virtual void Inject(const TInjectedKey* keys, size_t count) = 0;
  virtual void ShowLauncher() = 0;
};

// Injects real input and sends WM_MYHOTOPEN to target, or, without one, to
// the main window found by its class and title at the moment of the request.
class TSystemHookOutput : public THookOutput {
 public:
  explicit TSystemHookOutput(HWND target = nullptr) : target_(target) {}
  void Inject(const TInjectedKey* keys, size_t count) override;
  void ShowLauncher() override;

 private:
  HWND target_;
};

class TKeyboardHookThread {
 public:
  // Starts the thread and returns once its hook is in place (or failed to be).
  TKeyboardHookThread(int hookMode, uint32_t threshold, THookOutput& output);
  ~TKeyboardHookThread();
  TKeyboardHookThread(const TKeyboardHookThread&) = delete;
  TKeyboardHookThread& operator=(const TKeyboardHookThread&) = delete;

  // Asks the thread to end and waits until it has.
  void Terminate();
  bool HookInstalled() const { return hookInstalled_.load(); }
  int HookMode() const { return FHookMode; }

 private:
  static DWORD WINAPI ThreadProc(void* self);
  static LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
  void Execute();
  void Perform(const TWinKeyDecision& d);

  const int FHookMode;
  TWinKeyMachine machine_;  // touched only on the hook thread
  THookOutput& output_;     // used on the hook thread; outlives it (Terminate joins)
  HHOOK FHook = nullptr;    // hook thread only
  std::atomic<bool> terminated_{false};     // set by the main thread, read by the hook thread
  std::atomic<bool> hookInstalled_{false};  // set by the hook thread before ready_
  UniqueKernelHandle ready_;
  UniqueKernelHandle thread_;  // main thread only; Terminate joins the thread
  DWORD threadId_ = 0;
};

class THookManager {
 public:
  ~THookManager() { StopHook(); }
  // Starts the hook thread unless one runs. output defaults to the system
  // with the main window as target; it must outlive the thread.
  void StartHook(int hookMode, uint32_t twiceTime, THookOutput* output = nullptr);
  void StopHook();
  const TKeyboardHookThread* Thread() const { return FThread.get(); }

 private:
  std::unique_ptr<TKeyboardHookThread> FThread;
};

// Modes 1 to 8 replace the running hook thread and return true; modes 9 and
// 10 load the hook library when needed and install its hook, true when it is
// in place; any other mode gives false. A missing library or export leaves
// the mode off without any message.
bool StartKeyboardHook(int hookMode, uint32_t twiceTime);
// Stops the hook thread (true when one ran) and removes the library's hook and
// the library (the result is then that of the removal).
bool StopKeyboardHooks();
// Loads "keysnare.dll" from the program's folder and resolves the hook export
// for the mode and "SetHookHandle"; false (and nothing loaded) when any of
// them is missing.
bool LoadHookLibrary(int hookMode);

}  // namespace qx
