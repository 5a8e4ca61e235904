// The report list: rows with their texts and numbers, selection by code, keys
// and mouse, sorting by the caller's order.
#include <algorithm>
#include <vector>

#include "ControlHost.h"
#include "common/WinTest.h"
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

namespace {

// The list's pixels as it paints them.
struct ListPicture : qxtest::MemoryBitmap {
  explicit ListPicture(HWND list) : MemoryBitmap(400, 120) {
    ::SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    ::GdiFlush();
  }
  // The pixels of a cell; where ink (anything but white) is.
  std::vector<uint32_t> Cell(const RECT& r) const {
    std::vector<uint32_t> px;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) px.push_back(bits[y * w + x] & 0xFFFFFF);
    return px;
  }
};

RECT CellRect(HWND list, int row, int column) {
  RECT r{LVIR_BOUNDS, column};  // left: what to measure, top: the column
  ::SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  return r;
}

}  // namespace

// Cells draw an emoji as one glyph, as the edit fields do, not as the two
// missing-glyph boxes of two characters; a text too wide for its column ends
// in "..." after whole letters, never in the cut stroke of a letter; a
// right-aligned column keeps its texts on the right.
TEST_F(ListViewTest, CellsDrawWholeCharactersAndCutWithDots) {
  list.SetBackColor(RGB(255, 255, 255));
  list.SetSubItem(0, 1, u"x\U0001F600x");
  list.SetSubItem(1, 1, u"x\u0378\u0378x");
  list.SetSubItem(2, 1, u"xx");
  list.SetSubItem(3, 1, String(60, u'M'));
  list.SetSubItem(4, 2, u"ii");  // the right-aligned column
  const ListPicture pic(list.Handle());
  const RECT hotkey = CellRect(list.Handle(), 4, 2);
  const int half = (hotkey.left + hotkey.right) / 2;
  bool leftInk = false, rightInk = false;
  for (int y = hotkey.top; y < hotkey.bottom; ++y)
    for (int x = hotkey.left + 1; x < hotkey.right - 1; ++x)
      if ((pic.bits[y * pic.w + x] & 0xFFFFFF) != 0xFFFFFF) (x < half ? leftInk : rightInk) = true;
  EXPECT_TRUE(rightInk && !leftInk);
  const auto emoji = pic.Cell(CellRect(list.Handle(), 0, 1));
  EXPECT_NE(emoji, pic.Cell(CellRect(list.Handle(), 1, 1)));
  EXPECT_NE(emoji, pic.Cell(CellRect(list.Handle(), 2, 1)));

  const RECT cell = CellRect(list.Handle(), 3, 1);
  int right = -1, top = cell.bottom, bottom = -1;
  for (int y = cell.top; y < cell.bottom; ++y)
    for (int x = cell.left; x < cell.right; ++x)
      if ((pic.bits[y * pic.w + x] & 0xFFFFFF) != 0xFFFFFF) {
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GT(right, cell.left);
  EXPECT_LT(right, cell.right - 1);  // inside the cell
  const int middle = (top + bottom) / 2;
  for (int y = top; y < middle; ++y)
    for (int x = right - 2; x <= right; ++x) EXPECT_EQ(pic.bits[y * pic.w + x] & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
}
