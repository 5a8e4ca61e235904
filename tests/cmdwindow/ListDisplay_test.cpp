/*
 * Checks the arithmetic that lays out the list window, and the rules by which a row's item is
 * copied and its look reused. The layout functions take measured sizes and settings and return
 * numbers, so a table row fills fresh inputs, calls once and compares. Row height feeds the panel
 * height, the window height feeds the placement below or above the launcher, and the picture test
 * treats launcher and list as one stacked area. The item tests cover what CloneItem can copy and
 * which fields make two rows look the same.
 */
#include "cmdwindow/ListDisplay.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

// Pixel sizes stay as written at 96; the call with 144 in the picture test shows them growing by
// half.
const TDpi k96{true, 96};

TEST(ListDisplay, NumbersSkipHeadersAndStopAfterNine) {
  std::vector<String> rows = {u"===== History ====="};
  // One entry more than there are numbers, so that the tenth row tests the stop.
  for (int i = 1; i <= 10; ++i) rows.push_back(u"e" + IntToStr(i));
  rows.push_back(u"===== Keywords =====");
  rows.push_back(u"f1");
  rows.push_back(u"f2");
  const std::vector<String> n = ListRowNumbers(rows);
  ASSERT_EQ(n.size(), rows.size());
  EXPECT_EQ(n[0], u"");
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(n[static_cast<size_t>(i)], IntToStr(i)) << i;
  // Index 10 is the tenth entry, 11 the second header, 12 and 13 the rows under it. Counting does
  // not start again after a header, so they all stay empty.
  for (size_t i = 10; i < n.size(); ++i) EXPECT_EQ(n[i], u"") << i;
}

TEST(ListDisplay, RowMetrics) {
  struct Case {
    const char* what;
    int rowHeight, mode;
    bool titles;
    int font, titleFont;
    // The first value is the row height. A one-line row needs font plus 2, at least 17: font 14
    // gives 16, raised to 17. A two-line row also adds the title font: 25 + 2 + 11 = 38. Its
    // second value is font plus 2, here 27, and its third is half of the rest, rounded down: (38 -
    // 27) / 2 = 5.
    TRowMetrics want;
  };
  const Case cases[] = {
      {"small rows grow to the font", 20, 0, true, 20, 11, {22, 1, 0}},
      {"small rows that fit stay", 20, 0, true, 12, 11, {20, 1, 0}},
      {"never below 17", 12, 0, true, 14, 11, {17, 1, 0}},
      {"one-line large rows grow too", 40, 1, true, 40, 11, {42, 1, 0}},
      {"two-line rows that fit", 33, 0, true, 15, 11, {33, 17, 8}},
      {"two-line rows grow to text and title", 33, 0, true, 25, 11, {38, 27, 5}},
      {"without titles the title line takes no room", 33, 0, false, 30, 11, {33, 32, 0}},
  };
  for (const Case& c : cases) {
    TSettings s;
    s.listrowheight = c.rowHeight;
    s.listrowmode = c.mode;
    s.listtitles = c.titles;
    EXPECT_EQ(MeasureRowMetrics(s, c.font, c.titleFont, k96), c.want) << c.what;
  }
}

TEST(ListDisplay, PanelHeight) {
  struct Case {
    const char* what;
    bool fixed;
    // A new height of 0 means that nothing was dragged, and the height comes from the rows. 300 is
    // taken instead of them, less the border of 2 at top and bottom: 296.
    int rowHeightSetting, rows, newHeight;
    bool callerIsList, custom, pin;
    int want;
  };
  // Rows of 33 pixels add one pixel; smaller rows do not.
  const Case cases[] = {
      {"fixed size keeps room for maxvisible", true, 33, 3, 0, true, false, false, 1 + 33 * 12},
      {"free size follows the rows", false, 33, 3, 0, true, false, false, 1 + 33 * 3},
      {"free size stops at maxvisible", false, 33, 40, 0, true, false, false, 1 + 33 * 12},
      {"text output takes the full height", false, 33, 3, 0, true, true, false, 1 + 33 * 12},
      {"another element takes the full height", false, 33, 3, 0, false, false, false, 1 + 33 * 12},
      {"small rows", false, 20, 2, 0, true, false, false, 40},
      {"a dragged height less both borders", true, 33, 3, 300, true, false, false, 296},
      {"a taller pin picture", false, 33, 1, 0, true, false, true, 150},
  };
  for (const Case& c : cases) {
    // The test does not set maxvisible, so the 12 in the expected heights is the value a fresh
    // TSettings carries.
    TSettings s;
    s.listfixedsize = c.fixed;
    s.listrowheight = c.rowHeightSetting;
    s.pin = c.pin;
    TListPanelInput in;
    in.newHeight = c.newHeight;
    in.listBorder = 2;
    in.rowHeight = c.rowHeightSetting;
    in.rowCount = c.rows;
    in.callerIsList = c.callerIsList;
    in.customVisible = c.custom;
    in.pinVisible = c.pin;
    // The same in every case, so the pin flags alone decide whether it counts. With one row the
    // list would need 1 + 33 = 34, and the picture raises that to 150.
    in.pinHeight = 150;
    EXPECT_EQ(ListPanelHeight(in, s, k96), c.want) << c.what;
  }
}

