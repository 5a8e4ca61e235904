#include "ui/DetachedThread.h"

#include <windows.h>

#include <atomic>
#include <thread>

namespace qx {

namespace {

// Raised on the starting thread before the thread exists, lowered by the
// thread as the last thing it does. A plain atomic: it outlives every thread.
std::atomic<int> g_running{0};

}  // namespace

bool StartDetachedThread(std::function<void()> body) {
  ++g_running;
  try {
    std::thread([body = std::move(body)]() mutable {
      try {
        body();
      } catch (...) {
        // Nothing may unwind out of a thread; the body reports its own failures.
      }
      body = nullptr;  // what it holds goes while the thread still counts
      --g_running;
    }).detach();
    return true;
  } catch (...) {
    --g_running;
    return false;
  }
}

bool WaitForDetachedThreads(unsigned limitMs) {
  const ULONGLONG end = ::GetTickCount64() + limitMs;
  while (g_running.load() > 0 && ::GetTickCount64() < end) ::Sleep(10);
  return g_running.load() == 0;
}

}  // namespace qx
