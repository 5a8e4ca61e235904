// The track bar: range, ticks, and one change call per user move.
#include "ControlHost.h"
#include "ui/TrackBar.h"

using namespace qx;
using namespace qx::test;

namespace {
using TrackBarTest = ControlTest;
}

TEST_F(TrackBarTest, KeysMoveTheThumbWithinTheRangeAndReportEachMove) {
  TTrackBar t;
  ASSERT_TRUE(t.Create(Parent(), 40, 0, 0, 200, 40));
  t.SetRange(0, 10);
  t.SetPosition(8);
  std::vector<int> seen;
  t.OnChange = [&] { seen.push_back(t.Position()); };
  // Right moves one step, End to the end; at the end another step stays.
  struct Case { WPARAM key; int expected; };
  for (const Case c : {Case{VK_RIGHT, 9}, Case{VK_END, 10}, Case{VK_RIGHT, 10}, Case{VK_HOME, 0}, Case{VK_LEFT, 0}}) {
    Key(t.Handle(), c.key);
    EXPECT_EQ(t.Position(), c.expected) << c.key;
  }
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 9);
  EXPECT_EQ(seen.back(), 0);
  EXPECT_LE(seen.size(), 5u);  // never more than one call per key
  const size_t before = seen.size();
  t.SetPosition(4);
  EXPECT_EQ(seen.size(), before);  // code moves call nothing
}

TEST_F(TrackBarTest, RangeClampsAndFrequencySetsTheTicks) {
  TTrackBar t;
  ASSERT_TRUE(t.Create(Parent(), 41, 0, 0, 200, 40));
  t.SetRange(10, 50);
  EXPECT_EQ(::SendMessageW(t.Handle(), TBM_GETRANGEMIN, 0, 0), 10);
  EXPECT_EQ(::SendMessageW(t.Handle(), TBM_GETRANGEMAX, 0, 0), 50);
  t.SetPosition(99);
  EXPECT_EQ(t.Position(), 50);
  t.SetPosition(-3);
  EXPECT_EQ(t.Position(), 10);
  t.SetFrequency(10);
  EXPECT_EQ(::SendMessageW(t.Handle(), TBM_GETNUMTICS, 0, 0), 5);  // 10, 20, 30, 40, 50
  t.SetFrequency(20);
  EXPECT_EQ(::SendMessageW(t.Handle(), TBM_GETNUMTICS, 0, 0), 3);  // 10, 30, 50
}
