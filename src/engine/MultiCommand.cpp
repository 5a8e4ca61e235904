#include "engine/MultiCommand.h"

#include <climits>
#include <utility>

#include "engine/Substitute.h"
#include "support/tools.h"

namespace qx {

namespace {

constexpr int kPiecePause = 100;  // lets a started program settle before the next piece

bool StripToken(String& text, StringView token) {
  if (PosText(token, text) == npos) return false;
  text = ReplaceAllText(text, token, u"");
  return true;
}

std::optional<long long> WholeNumberAboveZero(StringView s) {
  if (s.empty()) return std::nullopt;
  for (char16_t c : s)
    if (c < u'0' || c > u'9') return std::nullopt;
  const auto v = TryStrToInt(s);
  if (!v || *v <= 0) return std::nullopt;
  return *v;
}

}  // namespace

bool StripAsyncToken(String& text) { return StripToken(text, u"$ASYNC$"); }

bool StripNoHideToken(String& text) { return StripToken(text, u"$NOHIDE$"); }

int StripWaitTokens(String& text) {
  long long total = 0;
  text = ReplaceAll(text, u"$w$", u"$W$");
  for (size_t p = text.find(u"$W$"); p != npos; p = text.find(u"$W$", p + 3)) total += 1000;
  text = ReplaceAll(text, u"$W$", u"");

  if (PosText(u"$W", text) != npos) {
    // Window tokens such as "$WOPEN$" share the prefix; only a whole number
    // (seconds, or milliseconds with "MS") makes a wait.
    const String upper = UpperCase(text);
    StringList waits;
    for (size_t p = upper.find(u"$W"); p != npos;) {
      const size_t close = upper.find(u'$', p + 2);
      if (close == npos) break;
      String arg = upper.substr(p + 2, close - p - 2);
      const bool ms = EndsWith(arg, u"MS");
      if (ms) arg = ReplaceAll(arg, u"MS", u"");
      if (const auto n = WholeNumberAboveZero(arg)) {
        total += ms ? *n : *n * 1000;
        waits.push_back(upper.substr(p, close - p + 1));
      }
      p = upper.find(u"$W", close + 1);
    }
    for (const String& token : waits) text = ReplaceAllText(text, token, u"");
  }
  return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

MultiCommandPlan PlanMultiCommand(StringView line, StringView separator, StringView paramText) {
  MultiCommandPlan plan;
  String copy(line);
  plan.async = StripAsyncToken(copy);
  plan.noHide = StripNoHideToken(copy) || HasBrowserToken(copy);
  const StringList parts = separator.empty() ? StringList{copy} : Split(copy, separator);
  // Clipboard and grab placeholders written in the pieces stay unevaluated
  // here: each piece acts on its own tokens when it runs.
  const SubstitutePorts noLiveTokens;
  for (const String& part : parts) {
    PlannedPiece piece;
    piece.line = SubstituteParameters(ExpandPathVariables(TrimLeft(part), false), paramText, false,
                                      noLiveTokens);
    piece.wait = StripWaitTokens(piece.line);
    plan.pieces.push_back(std::move(piece));
  }
  return plan;
}

int PauseAfterPiece(bool async, int wait, int afterSendWait) {
  if (async) return kPiecePause;
  long long pause = static_cast<long long>(wait) + kPiecePause;
  if (afterSendWait > 0) pause += afterSendWait;
  return pause > INT_MAX ? INT_MAX : static_cast<int>(pause);
}

// --- Runner ------------------------------------------------------------------

MultiCommandRunner::MultiCommandRunner(const MultiCommandPorts& ports) : ports_(ports) {}

bool MultiCommandRunner::RunMultiCommand(const MultiCommandCall& call) {
  if (busy_) return false;
  busy_ = true;
  waiting_ = false;
  ++generation_;
  call_ = call;
  plan_ = PlanMultiCommand(call.line, call.separator, Trim(AfterFirstWord(call.callerLine)));
  next_ = 0;
  accumulated_ = 0;
  anySucceeded_ = false;
  noHide_ = plan_.noHide;
  RunPiece();
  return true;
}

void MultiCommandRunner::RunPiece() {
  const unsigned generation = generation_;
  const PlannedPiece piece = plan_.pieces[next_++];
  const bool last = next_ >= plan_.pieces.size();

  PieceOutcome outcome;
  // A blank piece (a trailing separator, or only a wait) runs as any other:
  // it fails, leaving the input in the fail colour, while the line still
  // counts as succeeded when another piece did.
  if (ports_.execute) {
    PieceRequest request;
    request.line = piece.line;
    request.source = call_.source;
    request.forcerunas = call_.forcerunas;
    request.iskeydown = call_.iskeydown;
    request.forcenohist = call_.forcenohist;
    request.forcenosound = call_.forcenosound;
    request.forcasync = plan_.async;
    request.asyncpause = accumulated_ + piece.wait;
    try {
      outcome = ports_.execute->ExecutePiece(request);
    } catch (...) {
      // A piece reports its own errors and fails; one that escapes it ends
      // the run. The runner must not stay busy, or every later line would
      // wait for it for ever.
      if (generation == generation_) Abandon();
      return;
    }
    if (generation != generation_) return;  // cancelled while the piece ran
    if (outcome.pending) {
      waiting_ = true;
      waitingWait_ = piece.wait;
      return;
    }
  }
  AfterPiece(outcome, piece.wait, last);
}

void MultiCommandRunner::PieceFinished(unsigned run, const PieceOutcome& outcome) {
  if (!busy_ || !waiting_ || run != generation_) return;
  waiting_ = false;
  AfterPiece(outcome, waitingWait_, next_ >= plan_.pieces.size());
}

void MultiCommandRunner::AfterPiece(const PieceOutcome& outcome, int wait, bool last) {
  const unsigned generation = generation_;
  anySucceeded_ = anySucceeded_ || outcome.succeeded;
  noHide_ = noHide_ || outcome.childNoHide;

  if (last) {
    Finish();
    return;
  }
  if (plan_.async && outcome.afterSendWait > 0) accumulated_ += outcome.afterSendWait;
  const int pause = PauseAfterPiece(plan_.async, wait, outcome.afterSendWait);
  if (!ports_.scheduler) {
    RunPiece();
    return;
  }
  ports_.scheduler->RunAfter(pause, [this, generation] {
    if (generation == generation_ && busy_) RunPiece();
  });
}

void MultiCommandRunner::Finish() {
  bool nohist = call_.forcenohist;
  if (call_.source && !nohist) nohist = !call_.sourceAddsHistory;
  try {
    if (ports_.launcher) {
      if (anySucceeded_) {
        ports_.launcher->AddToHistory(call_.typedLine, nohist);
        if (!noHide_) ports_.launcher->Aftercommand(call_.forcenosound);
      } else {
        ports_.launcher->ShowFailure();
      }
      if (ports_.launcher->InputInFailColour() && !call_.forcenosound && ports_.sound)
        ports_.sound->PlayEventSound(EventSound::Failure);
    }
  } catch (...) {
    // The run is over either way; what follows it must still start.
  }
  busy_ = false;
  DrainIdleJobs();
}

void MultiCommandRunner::Abandon() {
  ++generation_;  // steps still scheduled for this run do nothing
  busy_ = false;
  try {
    if (ports_.launcher) ports_.launcher->ShowFailure();
  } catch (...) {
  }
  DrainIdleJobs();
}

void MultiCommandRunner::RunWhenIdle(std::function<void()> job) {
  if (busy_ || !idleJobs_.empty()) {
    idleJobs_.push_back(std::move(job));
    return;
  }
  job();
}

void MultiCommandRunner::DrainIdleJobs() {
  while (!busy_ && !idleJobs_.empty()) {
    auto job = std::move(idleJobs_.front());
    idleJobs_.pop_front();
    // One job failing must not strand the ones behind it: a queue left
    // non-empty while idle would hold back every later job.
    try {
      job();
    } catch (...) {
    }
  }
}

void MultiCommandRunner::Cancel() {
  ++generation_;
  busy_ = false;
  idleJobs_.clear();
}

}  // namespace qx
