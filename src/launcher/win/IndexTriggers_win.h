// The index rebuilds that follow what the user does: on activation, after a
// long idle time, when a design is applied without an index, and the progress
// line that follows a requested rebuild.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "launcher/MainFormLifecycle.h"
#include "support/Messages.h"
#include "ui/Form.h"

namespace qx {

struct InputLineUiPort;
class TWorkers;

class TIndexTriggers {
 public:
  // timers: the window whose timers drive the watches.
  TIndexTriggers(TForm& timers, const TLauncherFlags& flags) : timers_(timers), flags_(flags) {}
  // The workers that rebuild the index and the input line that shows the
  // count; until they are joined no rebuild starts.
  void Join(TWorkers* workers, InputLineUiPort* input) {
    workers_ = workers;
    input_ = input;
  }

  // The idle watch runs while the settings index when idle ("autoindex" 4
  // or 5) and stops otherwise; the design step switches it.
  void SwitchIdleTimer();
  bool IdleTimerRunning() const { return timers_.TimerRunning(kIdleTimer); }
  // The application gained the activation.
  void Activated();
  // A design has been applied (called by the design step).
  void DesignApplied();
  // Shows the index count in the input line once the running rebuild is done.
  void EnableProgressTimer();

 private:
  void IdleTick();
  void ProgressTick();
  bool ScanItemsPresent() const;
  void StartRefresh(bool force);

  TForm& timers_;
  const TLauncherFlags& flags_;
  TWorkers* workers_ = nullptr;
  InputLineUiPort* input_ = nullptr;
  std::optional<int64_t> lastIdleStart_;
  bool idleTimerOn_ = false;
};

}  // namespace qx
