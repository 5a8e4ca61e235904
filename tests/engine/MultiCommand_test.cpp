/*
 * Checks how one line holding several commands is cut into pieces and run in turn.
 * PlanMultiCommand strips the tokens, fills in parameters and splits the line; MultiCommandRunner
 * runs the first piece at once and schedules the rest, which is why the tests call Pump. One
 * recording object plays the runner's four ports and keeps a single log, so the order of pieces,
 * history and sounds can be compared as a whole. Outcomes must be set before the run starts, and
 * they are found by the exact prepared text, blanks included.
 */
#include "engine/MultiCommand.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "engine/FakePorts.h"
#include "store/ExeWord.h"

using namespace qx;
using qxtest::FakeToolsSystem;
using qxtest::RecordingPorts;
using Log = std::vector<std::string>;

TEST(StripWaitTokens, SumsWholeNumbersAndLeavesOtherTokens) {
  struct Case {
    const char16_t* text;
    const char16_t* rest;
    int wait;
  };
  // A number counts seconds, or milliseconds with MS, and $W$ alone is one second. So $W2$ and
  // $W1MS$ add up to 2000 + 1 = 2001. Zero, fractions, negative numbers and unclosed tokens are
  // not waits and stay in the text, as do longer words such as $WOPEN$.
  const Case cases[] = {
      {u"a$W2$b", u"ab", 2000},
      {u"$W200MS$x", u"x", 200},
      {u"$w200ms$", u"", 200},
      {u"$W$ $w$", u" ", 2000},
      {u"$W2$ $w2$", u" ", 4000},
      {u"x $W2$ $WOPEN$ $W1MS$", u"x  $WOPEN$ ", 2001},
      {u"$W0$", u"$W0$", 0},
      {u"$WOPEN$ $WINFO$", u"$WOPEN$ $WINFO$", 0},
      {u"$W1.5$ $W-1$ $W 2$", u"$W1.5$ $W-1$ $W 2$", 0},
      {u"run $W3", u"run $W3", 0},
      {u"", u"", 0},
  };
  for (const auto& c : cases) {
    // The function edits its argument and returns the sum, so each case works on a copy of its
    // own.
    String text = c.text;
    EXPECT_EQ(StripWaitTokens(text), c.wait) << ToUtf8(c.text);
    EXPECT_EQ(ToUtf8(text), ToUtf8(c.rest)) << ToUtf8(c.text);
  }
}

TEST(StripTokens, AsyncAndNoHideIgnoreCase) {
  String text = u"$async$ a || b $ASYNC$";
  // One call removes every occurrence, which is why the second call finds nothing and returns
  // false.
  EXPECT_TRUE(StripAsyncToken(text));
  EXPECT_EQ(text, u" a || b ");
  EXPECT_FALSE(StripAsyncToken(text));
  text = u"a $NoHide$";
  EXPECT_TRUE(StripNoHideToken(text));
  EXPECT_EQ(text, u"a ");
}

TEST(PlanMultiCommand, SplitsAndPreparesPieces) {
  FakeToolsSystem tools;
  tools.env[u"TEMP"] = u"C:\\t";
  struct Case {
    const char16_t* line;
    const char16_t* separator;
    const char16_t* param;
    std::vector<String> pieces;
    std::vector<int> waits;
  };
  // Blanks at the start of a piece are cut, but those before a separator stay, hence "a cats ". A
  // wait belongs to the piece it stands in. With the parameter "1 2", $p2$ picks the second word.
  // An empty separator leaves the line whole, and a trailing one still makes an empty last piece.
  const Case cases[] = {
      {u"  a $P$ ||b$W2$||   ", u"||", u"cats", {u"a cats ", u"b", u""}, {0, 2000, 0}},
      {u"x <=> %TEMP%\\y $p2$<=>z", u"<=>", u"1 2", {u"x ", u"C:\\t\\y 2", u"z"}, {0, 0, 0}},
      // The separator is matched exactly; clipboard placeholders wait for the piece's own run.
      {u"a OR b || c", u"or", u"", {u"a OR b || c"}, {0}},
      {u"open $c$ || $W1$", u"||", u"", {u"open $c$ ", u""}, {0, 1000}},
      {u"a || b", u"", u"", {u"a || b"}, {0}},
  };
  for (const auto& c : cases) {
    const MultiCommandPlan plan = PlanMultiCommand(c.line, c.separator, c.param);
    std::vector<String> lines;
    std::vector<int> waits;
    for (const auto& p : plan.pieces) {
      lines.push_back(p.line);
      waits.push_back(p.wait);
    }
    EXPECT_EQ(lines, c.pieces) << ToUtf8(c.line);
    EXPECT_EQ(waits, c.waits) << ToUtf8(c.line);
  }

  const auto flags = [](const char16_t* line) {
    const auto plan = PlanMultiCommand(line, u"||", u"");
    return std::make_pair(plan.async, plan.noHide);
  };
  EXPECT_EQ(flags(u"a || b"), std::make_pair(false, false));
  EXPECT_EQ(flags(u"$Async$a || b"), std::make_pair(true, false));
  EXPECT_EQ(flags(u"a || $nohide$ b"), std::make_pair(false, true));
  // A browser token sets the no-hide flag as well, without $NOHIDE$ being written.
  EXPECT_EQ(flags(u"$BN$ site || b"), std::make_pair(false, true));
  EXPECT_EQ(PlanMultiCommand(u"$ASYNC$ a || $NOHIDE$b", u"||", u"").pieces[1].line, u"b");
}