TEST(ListDisplay, WindowPlace) {
  struct Case {
    const char* what;
    int launcherTop, windowHeight, monitorTop, monitorBottom;
    bool oneWindow;
    // 0 means that the skin gives no offset. Otherwise the value counts from the launcher's top
    // and replaces its height and the gap: 100 + 50 = 150.
    int skinTop;
    TListPlace want;
  };
  // A launcher 40 high at x = 100; the window sits 1 pixel below it.
  const Case cases[] = {
      {"below", 100, 300, 0, 800, false, 0, {100, 141}},
      {"above when the monitor ends first", 600, 300, 0, 800, false, 0, {100, 299}},
      {"below anyway when above leaves the screen", 200, 700, 0, 800, false, 0, {100, 241}},
      {"a monitor below the first one", 1500, 300, 1080, 1880, false, 0, {100, 1541}},
      {"the skin's own offset", 100, 300, 0, 800, false, 50, {100, 150}},
      {"one window shares the border", 100, 300, 0, 800, true, 0, {100, 138}},
  };
  for (const Case& c : cases) {
    TListPlaceInput in;
    in.launcherLeft = 100;
    in.launcherTop = c.launcherTop;
    in.launcherHeight = 40;
    in.windowHeight = c.windowHeight;
    in.monitorTop = c.monitorTop;
    in.monitorBottom = c.monitorBottom;
    in.oneWindow = c.oneWindow;
    in.windowBorder = 2;
    in.skinListTop = c.skinTop;
    // Below is 600 + 40 + 1 = 641, and 300 more ends at 941, past the bottom at 800, so the window
    // goes above: 600 - 1 - 300 = 299. With height 700 and top 200 above would be -501, so it
    // stays below. In one window the border overlaps the launcher: 140 - 2 = 138.
    EXPECT_EQ(ListWindowPlace(in, k96), c.want) << c.what;
  }
}

