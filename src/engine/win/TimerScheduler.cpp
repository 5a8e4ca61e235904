#include "engine/win/TimerScheduler.h"

#include <utility>

namespace qx {

TTimerScheduler::~TTimerScheduler() { host_.StopTimer(timerId_); }

void TTimerScheduler::RunAfter(int milliseconds, std::function<void()> step) {
  const UINT ms = milliseconds > 0 ? static_cast<UINT>(milliseconds) : USER_TIMER_MINIMUM;
  host_.StartTimer(timerId_, ms, [this, step = std::move(step)] {
    // Stop first: the step may schedule the next one on the same timer.
    host_.StopTimer(timerId_);
    step();
  });
}

}  // namespace qx
