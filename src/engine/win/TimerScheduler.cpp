#include "engine/win/TimerScheduler.h"

#include <utility>

namespace qx {

TTimerScheduler::~TTimerScheduler() {
  for (UINT_PTR i = 0; i < count_; ++i) host_.StopTimer(firstId_ + i);
}

void TTimerScheduler::RunAfter(int milliseconds, std::function<void()> step) {
  const UINT_PTR id = firstId_ + next_;
  next_ = (next_ + 1) % count_;
  const UINT ms = milliseconds > 0 ? static_cast<UINT>(milliseconds) : USER_TIMER_MINIMUM;
  host_.StartTimer(id, ms, [this, id, step = std::move(step)] {
    // Stop first: the step may schedule the next one on the same timer.
    host_.StopTimer(id);
    step();
  });
}

}  // namespace qx
