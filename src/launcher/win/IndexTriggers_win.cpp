/*
 * Starts index refreshes after launcher events and idle time, and follows a running rebuild with a
 * progress timer. The decisions are made by free functions; the methods here gather their inputs,
 * act on the answer and keep the timers. Until Join has supplied the workers, StartRefresh does
 * nothing.
 */
#include "launcher/win/IndexTriggers_win.h"

#include "launcher/ShowHideRules.h"
#include "support/Messages.h"
#include "engine/Execute.h"
#include "store/Workers.h"
#include "store/GlobalLists.h"
#include "store/Index.h"
#include "store/Setup.h"
#include "support/win/tools_win.h"

namespace qx {

bool TIndexTriggers::ScanItemsPresent() const { return ScanItemList != nullptr; }

void TIndexTriggers::StartRefresh(bool force) {
  if (workers_) workers_->StartIndexRefresh(force);
}

void TIndexTriggers::SwitchIdleTimer() {
  const bool wanted = Settings.autoindex == 4 || Settings.autoindex == 5;
  if (wanted == idleTimerOn_) return;  // a running watch keeps its rhythm
  if (wanted)
    timers_.StartTimer(kIdleTimer, kIdleTimerMs, [this] { IdleTick(); });
  else
    timers_.StopTimer(kIdleTimer);
  idleTimerOn_ = wanted;
}

void TIndexTriggers::IdleTick() {
  const auto now = static_cast<int64_t>(::GetTickCount64());
  const TIdleTimerStep step = IdleTimerStep(flags_.MainWindowClosing, Settings.autoindex, Settings.indexidle,
                                            GetIdleTime(), now, lastIdleStart_);
  if (step.switchOff) {
    timers_.StopTimer(kIdleTimer);
    // The flag must follow the timer: left at true, SwitchIdleTimer would take the stopped watch
    // for a running one and not start it again.
    idleTimerOn_ = false;
  }
  if (!step.startRefresh) return;
  StartRefresh(false);
  // Goes into the next tick's decision; it is empty until the first idle refresh.
  lastIdleStart_ = now;
}

void TIndexTriggers::Activated() {
  if (flags_.MainWindowClosing) return;
  if (IndexOnActivation(Settings, ScanItemsPresent())) StartRefresh(false);
}

void TIndexTriggers::DesignApplied() {
  if (flags_.MainWindowClosing) return;
  if (IndexOnDesignApplied(Settings, IndexList != nullptr)) StartRefresh(false);
}

void TIndexTriggers::EnableProgressTimer() {
  timers_.StartTimer(kProgressTimer, kCommandTimerMs, [this] { ProgressTick(); });
}

void TIndexTriggers::ProgressTick() {
  const bool running = workers_ && workers_->Running(TWorkerKind::IndexCacher);
  // Without an index the count stays empty, which differs from an index with 0 entries.
  std::optional<int> count;
  if (IndexList) count = static_cast<int>(IndexList->Count());
  const TCommandTimerStep step =
      CommandTimerStep(flags_.MainWindowClosing, running, input_ ? input_->InputText() : String(), count);
  // Written before the timer is stopped, so the last tick can still leave its text in the line.
  if (step.input && input_) input_->SetNewWord(*step.input, true);
  if (step.switchOff) timers_.StopTimer(kProgressTimer);
}

}  // namespace qx
