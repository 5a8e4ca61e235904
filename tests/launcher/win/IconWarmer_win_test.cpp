#include "launcher/win/IconWarmer_win.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

#include "common/WinTest.h"

#include "support/MyShellCtrlsCore.h"
#include "ui/WinText.h"

namespace qx {
namespace {

// Queues what the worker hands to the main thread; the test thread runs it.
struct QueueHost : WorkerHostPort {
  std::mutex m;
  std::deque<std::function<void()>> queue;
  bool StartThread(const TWorkerSpec&, std::function<void()>) override { return false; }
  void PostToMainThread(std::function<void()> fn) override {
    std::lock_guard<std::mutex> lock(m);
    queue.push_back(std::move(fn));
  }
  double Now() override { return 0; }
  bool RunOne() {
    std::function<void()> fn;
    {
      std::lock_guard<std::mutex> lock(m);
      if (queue.empty()) return false;
      fn = std::move(queue.front());
      queue.pop_front();
    }
    fn();
    return true;
  }
};

String ThisProgram() {
  wchar_t buf[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return FromW(buf);
}

struct Decisions {
  std::vector<String> texts;
  std::vector<DWORD> threads;
  TIconRequest answer;
};

TIconWarmer::Decide Recording(Decisions& d) {
  return [&d](const TIconWarmRequest& r) {
    d.texts.push_back(r.text);
    d.threads.push_back(::GetCurrentThreadId());
    return d.answer;
  };
}

// Runs the warmer's requests on a worker while this thread answers.
void WarmOnWorker(QueueHost& host, TIconWarmer& warmer, const std::vector<TIconWarmRequest>& requests) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    WarmIconCache(requests, warmer);
    done = true;
  });
  while (!done.load()) {
    if (!host.RunOne()) ::Sleep(1);
  }
  worker.join();
}

TEST(IconWarmer, DecidesOnTheMainThreadAndExtractsOnTheWorker) {
  QueueHost host;
  Decisions d;
  TIconWarmer warmer(host, Recording(d));
  // A row that stands for a file gets that file's icon; one that stands for
  // nothing is not extracted.
  d.answer = {TIconKind::Path, ThisProgram(), 0, 0, kIconSizeSmall};
  WarmOnWorker(host, warmer, {{u"first", true, false, 4}, {u"second", false, false, 4}});
  EXPECT_EQ(d.texts, (std::vector<String>{u"first", u"second"}));
  for (DWORD t : d.threads) EXPECT_EQ(t, ::GetCurrentThreadId());
  EXPECT_EQ(warmer.Extracted(), 2);

  d.answer = {};
  WarmOnWorker(host, warmer, {{u"nothing", true, false, 4}});
  EXPECT_EQ(warmer.Extracted(), 2);
}

TEST(IconWarmer, AWorkerWaitingForTheMainThreadLeavesWhenTheProgramCloses) {
  QueueHost host;
  Decisions d;
  d.answer = {TIconKind::Path, ThisProgram(), 0, 0, kIconSizeSmall};
  TIconWarmer warmer(host, Recording(d));
  std::thread worker([&] { warmer.WarmIcon({u"late", true, false, 4}); });
  // The main thread is busy and never answers; closing releases the worker
  // once it waits for its answer.
  EXPECT_TRUE(qxtest::WaitFor([&] {
    std::lock_guard<std::mutex> lock(host.m);
    return !host.queue.empty();
  }));
  ShutdownStopRequested = true;
  worker.join();
  // What was queued runs after the worker left, and decides nothing.
  while (host.RunOne()) {
  }
  ShutdownStopRequested = false;
  EXPECT_TRUE(d.texts.empty());
  EXPECT_EQ(warmer.Extracted(), 0);
}

}  // namespace
}  // namespace qx