namespace {

// The runner is given pointers to the ports, so they must stay declared before it.
struct Runner {
  RecordingPorts ports;
  MultiCommandRunner runner{MultiCommandPorts{&ports, &ports, &ports, &ports}};

  bool Run(const char16_t* line, const char16_t* callerLine = u"kw") {
    MultiCommandCall call;
    call.line = line;
    call.callerLine = callerLine;
    call.typedLine = callerLine;
    return Start(call);
  }
  bool Start(const MultiCommandCall& call) { return runner.RunMultiCommand(call); }

  std::vector<int> AsyncPauses() const {
    std::vector<int> v;
    for (const auto& p : ports.pieces) v.push_back(p.asyncpause);
    return v;
  }
};

}  // namespace

TEST(MultiCommandRunner, SynchronousPiecesWaitTheirTurn) {
  Runner r;
  // The key is "a " because the wait token is removed before the piece runs. The 500 is the typing
  // time this piece reports back.
  r.ports.outcomes[u"a "] = PieceOutcome{true, 500, false};
  ASSERT_TRUE(r.Run(u"a$W2$ || b || c", u"kw cats"));
  // Only the first piece runs at once; the rest follow from scheduled steps.
  EXPECT_EQ(r.ports.log, (Log{"run:a "}));
  EXPECT_TRUE(r.runner.Busy());
  r.ports.Pump();
  EXPECT_FALSE(r.runner.Busy());
  // Pause after a piece: its wait + 100 ms + its after-send typing.
  EXPECT_EQ(r.ports.pauses, (std::vector<int>{2000 + 100 + 500, 100}));
  EXPECT_EQ(r.ports.log, (Log{"run:a ", "run:b ", "run:c", "history:kw cats", "after"}));
  for (const auto& p : r.ports.pieces) EXPECT_FALSE(p.forcasync);
  // Each piece also carries its own wait, next to the pause the runner makes after it.
  EXPECT_EQ(r.AsyncPauses(), (std::vector<int>{2000, 0, 0}));
}

TEST(MultiCommandRunner, AsyncPiecesDelayByEarlierAfterSendTime) {
  Runner r;
  r.ports.outcomes[u"a "] = PieceOutcome{true, 800, false};
  ASSERT_TRUE(r.Run(u"$ASYNC$ a $PS$|| b$W1$ || c"));
  r.ports.Pump();
  EXPECT_EQ(r.ports.pauses, (std::vector<int>{100, 100}));
  // Steps stay 100 ms apart and each piece carries its delay with it. The first reports 800, so
  // the second gets 800 + 1000 for its own $W1$. The third gets 800 only, because the wait of an
  // earlier piece is not passed on.
  EXPECT_EQ(r.AsyncPauses(), (std::vector<int>{0, 800 + 1000, 800}));
  for (const auto& p : r.ports.pieces) EXPECT_TRUE(p.forcasync);
}

