/*
 * Holds the table of dialog controls that SetupLayout() returns to structural rules and to chosen
 * sample values. The structural tests walk the rows and look for clashing names, pages out of
 * order, data missing for the kind of control and references that lead nowhere; the sample tests
 * look rows up by name and compare texts and limits. Rows refer to each other by name, resolved by
 * a linear search that yields the address of the row in the table. Comparing those addresses works
 * only if SetupLayout() hands out the same storage on each call.
 */
#include "settings/SetupLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "settings/SetupFrame.h"

using namespace qx;

namespace {

using K = TSetupControlKind;

// Failure messages go to a narrow stream, so UTF-16 names are converted to stay readable there.
std::string U8(StringView s) { return ToUtf8(s); }

// Tab order of every page a row may sit on: the outer pages with the
// "Settings" tab replaced by its inner pages.
std::map<String, int> PageOrder() {
  // Numbers start at 0 for the first outer page, continue through the inner pages and end with
  // outer page 2. Outer page 1 gets no number, so a row placed directly on it fails the lookup in
  // the page test.
  std::map<String, int> order;
  int n = 0;
  order[kSetupOuterPages[0].name] = n++;
  for (const TSetupPage& p : kSetupSettingsPages) order[p.name] = n++;
  order[kSetupOuterPages[2].name] = n++;
  return order;
}

// The row of control name (names compare exactly), or none.
const TSetupControlSpec* FindSetupControl(StringView name) {
  // The loop binds by reference because the address of the table's own element is returned; a copy
  // would leave callers with a dangling pointer.
  for (const TSetupControlSpec& row : SetupLayout())
    if (name == row.name) return &row;
  return nullptr;
}

// ListView is left out because its items are column headings, which are matched with the column
// widths instead.
bool IsOptionList(K kind) {
  return kind == K::ComboList || kind == K::ComboEdit || kind == K::CheckList ||
         kind == K::OrderCheckList;
}

TEST(SetupLayoutTest, NamesAreUnique) {
  std::set<String> seen;
  for (const TSetupControlSpec& row : SetupLayout())
    EXPECT_TRUE(seen.insert(row.name).second) << "twice: " << U8(row.name);
}

TEST(SetupLayoutTest, RowsSitOnKnownPagesInTabOrderAndEveryPageHasSome) {
  const std::map<String, int> order = PageOrder();
  std::set<String> used;
  int last = -1;
  for (const TSetupControlSpec& row : SetupLayout()) {
    // An unknown page ends the test here, since the iterator is dereferenced next. Equal numbers
    // are accepted, so rows on pages 0, 0, 1, 1 pass, while 0, 2, 1 fails at the last row.
    auto it = order.find(row.page);
    ASSERT_NE(it, order.end()) << U8(row.name) << " on unknown page " << U8(row.page);
    EXPECT_GE(it->second, last) << U8(row.name) << " breaks the page order";
    last = it->second;
    used.insert(row.page);
  }
  for (const TSetupPage& p : kSetupSettingsPages)
    EXPECT_TRUE(used.count(p.name)) << "empty page " << U8(p.name);
  EXPECT_FALSE(used.count(u"TabSheet2")) << "the Settings tab holds only its inner pages";
  EXPECT_FALSE(used.count(u"TabSheetImporter"));
}

// What the window needs to create each kind of control is present.
TEST(SetupLayoutTest, EveryRowCarriesWhatItsKindNeeds) {
  for (const TSetupControlSpec& row : SetupLayout()) {
    SCOPED_TRACE(U8(row.name));
    // Option lists must have items and list views may have them; a row of another kind that
    // carries items fails.
    if (IsOptionList(row.kind)) {
      EXPECT_FALSE(row.items.empty());
    } else if (row.kind != K::ListView) {
      EXPECT_TRUE(row.items.empty());
    }
    // Each heading pairs with the width at the same index, as in ScanListView with its three
    // headings and the widths 0, 144 and 80.
    if (row.kind == K::ListView) {
      EXPECT_EQ(row.columnWidths.size(), row.items.size());
    }
    if (row.kind == K::NumberEdit) {
      EXPECT_GT(row.maxLength, 0);
    }
    if (row.kind == K::CheckBox || row.kind == K::Button || row.kind == K::ColorButton ||
        row.kind == K::FontButton || row.kind == K::LinkLabel || row.kind == K::Group) {
      EXPECT_FALSE(row.caption.empty());
    }
    // Strictly less, so a range of a single value fails as well.
    if (row.kind == K::TrackBar || row.kind == K::FontDialog) {
      EXPECT_LT(row.minValue, row.maxValue);
    }
    for (const String& item : row.items) EXPECT_FALSE(item.empty());
  }
}

// Group and buddy names point at rows of the same page; a group box comes
// before the controls it holds; a font picker is opened by a font button.
TEST(SetupLayoutTest, GroupsAndBuddiesNameRowsOfTheSamePage) {
  const auto& table = SetupLayout();
  for (const TSetupControlSpec& row : table) {
    SCOPED_TRACE(U8(row.name));
    // The name is read through its pointer, so it must not be null; an empty string means the row
    // has no group. The same holds for buddy.
    if (*row.group) {
      const TSetupControlSpec* g = FindSetupControl(row.group);
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(g->kind, K::Group);
      EXPECT_EQ(StringView(g->page), StringView(row.page));
      // Both pointers lead into the same table, so a lower address means an earlier row.
      EXPECT_LT(g, &row);
    }
    if (*row.buddy) {
      const TSetupControlSpec* b = FindSetupControl(row.buddy);
      ASSERT_NE(b, nullptr);
      EXPECT_NE(b, &row);
      EXPECT_EQ(StringView(b->page), StringView(row.page));
    }
    if (row.kind == K::FontDialog) {
      // A font dialog must have a buddy, but an empty name skips the block above, so the lookup is
      // repeated here without that condition.
      const TSetupControlSpec* b = FindSetupControl(row.buddy);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->kind, K::FontButton);
    }
  }
}