TEST(ListDisplay, PicturePlaces) {
  struct Case {
    const char* what;
    const char16_t* position;
    bool positioned;
    int pictureWidth, pictureHeight, listWidth, listHeight, skinHeight;
    // Centred copies start at or before the edge, because the middle position is moved back by
    // whole pictures: (400 - 100) / 2 = 150 becomes -50. In "centermerge" the launcher's 145
    // becomes -15, and the list, 70 lower, turns 75 into -5, so the pattern runs on from one to
    // the other.
    TListPicturePlace want;
  };
  const TPictureDraw none{};
  const Case cases[] = {
      {"merge: the list shows the picture below the launcher, the rest in the background colour", u"merge", true,
       100, 80, 400, 300, 70, {true, 100, 80, {0, -70, 100, 80, false}, false, none, false}},
      {"center: one copy in the middle of the list", u"center", true, 100, 80, 400, 300, 70,
       {true, 100, 80, {-50, -50, 100, 80, true}, false, none, false}},
      {"center: a picture larger than the list", u"center", true, 500, 400, 400, 300, 70,
       {true, 500, 400, {-50, -50, 500, 400, true}, false, none, false}},
      // Launcher and list are 370 high together: the copy at 145..225 centres on 185.
      {"centermerge: one tiling over launcher and list", u"centermerge", true, 100, 80, 400, 300, 70,
       {true, 400, 300, {-50, -5, 100, 80, true}, true, {-50, -15, 100, 80, true}, false}},
      // 4.625 x 100 = 462.5 becomes 462.
      {"cover: taller than wide, launcher on top", u"cover", true, 100, 80, 400, 300, 70,
       {true, 400, 300, {-31, -70, 462, 370, false}, true, {-31, 0, 462, 370, false}, true}},
      {"cover: wider than tall", u"cover", true, 80, 100, 400, 300, 70,
       {true, 400, 300, {0, -135, 400, 500, false}, true, {0, -65, 400, 500, false}, true}},
      {"coverlist: the list alone", u"coverlist", true, 100, 80, 400, 300, 70,
       {true, 400, 300, {0, -10, 400, 320, false}, false, none, true}},
      // 150.5 becomes 150.
      {"coverlist: a half rounds to the even size", u"coverlist", true, 2, 1, 301, 100, 70,
       {true, 301, 100, {0, -25, 301, 150, false}, false, none, true}},
      {"an unknown position", u"tile", true, 100, 80, 400, 300, 70, {}},
      {"no position", u"", true, 100, 80, 400, 300, 70, {}},
      {"another display type", u"cover", false, 100, 80, 400, 300, 70, {}},
      {"an empty picture", u"center", true, 0, 0, 400, 300, 70, {}},
  };
  for (const Case& c : cases) {
    TListPictureInput in;
    in.position = c.position;
    in.positioned = c.positioned;
    in.pictureWidth = c.pictureWidth;
    in.pictureHeight = c.pictureHeight;
    in.listWidth = c.listWidth;
    in.listHeight = c.listHeight;
    in.skinHeight = c.skinHeight;
    // The cover positions scale by the larger ratio so that no gap remains. For 100 x 80 over 400
    // x 370 that is 370 / 80 = 4.625, not 400 / 100 = 4; the extra width is cut equally, (400 -
    // 462) / 2 = -31. The list draws the same picture 70 higher than the launcher does.
    const TListPicturePlace got = PlaceListPicture(in);
    EXPECT_EQ(got, c.want) << c.what << ": list " << got.list.left << "," << got.list.top << " " << got.list.width
                           << "x" << got.list.height << " launcher " << got.launcher.left << "," << got.launcher.top
                           << " " << got.launcher.width << "x" << got.launcher.height;
  }

  // From the launcher's picture to the list: the gap and both borders between two windows.
  EXPECT_EQ(ListPictureSkinHeight(62, false, 2, 2, k96), 68);
  // One window has neither a gap nor inner borders, so the height passes through unchanged.
  EXPECT_EQ(ListPictureSkinHeight(62, true, 2, 2, k96), 62);
  // 93 plus two borders of 3 and a gap of 3 is 102. At 96 the gap is 2, which makes 62 + 2 + 2 + 2
  // = 68.
  EXPECT_EQ(ListPictureSkinHeight(93, false, 3, 3, TDpi{true, 144}), 102);

  // A half goes to the even neighbour, down for 2.5 and up for 3.5. This is the rounding that the
  // cover sizes above depend on.
  for (const auto& [v, want] : std::vector<std::pair<double, int>>{{2.5, 2}, {3.5, 4}, {1.4, 1}, {1.6, 2}, {0.5, 0}})
    EXPECT_EQ(RoundHalfEven(v), want) << v;
}

TEST(ListDisplay, FirstSelectedRow) {
  struct Case {
    const char* what;
    bool pinnedShown;
    int pinned;
    bool comboheaders, pinnedheader;
    int rows, want;
  };
  // A header moves the selection from 0 to 1. Pinned rows need both header settings for that,
  // other rows only comboheaders. With a single row, 1 is pulled back to 0.
  const Case cases[] = {
      {"first pinned entry under its header", true, 2, true, true, 5, 1},
      {"pinned without a header", true, 2, true, false, 5, 0},
      {"first row under the first header", false, 0, true, true, 5, 1},
      {"no headers", false, 0, false, true, 5, 0},
      {"never beyond the last row", false, 0, true, true, 1, 0},
  };
  for (const Case& c : cases) {
    TSettings s;
    s.comboheaders = c.comboheaders;
    s.pinnedheader = c.pinnedheader;
    EXPECT_EQ(FirstSelectedRow(c.pinnedShown, c.pinned, s, c.rows), c.want) << c.what;
  }
}

