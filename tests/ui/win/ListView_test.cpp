// The report list: rows with their texts and numbers, selection by code, keys
// and mouse, sorting by the caller's order.
#include "ControlHost.h"
#include "common/WinControls.h"
#include "ui/ListView.h"

using namespace qx;
using namespace qx::test;

namespace {

class ListViewTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    ASSERT_TRUE(list.Create(Parent(), 20, 0, 0, 400, 120));
    list.AddColumn(u"Keyword", 120);
    list.AddColumn(u"Command", 200);
    list.AddColumn(u"Hotkey", 60, LVCFMT_RIGHT);
    for (int i = 0; i < 30; ++i) {
      const int row = list.AddItem(u"kw" + ToStr(i), 1000 + i);
      list.SetSubItem(row, 1, u"cmd" + ToStr(i));
    }
  }
  static String ToStr(int i) {
    const std::string s = std::to_string(i);
    return String(s.begin(), s.end());
  }
  TListView list;
};

}  // namespace

TEST_F(ListViewTest, ColumnsAndRowsHoldTheirTexts) {
  EXPECT_EQ(list.ColumnCount(), 3);
  EXPECT_EQ(qxtest::ListColumnCaption(list.Handle(), 2), u"Hotkey");
  EXPECT_EQ(qxtest::ListColumnWidth(list.Handle(), 1), 200);
  list.SetColumnWidth(1, 150);
  EXPECT_EQ(qxtest::ListColumnWidth(list.Handle(), 1), 150);
  EXPECT_EQ(list.Count(), 30);
  EXPECT_EQ(qxtest::ListSubItem(list.Handle(), 3, 0), u"kw3");
  EXPECT_EQ(qxtest::ListSubItem(list.Handle(), 3, 1), u"cmd3");
  EXPECT_EQ(qxtest::ListSubItem(list.Handle(), 3, 2), u"");
  const String longText(1000, u'\u00e9');  // past the first read buffer
  list.SetSubItem(4, 2, longText);
  EXPECT_EQ(qxtest::ListSubItem(list.Handle(), 4, 2), longText);
  EXPECT_EQ(list.InsertItem(0, u"top", 7), 0);
  EXPECT_EQ(list.Data(0), 7);
  EXPECT_EQ(list.Data(1), 1000);
  EXPECT_EQ(list.IndexOfData(7), 0);
  EXPECT_EQ(list.IndexOfData(1029), 30);
  EXPECT_EQ(list.IndexOfData(9), -1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ListViewTest, SingleSelectionFollowsKeysAndCode) {
  std::vector<std::pair<int, bool>> events;
  list.OnSelectItem = [&](int row, bool sel) { events.push_back({row, sel}); };
  list.SetItemIndex(25);
  EXPECT_EQ(list.ItemIndex(), 25);
  EXPECT_EQ(list.FocusedIndex(), 25);
  EXPECT_GT(qxtest::ListTopIndex(list.Handle()), 0);  // brought into view
  EXPECT_EQ(events.back(), (std::pair<int, bool>{25, true}));
  events.clear();
  Key(list.Handle(), VK_DOWN);
  EXPECT_EQ(list.ItemIndex(), 26);
  EXPECT_EQ(list.SelCount(), 1);
  EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{25, false}, {26, true}}));
  // A single-selection list drops the old selection when code selects another.
  list.SetSelected(3, true);
  EXPECT_EQ(list.SelectedRows(), std::vector<int>{3});
  list.ClearSelection();
  EXPECT_EQ(list.ItemIndex(), -1);
}

TEST_F(ListViewTest, MultiSelectKeepsSeveralRows) {
  list.SetMultiSelect(true);
  EXPECT_TRUE(qxtest::ListMultiSelect(list.Handle()));
  for (int r : {2, 5, 9}) list.SetSelected(r, true);
  EXPECT_EQ(list.SelectedRows(), (std::vector<int>{2, 5, 9}));
  EXPECT_TRUE(qxtest::ListRowSelected(list.Handle(), 5));
  EXPECT_FALSE(qxtest::ListRowSelected(list.Handle(), 4));
  list.SetSelected(5, false);
  EXPECT_EQ(list.SelCount(), 2);
  list.SetMultiSelect(false);  // only the first stays
  EXPECT_EQ(list.SelectedRows(), std::vector<int>{2});
  list.SetFocusedIndex(7);
  EXPECT_EQ(list.FocusedIndex(), 7);
}

TEST_F(ListViewTest, MouseReportsSelectionDoubleClickAndColumnClick) {
  RECT r{LVIR_BOUNDS};
  ::SendMessageW(list.Handle(), LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  int selected = -1, dbl = -2, column = -1;
  list.OnSelectItem = [&](int row, bool sel) { if (sel) selected = row; };
  list.OnDblClick = [&](int row) { dbl = row; };
  list.OnColumnClick = [&](int c) { column = c; };
  const LPARAM at = MAKELPARAM(r.left + 5, r.top + 2);
  ::SendMessageW(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(list.Handle(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(selected, 2);
  ::SendMessageW(list.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ::SendMessageW(list.Handle(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(dbl, 2);
  HWND header = reinterpret_cast<HWND>(::SendMessageW(list.Handle(), LVM_GETHEADER, 0, 0));
  ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(130, 5));  // inside "Command"
  ::SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(130, 5));
  EXPECT_EQ(column, 1);
}