TEST(SetupLayoutTest, EachOrderListHasOneUpAndOneDownButton) {
  int lists = 0;
  for (const TSetupControlSpec& list : SetupLayout()) {
    if (list.kind != K::OrderCheckList) continue;
    ++lists;
    int up = 0, down = 0;
    for (const TSetupControlSpec& b : SetupLayout()) {
      // The link runs from the button to the list, so the buttons are found by searching the whole
      // table for rows whose buddy is this list.
      if (b.kind != K::Button || StringView(b.buddy) != StringView(list.name)) continue;
      up += b.caption == u"Up";
      down += b.caption == u"Down";
    }
    EXPECT_EQ(up, 1) << U8(list.name);
    EXPECT_EQ(down, 1) << U8(list.name);
  }
  // Without this count the test would pass on a table that has no order lists at all.
  EXPECT_EQ(lists, 2);
}

// Expected count and both end items of one list. An item added, dropped or moved at either end
// shows up without repeating the whole list here.
struct ItemsCase {
  const char16_t* name;
  const char16_t* page;
  size_t count;
  const char16_t* first;
  const char16_t* last;
};

TEST(SetupLayoutTest, OptionListsShowTheProductsItems) {
  const ItemsCase cases[] = {
      {u"HookHotkeyCombo", u"TabSheet5", 11, u"No override (Windows default)",
       u"Win+Z opens Quorelix (Legacy)"},
      {u"AutoShortCombo", u"TabSheet6", 3, u"Don't use suggestions",
       u"For keywords and indexed items"},
      {u"SkintypeComboBox", u"TabSheet8", 5, u"Minimalistic (icons resized)",
       u"Scale (modern, resizeable, High DPI compatible*)"},
      {u"UnknownLaunchTypeComboBox", u"TabSheet6", 3, u"do nothing",
       u"open text using a keyword"},
      {u"UITemplateComboBox", u"TabSheet5", 18, u"None", u"Hawk Vision"},
      {u"AutoIndexComboBox", u"TabSheet10", 6, u"Never",
       u"On startup and on XX minutes of idle"},
      {u"HotKeyCheckListBox", u"TabSheet5", 4, u"Windows", u"Shift"},
  };
  for (const ItemsCase& c : cases) {
    SCOPED_TRACE(U8(c.name));
    const TSetupControlSpec* row = FindSetupControl(c.name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(StringView(row->page), StringView(c.page));
    // Must stop the test on a mismatch, because front() and back() are undefined on an empty list.
    ASSERT_EQ(row->items.size(), c.count);
    EXPECT_EQ(row->items.front(), c.first);
    EXPECT_EQ(row->items.back(), c.last);
  }
  // Needs no null check: the loop above has already found this row and confirmed 11 items, so
  // index 9 is in range.
  const TSetupControlSpec* hook = FindSetupControl(u"HookHotkeyCombo");
  EXPECT_EQ(hook->items[9], u"Win+R opens Quorelix");
  EXPECT_EQ(hook->caption, u"Windows key override:");
  EXPECT_NE(hook->hint.find(u"Win\u2011key override"), String::npos)
      << "the hint keeps its non-breaking hyphen";
  EXPECT_EQ(FindSetupControl(u"AutoShortCombo")->items[1], u"Only for keywords");
}

// A null caption means the text is not compared, as for the two derived rows; their kind and
// derived flag still are.
struct CaptionCase {
  const char16_t* name;
  K kind;
  const char16_t* caption;
  bool derived;
};

TEST(SetupLayoutTest, ControlsShowTheProductsCaptions) {
  const CaptionCase cases[] = {
      {u"SendToBox", K::CheckBox, u"Add to Windows \"Send to\" menu.", false},
      {u"ListFixedSizeBox", K::CheckBox, u"Shrink list height to match list results (legacy).",
       false},
      {u"DefaultsButton", K::Button, u"Default settings", false},
      {u"FlushBrowserButton", K::Button, u"Flush all internal browser data", false},
      {u"ClipSnifferBox", K::CheckBox,
       u"Use clipboard sniffer (keyword \"clipboard\" will list clipboard).", false},
      {u"Button8", K::Button, u"Browse", false},
      {u"WindowColorButton", K::ColorButton, u"List border", false},
      {u"ScanButton", K::Button, u"Index now", false},
      {u"UnknownLaunchTypeHintLabel", K::Label, u"(keyword: \"blabla\")", false},
      {u"MaxHistoryEdit", K::NumberEdit, u"Maximum history entries:", false},
      {u"HideProgramBox", K::CheckBox, nullptr, true},
      {u"ProgramPrioCombo", K::ComboList, nullptr, true},
  };
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(U8(c.name));
    const TSetupControlSpec* row = FindSetupControl(c.name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->kind, c.kind);
    if (c.caption) {
      EXPECT_EQ(row->caption, c.caption);
    }
    EXPECT_EQ(row->derived, c.derived);
  }
  // The limit counts characters, so 3 allows entries up to 999 and 2 up to 99.
  EXPECT_EQ(FindSetupControl(u"MaxHistoryEdit")->maxLength, 3);
  EXPECT_EQ(FindSetupControl(u"MaxVisibleDropDownEdit")->maxLength, 2);
  const TSetupControlSpec* trans = FindSetupControl(u"TransActive");
  EXPECT_EQ(trans->maxValue, 255);
  EXPECT_EQ(trans->tick, 16);
  const TSetupControlSpec* scan = FindSetupControl(u"ScanListView");
  ASSERT_EQ(scan->items.size(), 3u);
  // The doubled backslash is a C++ escape; the heading itself holds a single one.
  EXPECT_EQ(scan->items[1], u"Extensions (lnk;exe;\\;txt)");
  EXPECT_EQ(scan->columnWidths, (std::vector<int>{0, 144, 80}));
}

}  // namespace