TEST(ListDisplay, CloneItem) {
  TMyShellItem shell;
  shell.path = u"c:\\x.exe";
  auto copy = CloneItem(&shell);
  auto* shellCopy = dynamic_cast<TMyShellItem*>(copy.get());
  ASSERT_NE(shellCopy, nullptr);
  // The copy must be an object of its own, so that later changes to it leave the source alone.
  EXPECT_NE(shellCopy, &shell);
  EXPECT_EQ(shellCopy->path, shell.path);

  TExeWord word;
  word.keywords = u"note";
  // Kinds that cannot be copied give null, just as a null item does, so a caller must expect null
  // for a real item too.
  EXPECT_EQ(CloneItem(&word), nullptr);
  TMySimpleItem plain;
  EXPECT_EQ(CloneItem(&plain), nullptr);
  EXPECT_EQ(CloneItem(nullptr), nullptr);
}

// A refill keeps a row's icon and title only for a row that would look the
// same: its text and every field the look-up reads must match.
TEST(ListDisplay, RowLookKey) {
  TMyShellItem shell;
  shell.name = u"ab";
  shell.root = u"c";
  shell.path = u"c:\\ab.txt";
  TMyShellItem looked = shell;
  looked.siconid = 7;  // what the look-up stores in the row's copy
  // The icon found by the look-up must stay out of the key. Otherwise a row's key would change
  // once its icon is known, and a refill would not find it again.
  EXPECT_EQ(RowLookKey(u"ab", &shell), RowLookKey(u"ab", &looked));
  EXPECT_TRUE(RowLookKey(u"ab", &shell).has_value());

  TMyShellItem shifted = shell;  // the same characters, split differently
  // Joined together, "ab" + "c" and "a" + "bc" are the same text, so the key has to keep its
  // fields apart.
  shifted.name = u"a";
  shifted.root = u"bc";
  TMyShellItem elsewhere = shell;
  elsewhere.path = u"d:\\ab.txt";
  TMyFuzzyItem fuzzy;
  fuzzy.name = u"ab";
  fuzzy.obj = shell.Clone();
  TExeWord word;
  word.keywords = u"ab";
  word.command = u"notepad";
  TExeWord otherIcon = word;
  otherIcon.iconpath = u"c:\\x.ico";
  const std::optional<String> keys[] = {RowLookKey(u"ab", &shell),     RowLookKey(u"ab ", &shell),
                                        RowLookKey(u"ab", &shifted),   RowLookKey(u"ab", &elsewhere),
                                        RowLookKey(u"ab", &fuzzy),     RowLookKey(u"ab", nullptr),
                                        RowLookKey(u"ab", &word),      RowLookKey(u"ab", &otherIcon)};
  for (size_t i = 0; i < std::size(keys); ++i) {
    ASSERT_TRUE(keys[i].has_value()) << i;
    // Compares each pair once. Even a trailing blank in the row text or the fuzzy wrapper around
    // the same shell item must give a different key.
    for (size_t j = i + 1; j < std::size(keys); ++j) EXPECT_NE(keys[i], keys[j]) << i << " " << j;
  }

  // A clipboard row's title is its own capture time; unknown kinds are never shared.
  TMyClipItem clip;
  TMySimpleItem plain;
  TMyFuzzyItem fuzzyClip;
  // The wrapper takes over the answer of the item inside it: no key for the clip, so none for the
  // fuzzy row.
  fuzzyClip.obj = clip.Clone();
  EXPECT_FALSE(RowLookKey(u"ab", &clip).has_value());
  EXPECT_FALSE(RowLookKey(u"ab", &plain).has_value());
  EXPECT_FALSE(RowLookKey(u"ab", &fuzzyClip).has_value());
}

TEST(ListDisplay, DragGrips) {
  // The grip is 10 wide, so it starts at 390 and 290. A point past both is the corner, and 389,
  // 289 is just outside.
  EXPECT_EQ(DragZoneAt(395, 295, 400, 300, 10), TDragZone::Corner);
  EXPECT_EQ(DragZoneAt(395, 100, 400, 300, 10), TDragZone::Right);
  EXPECT_EQ(DragZoneAt(100, 291, 400, 300, 10), TDragZone::Bottom);
  EXPECT_EQ(DragZoneAt(389, 289, 400, 300, 10), TDragZone::None);
  EXPECT_TRUE(DragLeftItsEdge(TDragZone::Right, 360, 0, 400, 300, 30));
  EXPECT_FALSE(DragLeftItsEdge(TDragZone::Right, 380, 0, 400, 300, 30));
  // x is 40 away from the right edge, more than the 30 allowed, but y is only 10 from the bottom.
  // For the corner one near edge is enough to go on.
  EXPECT_FALSE(DragLeftItsEdge(TDragZone::Corner, 360, 290, 400, 300, 30));
}

}  // namespace
}  // namespace qx
