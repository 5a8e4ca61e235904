// Runs the engine's scheduled steps from a one-shot timer of a window, so that
// pauses between the pieces of a multi-command line keep the message loop going.
#pragma once

#include <windows.h>

#include <functional>

#include "engine/EnginePorts.h"
#include "ui/Form.h"

namespace qx {

class TTimerScheduler final : public SchedulerPort {
 public:
  // The timer id must be reserved for this scheduler on that window.
  TTimerScheduler(TForm& host, UINT_PTR timerId) : host_(host), timerId_(timerId) {}
  ~TTimerScheduler() override;
  TTimerScheduler(const TTimerScheduler&) = delete;
  TTimerScheduler& operator=(const TTimerScheduler&) = delete;

  // One step is pending at a time: a new one replaces a step not yet run.
  void RunAfter(int milliseconds, std::function<void()> step) override;

 private:
  TForm& host_;
  UINT_PTR timerId_;
};

// Later steps on a window's timers, any number pending at once; the ids from
// firstId on (count of them) must be reserved for it on that window.
class TDelayedSteps final : public SchedulerPort {
 public:
  TDelayedSteps(TForm& host, UINT_PTR firstId, UINT_PTR count) : host_(host), firstId_(firstId), count_(count) {}
  TDelayedSteps(const TDelayedSteps&) = delete;
  TDelayedSteps& operator=(const TDelayedSteps&) = delete;

  void RunAfter(int milliseconds, std::function<void()> step) override;

 private:
  TForm& host_;
  UINT_PTR firstId_;
  UINT_PTR count_;
  UINT_PTR next_ = 0;
};

}  // namespace qx
