#include "engine/win/TimerScheduler.h"

#include <gtest/gtest.h>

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
