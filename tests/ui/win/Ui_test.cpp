// Our window layer under Wine: class names other programs look for, timers,
// calls posted from other threads, the guarded message pump, DPI arithmetic.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/WinControls.h"
#include "common/WinTest.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/Form.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

// A form that records what reaches its virtual hooks: `created` counts OnCreate calls, `custom`
// counts WM_APP + 7 messages. Every other message goes on to TForm.
class ProbeForm : public TForm {
 public:
  int created = 0;
  int custom = 0;
  bool Create() {
    return CreateHandle(L"TQxProbeForm", u"Probe \u00e4", WS_POPUP, 0, Application().Handle(), 0, 0, 50, 50);
  }

 protected:
  void OnCreate() override { ++created; }
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_APP + 7) {
      // Counting comes before the throw, so a message whose handler fails is still counted; with
      // wParam other than 1 the reply is 42.
      ++custom;
      if (wp == 1) throw std::runtime_error("handler failure");
      return 42;
    }
    return TForm::OnMessage(msg, wp, lp);
  }
};

// Pumps messages until done() or the time runs out.
bool PumpUntil(const std::function<bool()>& done, int ms = 3000) {
  const DWORD end = ::GetTickCount() + qxtest::Patient(static_cast<DWORD>(ms));
  while (!done() && ::GetTickCount() < end) {
    Application().ProcessMessages();
    ::Sleep(5);
  }
  // Asks once more after the loop, so a condition met during the last pump still counts even if
  // the time has run out.
  return done();
}

class Ui : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Application().SetTitle(u"Quorelix");
    ASSERT_TRUE(Application().Initialize(::GetModuleHandleW(nullptr)));
  }
};

}  // namespace

TEST_F(Ui, ApplicationWindowCarriesTheTitle) {
  wchar_t title[32] = {};
  ::GetWindowTextW(Application().Handle(), title, 32);
  EXPECT_STREQ(title, L"Quorelix");
}

TEST_F(Ui, FormIsFoundByItsClassAndDispatchesToItsObject) {
  ProbeForm form;
  ASSERT_TRUE(form.Create());
  EXPECT_EQ(form.created, 1);
  EXPECT_EQ(::FindWindowW(L"TQxProbeForm", L"Probe \u00e4"), form.Handle());
  // For a WS_POPUP window the parent handle given at creation becomes its owner, which is why
  // GW_OWNER is queried here.
  EXPECT_EQ(::GetWindow(form.Handle(), GW_OWNER), Application().Handle());
  EXPECT_EQ(qxtest::WindowText(form.Handle()), u"Probe \u00e4");
  EXPECT_EQ(::SendMessageW(form.Handle(), WM_APP + 7, 0, 0), 42);
  // A handler that throws does not take the process down.
  ::SendMessageW(form.Handle(), WM_APP + 7, 1, 0);
  EXPECT_EQ(form.custom, 2);
  form.DestroyHandle();
  EXPECT_FALSE(form.HandleAllocated());
  // With a null title any window of the class would match, so a null result means none is left.
  EXPECT_EQ(::FindWindowW(L"TQxProbeForm", nullptr), nullptr);
}

TEST_F(Ui, TimersFireUntilStopped) {
  ProbeForm form;
  ASSERT_TRUE(form.Create());
  int ticks = 0;
  form.StartTimer(5, 10, [&] {
    if (++ticks == 3) form.StopTimer(5);
  });
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  // The callback stops its own timer on the third tick; pumping on for ten more periods would push
  // `ticks` past 3 if it still fired.
  qxtest::PumpFor(100);
  EXPECT_EQ(ticks, 3);
}

TEST_F(Ui, CallsPostedFromAnotherThreadRunOnTheMainThread) {
  const DWORD mainThread = ::GetCurrentThreadId();
  std::atomic<DWORD> ranOn{0};
  std::thread worker([&] { Application().Post([&] { ranOn = ::GetCurrentThreadId(); }); });
  // The join only ensures that Post has returned. The call itself waits for the pump below, and 0
  // can mean "not run yet" because no thread has that id.
  worker.join();
  EXPECT_TRUE(PumpUntil([&] { return ranOn != 0; }));
  EXPECT_EQ(ranOn.load(), mainThread);
}

TEST_F(Ui, NestedPumpReturnsAtOnce) {
  int depth = 0, maxDepth = 0, runs = 0;
  for (int i = 0; i < 3; ++i) {
    Application().Post([&] {
      ++runs;
      // All three calls are queued before pumping starts, so if the inner ProcessMessages ran
      // another one, `depth` would reach 2 and `maxDepth` would keep it.
      maxDepth = std::max(maxDepth, ++depth);
      Application().ProcessMessages();  // must not run the other posted calls inside this one
      --depth;
    });
  }
  EXPECT_TRUE(PumpUntil([&] { return runs == 3; }));
  EXPECT_EQ(maxDepth, 1);
}

TEST_F(Ui, TopmostIntoAndOutOfTheBand) {
  HWND w = ::CreateWindowExW(0, L"STATIC", L"topmost", WS_POPUP, 10, 10, 50, 50, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(w, nullptr);
  SetTopmost(w, true);
  EXPECT_TRUE(::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  SetTopmost(w, false);
  EXPECT_FALSE(::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  ::DestroyWindow(w);
}

TEST_F(Ui, DpiArithmetic) {
  // The portable rounding is the system's own, halves, signs and failures included.
  struct Case { int v, num, den; };
  // Halves round away from zero: 3*1/2 gives 2 and -3*1/2 gives -2. A zero divisor and the
  // overflowing INT32_MAX*2 both give -1.
  for (const Case c : {Case{62, 144, 96}, Case{93, 96, 144}, Case{3, 1, 2}, Case{-3, 1, 2}, Case{477, 144, 96},
                       Case{-3, 120, 96}, Case{7, -1, 2}, Case{5, 1, 0}, Case{INT32_MAX, 2, 1}, Case{-5, 3, -4}})
    EXPECT_EQ(MulDivNearest(c.v, c.num, c.den), ::MulDiv(c.v, c.num, c.den)) << c.v << "*" << c.num << "/" << c.den;
  EXPECT_TRUE(IsScaledBuild());
  const int ppi = ScreenPixelsPerInch();
  EXPECT_EQ(ScaleDpi(96), ppi);
  // At 144 pixels per inch, for example, 100 scales to 150 and back to 100.
  EXPECT_EQ(UnscaleDpi(ScaleDpi(100)), 100);
}
