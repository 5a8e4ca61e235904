#include "ui/DetachedThread.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <stdexcept>

using namespace qx;

// The end of the program asks whether a detached thread still runs: it counts
// from the start until the thread's body and what it holds are gone, also
// when the body throws.
TEST(DetachedThread, CountsUntilTheBodyAndWhatItHoldsAreGone) {
  ASSERT_TRUE(WaitForDetachedThreads(5000));
  HANDLE go = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(go, nullptr);
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> watch = held;
  ASSERT_TRUE(StartDetachedThread([go, held = std::move(held)] { ::WaitForSingleObject(go, 10000); }));
  ASSERT_TRUE(StartDetachedThread([go] {
    ::WaitForSingleObject(go, 10000);
    throw std::runtime_error("a body that throws still ends its count");
  }));
  EXPECT_FALSE(WaitForDetachedThreads(50));
  ::SetEvent(go);
  EXPECT_TRUE(WaitForDetachedThreads(10000));
  EXPECT_TRUE(watch.expired());
  ::CloseHandle(go);
}
