// The check list: state per entry, toggled by Space and by a click on the box,
// moved with its entry.
#include "ControlHost.h"
#include "ui/CheckListBox.h"

using namespace qx;
using namespace qx::test;

namespace {

// Starts each test with four entries of which the odd rows, 1 and 3, are checked. Every call of
// the list's handler is recorded in toggled, so tests can tell a user's toggle from a change made
// in code.
class CheckListTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_TRUE(list.Create(Parent(), 30, 0, 0, 200, 150));
    list.AddChecked(u"Windows", false);
    list.AddChecked(u"Alt", true);
    list.AddChecked(u"Control", false);
    list.AddChecked(u"Shift", true);
    list.OnClickCheck = [this](int i) { toggled.push_back(i); };
  }
  RECT Row(int i) const {
    RECT r{};
    ::SendMessageW(list.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  std::vector<bool> States() const {
    std::vector<bool> s;
    for (int i = 0; i < list.Count(); ++i) s.push_back(list.Checked(i));
    return s;
  }
  TCheckListBox list;
  std::vector<int> toggled;
};

}  // namespace

TEST_F(CheckListTest, SpaceTogglesTheFocusedEntry) {
  list.SetItemIndex(2);
  Type(list.Handle(), L' ');
  EXPECT_TRUE(list.Checked(2));
  Type(list.Handle(), L' ');
  EXPECT_FALSE(list.Checked(2));
  EXPECT_EQ(toggled, (std::vector<int>{2, 2}));
  EXPECT_EQ(list.ItemIndex(), 2);  // no incremental search for the blank
}

TEST_F(CheckListTest, ClickOnTheBoxTogglesClickOnTheTextSelectsOnly) {
  const RECT r = Row(0);
  // Four pixels in from the left and half way down the row hits the box.
  Click(list.Handle(), r.left + 4, r.top + (r.bottom - r.top) / 2);
  EXPECT_TRUE(list.Checked(0));
  EXPECT_EQ(list.ItemIndex(), 0);
  const RECT r3 = Row(3);
  // This far to the right is past the box: the row is selected, but its check stays as it was set
  // up.
  Click(list.Handle(), r3.left + 100, r3.top + 2);
  EXPECT_TRUE(list.Checked(3));
  EXPECT_EQ(list.ItemIndex(), 3);
  EXPECT_EQ(toggled, std::vector<int>{0});
  list.SetEnabled(false);
  // The message is sent straight to the window, which Windows allows even when it is disabled, so
  // the list itself has to ignore the blank.
  Type(list.Handle(), L' ');
  EXPECT_TRUE(list.Checked(3));
}

TEST_F(CheckListTest, SetCheckedInCodeCallsNoHandler) {
  list.SetChecked(0, true);
  list.SetChecked(9, true);  // out of range: nothing
  EXPECT_EQ(States(), (std::vector<bool>{true, true, false, true}));
  EXPECT_TRUE(toggled.empty());
  // Asking for an entry out of range answers false.
  EXPECT_FALSE(list.Checked(-1));
}

TEST_F(CheckListTest, MovesCarryStateAndSelection) {
  struct Case {
    int from, to;
    bool ok;
    StringList items;
    std::vector<bool> states;
  };
  const Case cases[] = {
      {1, 0, true, {u"Alt", u"Windows", u"Control", u"Shift"}, {true, false, false, true}},
      {3, 2, true, {u"Windows", u"Alt", u"Shift", u"Control"}, {false, true, true, false}},
      {0, -1, false, {u"Windows", u"Alt", u"Control", u"Shift"}, {false, true, false, true}},
      {3, 4, false, {u"Windows", u"Alt", u"Control", u"Shift"}, {false, true, false, true}},
  };
  for (const Case& c : cases) {
    // Each case starts from the same order and checks, as the case before may have moved entries.
    // For 3 to 2, the checked Shift changes places with the unchecked Control, so the states
    // become false, true, true, false.
    list.SetItems({u"Windows", u"Alt", u"Control", u"Shift"});
    for (int i = 0; i < 4; ++i) list.SetChecked(i, i % 2 == 1);
    list.SetItemIndex(c.from);
    EXPECT_EQ(list.Move(c.from, c.to), c.ok) << c.from << "->" << c.to;
    EXPECT_EQ(list.Items(), c.items) << c.from << "->" << c.to;
    EXPECT_EQ(States(), c.states) << c.from << "->" << c.to;
    // The selection follows a moved entry; a refused move leaves it where it was.
    EXPECT_EQ(list.ItemIndex(), c.ok ? c.to : c.from);
  }
  // The last case was refused, so the list is still in its starting order. The first entry cannot
  // go up, and the last cannot go down.
  list.SetItemIndex(0);
  EXPECT_FALSE(list.MoveUp(0));
  EXPECT_TRUE(list.MoveDown(0));
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_FALSE(list.MoveDown(3));
}

TEST_F(CheckListTest, DrawsCheckedBoxes) {
  // The list draws through its parent: a checked row shows the box's mark.
  list.SetChecked(0, true);
  // Row 1 starts out checked and has to be cleared to serve as the comparison.
  list.SetChecked(1, false);
  ::ShowWindow(Parent(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(Parent());
  HDC dc = ::GetDC(list.Handle());
  // Counts dark pixels in a square at the row's left edge, as wide as the row is high, where the
  // box is drawn. The outline counts in both rows, so the mark has to make the difference. A pixel
  // that cannot be read comes back with a red value of 255 and is not counted.
  auto darkPixels = [&](int row) {
    const RECT r = Row(row);
    int n = 0;
    for (int x = r.left; x < r.left + (r.bottom - r.top); ++x)
      for (int y = r.top; y < r.bottom; ++y)
        if (GetRValue(::GetPixel(dc, x, y)) < 80) ++n;
    return n;
  };
  const int checked = darkPixels(0), unchecked = darkPixels(1);
  ::ReleaseDC(list.Handle(), dc);
  EXPECT_GT(checked, unchecked);
}
