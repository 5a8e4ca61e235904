// Runs the engine's scheduled steps from one-shot timers of a window, so that
// pauses between the pieces of a multi-command line keep the message loop going.
#pragma once

#include <windows.h>

#include <functional>

#include "engine/EnginePorts.h"
#include "ui/Form.h"

namespace qx {

// Steps run later on a window's timers. The ids from firstId on (count of them)
// must be reserved for this scheduler on that window. With one id a new step
// replaces a step not yet run; with more, up to count steps are pending at once
// (the ids are taken in turn).
class TTimerScheduler final : public SchedulerPort {
 public:
  TTimerScheduler(TForm& host, UINT_PTR firstId, UINT_PTR count = 1)
      : host_(host), firstId_(firstId), count_(count > 0 ? count : 1) {}
  ~TTimerScheduler() override;
  TTimerScheduler(const TTimerScheduler&) = delete;
  TTimerScheduler& operator=(const TTimerScheduler&) = delete;

  void RunAfter(int milliseconds, std::function<void()> step) override;

 private:
  TForm& host_;
  UINT_PTR firstId_;
  UINT_PTR count_;
  UINT_PTR next_ = 0;
};

}  // namespace qx
