// Base class of our windows: the object is bound to its window at
// WM_NCCREATE, one OnMessage cracks messages, and no exception ever unwinds
// through the system's window procedure.
#pragma once

#include <windows.h>

#include <functional>
#include <map>

#include "support/Text.h"

namespace qx {

class TForm {
 public:
  TForm() = default;
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle() const { return handle_; }
  bool HandleAllocated() const { return handle_ != nullptr; }

  // Registers className once (other programs find our windows by it) and
  // creates the window.
  bool CreateHandle(const wchar_t* className, const String& caption, DWORD style, DWORD exStyle,
                    HWND owner, int x, int y, int w, int h);
  void DestroyHandle();

  void SetCaption(const String& caption);
  bool Visible() const { return handle_ && ::IsWindowVisible(handle_); }
  void Show(int cmd = SW_SHOW) { if (handle_) ::ShowWindow(handle_, cmd); }
  void Hide() { Show(SW_HIDE); }

  // Timers call fn on the main thread every ms milliseconds until stopped.
  void StartTimer(UINT_PTR id, UINT ms, std::function<void()> fn);
  void StopTimer(UINT_PTR id);
  void StopAllTimers();
  bool TimerRunning(UINT_PTR id) const { return timers_.count(id) != 0; }

 protected:
  // Override to handle messages; call TForm::OnMessage for the rest. It runs
  // timers and hands the notifications of child controls to their TControl
  // objects (ui/Control.h).
  virtual LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Called once the window exists (from WM_CREATE).
  virtual void OnCreate() {}

 private:
  static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
  HWND handle_ = nullptr;
  std::map<UINT_PTR, std::function<void()>> timers_;
};

// The message loop of a modal window: dispatches messages (with the dialog
// keys of dialog: Tab, Enter, Esc) until done() answers true or the window is
// gone. preview, when given, sees every message first and may take it. A quit
// message is posted again for the outer loop and ends this one: then the
// answer is false.
bool RunModalLoop(HWND dialog, const std::function<bool()>& done,
                  const std::function<bool(const MSG&)>& preview = nullptr);

// Into or out of the topmost band without moving, sizing or activating.
void SetTopmost(HWND window, bool value);

}  // namespace qx
