#include "engine/win/TimerScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/WinTest.h"
#include "engine/FakePorts.h"
#include "engine/MultiCommand.h"

using namespace qx;
using Log = std::vector<std::string>;

// The pause between two pieces comes from a window timer: messages that arrive
// meanwhile are handled before the next piece runs.
TEST(TimerScheduler, PiecesRunFromTheMessageLoop) {
  TForm host;
  // A message-only window: timers need no display.
  ASSERT_TRUE(host.CreateHandle(L"QxSchedulerTestHost", u"", 0, 0, HWND_MESSAGE, 0, 0, 0, 0));
  qxtest::RecordingPorts ports;
  TTimerScheduler scheduler(host, 77);
  MultiCommandRunner runner(MultiCommandPorts{&ports, &ports, &ports, &scheduler});

  MultiCommandCall call;
  call.line = u"a $W1MS$|| b || c";
  call.callerLine = call.typedLine = u"kw";
  ASSERT_TRUE(runner.RunMultiCommand(call));
  ASSERT_TRUE(::PostThreadMessageW(::GetCurrentThreadId(), WM_APP, 0, 0));

  qxtest::WaitFor(
      [&] {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
          if (msg.message == WM_APP) ports.log.push_back("message");
          ::DispatchMessageW(&msg);
        }
        return !runner.Busy();
      },
      10000);
  EXPECT_FALSE(runner.Busy());
  EXPECT_EQ(ports.log, (Log{"run:a ", "message", "run:b ", "run:c", "history:kw", "after"}));
}

// With one timer id a new step replaces the pending one; with several ids the
// steps pending at once all run, each once.
TEST(TimerScheduler, OneIdReplacesThePendingStepSeveralIdsKeepThemAll) {
  struct Case {
    UINT_PTR ids;
    Log expected;
  };
  for (const Case& c : {Case{1, {"second"}}, Case{3, {"first", "second"}}}) {
    TForm host;
    ASSERT_TRUE(host.CreateHandle(L"QxSchedulerTestHost", u"", 0, 0, HWND_MESSAGE, 0, 0, 0, 0));
    Log ran;
    TTimerScheduler scheduler(host, 90, c.ids);
    scheduler.RunAfter(5, [&] { ran.push_back("first"); });
    scheduler.RunAfter(10, [&] { ran.push_back("second"); });
    qxtest::WaitFor(
        [&] {
          MSG msg;
          while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
          return ran.size() >= c.expected.size() && std::find(ran.begin(), ran.end(), "second") != ran.end();
        },
        10000);
    // A replaced step's timer is gone: it never runs.
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, c.expected) << c.ids << " ids";
  }
}
