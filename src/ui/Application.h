// The application object: the hidden owner window that carries the taskbar
// button, the message loop, and calls posted to the main thread.
#pragma once

#include <windows.h>

#include <functional>

#include "support/Text.h"

namespace qx {

class TApplication {
 public:
  static TApplication& Instance();

  // Creates the owner window; safe to call more than once.
  bool Initialize(HINSTANCE instance);
  HINSTANCE Instance_() const { return instance_; }
  HWND Handle() const { return handle_; }

  void SetTitle(const String& title);
  const String& Title() const { return title_; }

  // Runs the message loop until Terminate. Returns the exit code.
  int Run();
  void Terminate(int exitCode = 0);
  bool Terminated() const { return terminated_; }

  // Handles the messages that are waiting, then returns. A nested call while
  // one is running returns at once, so that a handler cannot start a second
  // run of itself from inside the pump.
  void ProcessMessages();
  // Inside ProcessMessages: a message handled now runs nested in another
  // handler, whose pump will not run again until that handler returns.
  bool Pumping() const { return pumping_; }

  // Runs work to its end. Called on the main thread, the work runs on a worker
  // thread while the windows keep answering; stop is called (on the main
  // thread, once) when the program is asked to quit meanwhile, and must make
  // the work end soon. Anywhere else the work runs on the calling thread.
  // The work must be bounded: the call returns only when it has ended.
  void RunWhileAnswering(const std::function<void()>& work, const std::function<void()>& stop);

  // Queues fn to run on the main thread. Callable from any thread.
  void Post(std::function<void()> fn);

 private:
  TApplication() = default;
  static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);

  HINSTANCE instance_ = nullptr;
  // Set by Initialize before any other thread starts and never changed: Post
  // reads it from any thread. Everything else here is main thread only.
  HWND handle_ = nullptr;
  String title_;
  bool terminated_ = false;
  bool pumping_ = false;
  int exitCode_ = 0;
};

// The private message ids of our windows, in one place.
enum : UINT {
  WM_QX_POSTED_CALL = WM_APP + 1,
};

inline TApplication& Application() { return TApplication::Instance(); }

}  // namespace qx