TEST(MultiCommandRunner, PiecesCarryTheCallFlagsAndSource) {
  Runner r;
  TExeWord keyword;
  MultiCommandCall call;
  call.line = u"g $P$ || h $p2$";
  call.callerLine = u"kw cats dogs";
  call.typedLine = u"kw cats dogs";
  call.source = &keyword;
  call.forcerunas = true;
  call.iskeydown = true;
  call.forcenosound = true;
  ASSERT_TRUE(r.Start(call));
  r.ports.Pump();
  ASSERT_EQ(r.ports.pieces.size(), 2u);
  // $P$ stands for all that follows the keyword, "cats dogs", and $p2$ for the second of these
  // words.
  EXPECT_EQ(r.ports.pieces[0].line, u"g cats dogs ");
  EXPECT_EQ(r.ports.pieces[1].line, u"h dogs");
  for (const auto& p : r.ports.pieces) {
    EXPECT_EQ(p.source, &keyword);
    EXPECT_TRUE(p.forcerunas && p.iskeydown && p.forcenosound);
    EXPECT_FALSE(p.forcenohist);
  }
  EXPECT_EQ(r.ports.log.back(), "after(nosound)");
}

// Blank pieces (a trailing separator, or a piece that only waits) run as the
// others do; executing an empty line fails, which leaves the input in the fail
// colour: the line succeeds through its other pieces and sounds the failure.
TEST(MultiCommandRunner, BlankPiecesRunAndFail) {
  Runner trailing;
  trailing.ports.outcomes[u""] = PieceOutcome{false, 0, false};
  trailing.Run(u"a ||  ");
  trailing.ports.Pump();
  EXPECT_EQ(trailing.ports.log, (Log{"run:a ", "run:", "history:kw", "after", "event-sound:0"}));

  Runner waitOnly;
  // Leading blanks are cut before the wait token is removed, so " $W2$ " leaves one blank and not
  // an empty line.
  waitOnly.ports.outcomes[u" "] = PieceOutcome{false, 0, false};
  waitOnly.Run(u"a || $W2$ || b");
  waitOnly.ports.Pump();
  EXPECT_EQ(waitOnly.ports.log, (Log{"run:a ", "run: ", "run:b", "history:kw", "after", "event-sound:0"}));
  // The failed piece still makes its wait: 2000 + 100.
  EXPECT_EQ(waitOnly.ports.pauses, (std::vector<int>{100, 2100}));
}

TEST(MultiCommandRunner, OutcomeOfTheWholeLine) {
  struct Case {
    const char* name;
    const char16_t* line;
    std::vector<String> failing;
    bool childNoHide;
    bool forcenosound;
    Log tail;  // what follows the pieces
  };
  // The line succeeds as soon as one piece does, and only then is history written. A no-hide
  // token, a browser token or a piece that reports it must stay all keep the history but skip the
  // "after" step.
  const Case cases[] = {
      {"all fail", u"a || b", {u"a ", u"b"}, false, false, {"fail-colour", "event-sound:0"}},
      {"all fail, silent", u"a || b", {u"a ", u"b"}, false, true, {"fail-colour"}},
      // A failed piece leaves the input in the fail colour, so its sound follows the success.
      {"one fails", u"a || b", {u"a "}, false, false, {"history:kw", "after", "event-sound:0"}},
      {"no-hide token", u"a || $NOHIDE$b", {}, false, false, {"history:kw"}},
      {"browser token", u"$B$ x || b", {}, false, false, {"history:kw"}},
      {"child stays", u"a || b", {}, true, false, {"history:kw"}},
  };
  for (const auto& c : cases) {
    Runner r;
    for (const auto& f : c.failing) r.ports.outcomes[f] = PieceOutcome{false, 0, false};
    if (c.childNoHide) r.ports.outcomes[u"b"] = PieceOutcome{true, 0, true};
    MultiCommandCall call;
    call.line = c.line;
    call.callerLine = call.typedLine = u"kw";
    call.forcenosound = c.forcenosound;
    r.Start(call);
    r.ports.Pump();
    // Each piece wrote one "run:" entry, so skipping as many entries as there are pieces leaves
    // what came after them.
    Log tail(r.ports.log.begin() + static_cast<long>(r.ports.pieces.size()), r.ports.log.end());
    for (auto& entry : tail)
      if (entry == "after(nosound)") entry = "after";
    EXPECT_EQ(tail, c.tail) << c.name;
  }
}

TEST(MultiCommandRunner, HistoryFollowsTheSourceKeyword) {
  struct Case {
    bool hasSource;
    bool addsHistory;
    bool forcenohist;
    const char* expected;
  };
  // With a source keyword its own history choice decides, and without one the line is added.
  // forcenohist overrides both.
  const Case cases[] = {
      {true, false, false, "history:kw (noadd)"},
      {true, true, false, "history:kw"},
      {false, false, false, "history:kw"},
      {true, true, true, "history:kw (noadd)"},
  };
  for (const auto& c : cases) {
    Runner r;
    TExeWord keyword;
    MultiCommandCall call;
    call.line = u"a || b";
    call.callerLine = call.typedLine = u"kw";
    call.source = c.hasSource ? &keyword : nullptr;
    call.sourceAddsHistory = c.addsHistory;
    call.forcenohist = c.forcenohist;
    r.Start(call);
    r.ports.Pump();
    // Two pieces fill entries 0 and 1, so the history entry is the third.
    EXPECT_EQ(r.ports.log[2], c.expected) << c.hasSource << c.addsHistory << c.forcenohist;
    for (const auto& p : r.ports.pieces) EXPECT_EQ(p.forcenohist, c.forcenohist);
  }
}

