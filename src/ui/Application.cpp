#include "ui/Application.h"

#include <memory>
#include <thread>

#include "ui/WinText.h"

namespace qx {

namespace {
constexpr wchar_t kAppClass[] = L"TApplication";
}

TApplication& TApplication::Instance() {
  static TApplication app;
  return app;
}

bool TApplication::Initialize(HINSTANCE instance) {
  if (handle_) return true;
  instance_ = instance ? instance : ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = &TApplication::WndProc;
  wc.hInstance = instance_;
  wc.hIcon = ::LoadIconW(instance_, MAKEINTRESOURCEW(1));
  wc.lpszClassName = kAppClass;
  ::RegisterClassExW(&wc);
  // A zero-sized popup that is never drawn: it only owns the other windows
  // and carries the taskbar button.
  handle_ = ::CreateWindowExW(0, kAppClass, W(title_), WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS |
                              WS_SYSMENU | WS_MINIMIZEBOX,
                              0, 0, 0, 0, nullptr, nullptr, instance_, nullptr);
  return handle_ != nullptr;
}

void TApplication::SetTitle(const String& title) {
  title_ = title;
  if (handle_) ::SetWindowTextW(handle_, W(title_));
}

int TApplication::Run() {
  MSG msg;
  while (!terminated_) {
    const BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0 || r == -1) break;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  terminated_ = true;
  return exitCode_;
}

void TApplication::Terminate(int exitCode) {
  exitCode_ = exitCode;
  terminated_ = true;
  ::PostQuitMessage(exitCode);
}

void TApplication::ProcessMessages() {
  if (pumping_) return;
  // Cleared however the pump ends: a flag left set would stop every later pump.
  struct Pumping {
    bool& flag;
    explicit Pumping(bool& f) : flag(f) { flag = true; }
    ~Pumping() { flag = false; }
  } pumping(pumping_);
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      exitCode_ = static_cast<int>(msg.wParam);
      // Leave the quit for the outer loop too.
      ::PostQuitMessage(exitCode_);
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

void TApplication::RunWhileAnswering(const std::function<void()>& work,
                                     const std::function<void()>& stop) {
  const bool mainThread = handle_ && ::GetWindowThreadProcessId(handle_, nullptr) == ::GetCurrentThreadId();
  HANDLE done = mainThread ? ::CreateEventW(nullptr, TRUE, FALSE, nullptr) : nullptr;
  if (!done) {
    work();
    return;
  }
  // work and done are only borrowed: the thread is joined below.
  std::thread worker([&work, done] {
    try {
      work();
    } catch (...) {
      // Nothing may unwind out of a thread.
    }
    ::SetEvent(done);
  });
  bool stopped = false;
  for (;;) {
    // Inside another pump the messages are that pump's to handle: wait only.
    const DWORD r = pumping_ ? ::WaitForSingleObject(done, INFINITE)
                             : ::MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_ALLINPUT,
                                                             MWMO_INPUTAVAILABLE);
    if (r != WAIT_OBJECT_0 + 1) break;
    ProcessMessages();
    if (terminated_ && !stopped) {
      stopped = true;
      if (stop) stop();
    }
  }
  worker.join();
  ::CloseHandle(done);
}

void TApplication::Post(std::function<void()> fn) {
  // The call is handed over with the message: WndProc owns and frees it on the
  // main thread (or this thread frees it when the post fails).
  auto* call = new std::function<void()>(std::move(fn));
  if (!handle_ || !::PostMessageW(handle_, WM_QX_POSTED_CALL, 0, reinterpret_cast<LPARAM>(call))) delete call;
}

LRESULT CALLBACK TApplication::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_QX_POSTED_CALL) {
    std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lp));
    try {
      if (call && *call) (*call)();
    } catch (...) {
      // Nothing may unwind through the system's dispatcher.
    }
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace qx
