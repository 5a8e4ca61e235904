// Lines that hold several commands joined by the separator: the wait, async
// and no-hide tokens, the plan of pieces, and the runner that executes the
// pieces one after another with their pauses scheduled on the main thread.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "engine/EnginePorts.h"
#include "support/Text.h"

namespace qx {

// Each true when the text holds the token (ignoring case); every occurrence is then removed.
bool StripAsyncToken(String& text);
bool StripNoHideToken(String& text);
// Removes the wait tokens and returns the wait they ask for in milliseconds:
// "$W$" one second, "$W2$" two seconds, "$W200MS$" 200 ms.
int StripWaitTokens(String& text);

struct PlannedPiece {
  String line;   // ready to execute; blank pieces are not executed
  int wait = 0;  // milliseconds its wait tokens ask for
};

struct MultiCommandPlan {
  bool async = false;   // "$ASYNC$": every piece starts on its own launch thread
  bool noHide = false;  // "$NOHIDE$" or a browser token: the launcher stays
  std::vector<PlannedPiece> pieces;
};

// Splits the line at the separator (case-sensitive, any length) and prepares
// every piece: leading blanks removed, path variables expanded, the parameter
// text put in without live tokens, wait tokens taken out.
MultiCommandPlan PlanMultiCommand(StringView line, StringView separator, StringView paramText);

// Milliseconds to pause after a piece before the next one starts.
int PauseAfterPiece(bool async, int wait, int afterSendWait);

// The calling execution's values a multi-command run works with.
struct MultiCommandCall {
  String line;        // the text to split: the typed line or the source keyword's command
  String callerLine;  // the executed line; its text after the first word feeds every piece
  String typedLine;   // recorded once in the history
  String separator = u"||";
  const TExeWord* source = nullptr;  // the keyword whose command this is, or none
  bool sourceAddsHistory = true;     // that keyword's "addtohistory"
  bool forcerunas = false;
  bool iskeydown = false;
  bool forcenohist = false;
  bool forcenosound = false;
};

struct MultiCommandPorts {
  ExecutePort* execute = nullptr;
  LauncherPort* launcher = nullptr;
  SoundPort* sound = nullptr;
  SchedulerPort* scheduler = nullptr;  // none: the pieces run back to back
};

// Runs multi-command lines without blocking the main thread: the first piece
// runs at once, each later one from a scheduled step after its pause. One run
// at a time; work that must not interleave with a run waits for its end.
class MultiCommandRunner {
 public:
  explicit MultiCommandRunner(const MultiCommandPorts& ports);
  MultiCommandRunner(const MultiCommandRunner&) = delete;
  MultiCommandRunner& operator=(const MultiCommandRunner&) = delete;

  // Starts the run; false (and nothing done) while another run is in progress.
  bool RunMultiCommand(const MultiCommandCall& call);
  bool Busy() const { return busy_; }
  // The run in progress (or the last one). A piece whose outcome was pending
  // reports it with the run it belongs to; the run then goes on.
  unsigned Generation() const { return generation_; }
  void PieceFinished(unsigned run, const PieceOutcome& outcome);
  // Runs the job now when no run is in progress, else after the run ends (in
  // the order given). Top-level executions (Enter, hotkeys, second-instance and
  // start-up requests) go through here so that none starts in the middle of a run.
  void RunWhenIdle(std::function<void()> job);
  // Abandons the run and the waiting jobs (shutdown): pending steps do nothing.
  void Cancel();

 private:
  void RunPiece();
  void AfterPiece(const PieceOutcome& outcome, int wait, bool last);
  void Finish();
  void Abandon();  // the run ends early because a piece threw
  void DrainIdleJobs();

  MultiCommandPorts ports_;
  bool busy_ = false;
  unsigned generation_ = 0;
  MultiCommandCall call_;
  MultiCommandPlan plan_;
  size_t next_ = 0;
  int accumulated_ = 0;  // async mode: after-send time of the earlier pieces
  bool anySucceeded_ = false;
  bool noHide_ = false;
  bool waiting_ = false;  // for a pending piece's outcome
  int waitingWait_ = 0;   // that piece's wait tokens
  std::deque<std::function<void()>> idleJobs_;
};

}  // namespace qx