// While a run waits between pieces the message loop goes on; a second run or
// a top-level execution must not start in the middle of it.
TEST(MultiCommandRunner, NoNestedRunWhileWaiting) {
  Runner r;
  r.Run(u"a || b");
  // The second run is refused, not queued, so a caller that wants it later has to use RunWhenIdle.
  EXPECT_FALSE(r.Run(u"x || y"));
  r.runner.RunWhenIdle([&] { r.ports.log.push_back("hotkey"); });
  r.runner.RunWhenIdle([&] {
    r.ports.log.push_back("second line");
    r.Run(u"x || y");
  });
  r.runner.RunWhenIdle([&] { r.ports.log.push_back("third"); });
  EXPECT_EQ(r.ports.log, (Log{"run:a "}));
  r.ports.Pump();
  // Jobs keep their order even when one of them starts a run: "third" waits until x and y are
  // done.
  EXPECT_EQ(r.ports.log, (Log{"run:a ", "run:b", "history:kw", "after", "hotkey", "second line", "run:x ",
                              "run:y", "history:kw", "after", "third"}));

  // With nothing running, the job is carried out inside the call itself.
  bool ranAtOnce = false;
  r.runner.RunWhenIdle([&] { ranAtOnce = true; });
  EXPECT_TRUE(ranAtOnce);
}

TEST(MultiCommandRunner, CancelDropsPendingStepsAndJobs) {
  Runner r;
  r.Run(u"a || b || c");
  bool jobRan = false;
  r.runner.RunWhenIdle([&] { jobRan = true; });
  r.runner.Cancel();
  // Pumping after the cancel shows that a step already scheduled no longer runs a piece.
  r.ports.Pump();
  EXPECT_EQ(r.ports.log, (Log{"run:a "}));
  EXPECT_FALSE(jobRan);
  EXPECT_FALSE(r.runner.Busy());

  // Cancelled from inside a piece (the program closing): nothing follows it.
  Runner inside;
  inside.ports.duringPiece = [&] { inside.runner.Cancel(); };
  inside.Run(u"a || b");
  inside.ports.Pump();
  EXPECT_EQ(inside.ports.log, (Log{"run:a "}));
  // A cancel ends the current run only; the runner accepts a new line afterwards.
  EXPECT_TRUE(inside.Run(u"x || y"));
}

// A job that throws must not hold back the jobs queued behind it.
TEST(MultiCommandRunner, AThrowingQueuedJobDoesNotStrandTheRest) {
  Runner r;
  r.Run(u"a || b");
  r.runner.RunWhenIdle([] { throw std::runtime_error("job failed"); });
  r.runner.RunWhenIdle([&] { r.ports.log.push_back("next"); });
  // The exception must not escape into the message loop that drives the steps.
  EXPECT_NO_THROW(r.ports.Pump());
  EXPECT_EQ(r.ports.log.back(), "next");
  bool ranAtOnce = false;
  // Running at once proves that the runner is idle again and not stuck behind the failed job.
  r.runner.RunWhenIdle([&] { ranAtOnce = true; });
  EXPECT_TRUE(ranAtOnce);
}

// The pause is the wait plus 100 plus the typing time: 2000 + 100 + 870 = 2970. A negative typing
// time counts as zero, and an asynchronous piece gets the fixed 100. A sum too large for an int
// stops at INT_MAX, since signed overflow is undefined in C++.
TEST(MultiCommandRunner, PauseAfterPiece) {
  EXPECT_EQ(PauseAfterPiece(false, 0, 0), 100);
  EXPECT_EQ(PauseAfterPiece(false, 2000, 870), 2970);
  EXPECT_EQ(PauseAfterPiece(false, 2000, -5), 2100);
  EXPECT_EQ(PauseAfterPiece(true, 2000, 870), 100);
  EXPECT_EQ(PauseAfterPiece(false, INT_MAX, 1000), INT_MAX);
}
