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

}  // namespace qx
