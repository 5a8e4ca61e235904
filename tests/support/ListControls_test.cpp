/*
 * Pins down the drop, scrolling, background and popup rules of the list controls through functions
 * that take plain numbers and callbacks, so no window is needed. The arrow and popup tests reuse
 * one input struct and change a few fields between calls, so an expectation also depends on values
 * set further up.
 */
#include "support/ListControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qx;

namespace {

TEST(DroppedPaths, FoldersRejectedInOrderUnlessAllowed) {
  const std::vector<String> dropped = {u"C:\\a.txt", u"C:\\dir", u"C:\\b.txt", u"C:\\gone.txt"};
  auto isFile = [](const String& p) { return p == u"C:\\a.txt" || p == u"C:\\b.txt"; };
  std::vector<String> rejected;
  // What fails isFile is reported, so the missing gone.txt is rejected just like the folder.
  auto kept = FilterDroppedPaths(dropped, false, isFile, [&](const String& p) { rejected.push_back(p); });
  EXPECT_EQ(kept, (std::vector<String>{u"C:\\a.txt", u"C:\\b.txt"}));
  EXPECT_EQ(rejected, (std::vector<String>{u"C:\\dir", u"C:\\gone.txt"}));

  rejected.clear();
  // With folders allowed isFile no longer filters: even gone.txt is kept.
  kept = FilterDroppedPaths(dropped, true, isFile, [&](const String& p) { rejected.push_back(p); });
  EXPECT_EQ(kept, dropped);
  EXPECT_TRUE(rejected.empty());

  // Only a folder: nothing kept, the folder reported.
  rejected.clear();
  kept = FilterDroppedPaths({u"C:\\dir"}, false, isFile, [&](const String& p) { rejected.push_back(p); });
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(rejected, std::vector<String>{u"C:\\dir"});
}

TEST(ScrollArrows, SizeFromRightPadding) {
  struct Case { int padding, size; };
  // padding*3/11: 11->3 (odd, below 4: -3), 15->4 (-2), 19->5 (odd: -3), 22->6, 26->7, 2->0 (never negative)
  for (Case c : {Case{11, 0}, Case{15, 2}, Case{19, 2}, Case{22, 4}, Case{26, 4}, Case{2, 0}, Case{0, 0}})
    EXPECT_EQ(ScrollArrowSize(c.padding), c.size) << "padding " << c.padding;
}

TEST(ScrollArrows, TrianglesFollowTheVisibleRange) {
  TScrollArrowInput in;
  in.itemHeight = 20;
  in.width = 200;
  in.height = 100;  // five rows
  in.topPadding = 8;
  in.bottomPadding = 6;
  in.rightPadding = 11;  // s = 0: base 6 pixels wide

  in.count = 10;
  in.topIndex = 3;
  auto a = ComputeScrollArrows(in);
  ASSERT_TRUE(a.up && a.down);
  // The base starts at 200 - 11 = 189 on the top padding line; the tip lies half the base of 6
  // further on and up, at 189 + 3 = 192 and 8 - 3 = 5.
  EXPECT_EQ((*a.up)[0], (TPoint2{189, 8}));
  EXPECT_EQ((*a.up)[1], (TPoint2{195, 8}));
  EXPECT_EQ((*a.up)[2], (TPoint2{192, 5}));
  // Mirrored at the bottom: the base lies at 100 - 6 = 94 and the tip 3 below it.
  EXPECT_EQ((*a.down)[0], (TPoint2{189, 94}));
  EXPECT_EQ((*a.down)[1], (TPoint2{195, 94}));
  EXPECT_EQ((*a.down)[2], (TPoint2{192, 97}));

  struct Case { int count, top; bool up, down; };
  // Up needs a top index above 0, down an item past the bottom row: from top 5, five rows end at
  // item 9, the last of 10.
  for (Case c : {Case{10, 0, false, true},   // at the start
                 Case{10, 5, true, false},   // last item in the bottom row
                 Case{5, 0, false, false},   // exactly fits
                 Case{3, 0, false, false},   // no item in the bottom row
                 Case{3, 1, true, false},
                 Case{0, 0, false, false}}) {
    in.count = c.count;
    in.topIndex = c.top;
    a = ComputeScrollArrows(in);
    EXPECT_EQ(a.up.has_value(), c.up) << c.count << "/" << c.top;
    EXPECT_EQ(a.down.has_value(), c.down) << c.count << "/" << c.top;
  }

  in.count = 10;
  in.topIndex = 3;
  in.rightPadding = 26;  // s = 4
  a = ComputeScrollArrows(in);
  // The base is 6 + 2 * 4 = 14 wide and starts at 200 - 26 = 174, so the tip is offset by 7.
  EXPECT_EQ((*a.up)[1].x - (*a.up)[0].x, 14);
  EXPECT_EQ((*a.up)[2], (TPoint2{174 + 7, 8 - 7}));
}

TEST(ScrollArrows, WheelMovesTopItem) {
  // Whole notches of 120 times the line count move the top against the sign of delta, and the
  // result is held within the list: 10 - 2 * 3 = 4, while 48 + 3 stops at 49. An empty list gives
  // 0.
  struct Case { int top, count, delta, lines, expect; };
  for (Case c : {Case{10, 50, -120, 3, 13},  // down three lines
                 Case{10, 50, 240, 3, 4},    // up two notches
                 Case{2, 50, 120, 3, 0},     // fewer lines left than a notch: to the first item
                 Case{48, 50, -120, 3, 49},  // never past the last item
                 Case{10, 50, 60, 3, 10},    // less than a notch moves nothing
                 Case{10, 50, -120, 0, 11},  // unknown line count counts as one
                 Case{0, 0, -120, 3, 0}})
    EXPECT_EQ(WheelTopIndex(c.top, c.count, c.delta, c.lines), c.expect)
        << c.top << " " << c.delta << " " << c.lines;
}

// Tile origins are multiples of the tile size, listed row by row. In the second case 20 rounds
// down to 16 and 40 to 32, and the right edge 33 still reaches into the tile at 32.
TEST(PictureBackground, TilesMeetOnlyTheRegion) {
  EXPECT_EQ(TileOrigins(10, 10, {0, 0, 25, 15}),
            (std::vector<TPoint2>{{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}}));
  // A region inside one tile row: tiles are aligned to the top-left corner of the list.
  EXPECT_EQ(TileOrigins(16, 16, {20, 40, 33, 47}), (std::vector<TPoint2>{{16, 32}, {32, 32}}));
  EXPECT_TRUE(TileOrigins(16, 16, {5, 5, 5, 20}).empty());
  // A tile without width yields nothing; stepping by 0 would never reach the right edge.
  EXPECT_TRUE(TileOrigins(0, 16, {0, 0, 20, 20}).empty());
}

TEST(PictureBackground, AreaBelowItems) {
  // The area starts under the rows from the top index on: (2 - 0) * 20 = 40, then (6 - 3) * 20 =
  // 60. Items that reach the bottom edge exactly, 4 * 20 = 80, leave it empty.
  EXPECT_EQ(AreaBelowItems(2, 0, 20, 100, 90), (TRect2{0, 40, 100, 90}));
  EXPECT_EQ(AreaBelowItems(6, 3, 20, 100, 90), (TRect2{0, 60, 100, 90}));
  EXPECT_EQ(AreaBelowItems(0, 0, 20, 100, 90), (TRect2{0, 0, 100, 90}));
  EXPECT_TRUE(AreaBelowItems(5, 0, 20, 100, 90).Empty());
  EXPECT_TRUE(AreaBelowItems(4, 0, 20, 100, 80).Empty());
}

TEST(Popup, LayoutHeightWidthAndFooter) {
  TPopupMeasures m;
  m.widestSuggestion = 150;
  m.tallestSuggestion = 15;
  m.referenceHeight = 18;  // item height 21, footer line 24

  m.count = 30;
  auto l = ComputePopupLayout(m);
  EXPECT_EQ(l.itemHeight, 21);
  EXPECT_EQ(l.footerLineHeight, 24);
  EXPECT_EQ(l.height, 400);
  EXPECT_EQ(l.width, 172);

  m.count = 2;
  l = ComputePopupLayout(m);
  EXPECT_EQ(l.height, 2 * 21 + 24 + 4);
  EXPECT_EQ(l.list, (TRect2{2, 1, 2 + 168, 1 + 70 - 24 - 2}));

  // One more footer line for the extra text, also above the 400 cap.
  m.hasExtra = true;
  m.extraWidth = 900;
  l = ComputePopupLayout(m);
  EXPECT_EQ(l.extraHeight, 24);
  EXPECT_EQ(l.height, 2 * 21 + 24 + 24 + 4);
  EXPECT_EQ(l.width, 700);  // widest text is the extra line, capped
  EXPECT_EQ(l.list.bottom - l.list.top, l.height - 48 - 2);
  m.count = 30;
  // The cap is applied before the extra line is added: 400 + 24.
  EXPECT_EQ(ComputePopupLayout(m).height, 424);

  // Narrow texts: at least 120; the context line counts for the width.
  TPopupMeasures n;
  n.count = 1;
  n.widestSuggestion = 20;
  n.referenceHeight = 18;
  // 20 + 22 = 42 is raised to the minimum.
  EXPECT_EQ(ComputePopupLayout(n).width, 120);
  n.contextWidth = 300;
  EXPECT_EQ(ComputePopupLayout(n).width, 322);

  // At 144 DPI every 96-DPI size grows by half.
  m = TPopupMeasures{};
  m.dpi = 144;
  m.count = 100;
  m.widestSuggestion = 200;
  m.referenceHeight = 27;
  l = ComputePopupLayout(m);
  EXPECT_EQ(l.itemHeight, 27 + 5);  // 3 * 1.5 = 4.5 rounds to 5
  EXPECT_EQ(l.footerLineHeight, 32 + 5);
  EXPECT_EQ(l.height, 600);
  // The 22 pixels beside the text become 33, giving 200 + 33.
  EXPECT_EQ(l.width, 233);
  // The limits scale too: 120 * 1.5 = 180 and 700 * 1.5 = 1050.
  EXPECT_EQ(ComputePopupLayout(TPopupMeasures{144, 1, 10}).width, 180);
  EXPECT_EQ(ComputePopupLayout(TPopupMeasures{144, 1, 5000}).width, 1050);
}

TEST(Popup, FooterPositions) {
  // The context line starts 20 above the bottom with or without extra text (70 - 50, 94 - 74). The
  // extra line goes 20 above it, and the separator stays over whichever line is topmost.
  auto f = ComputePopupFooter(70, 24, false);
  EXPECT_EQ(f.contextY, 50);
  EXPECT_EQ(f.separatorY, 49);
  f = ComputePopupFooter(94, 24, true);
  EXPECT_EQ(f.contextY, 74);
  EXPECT_EQ(f.extraY, 54);
  EXPECT_EQ(f.separatorY, 52);
}

TEST(Popup, KeyActions) {
  using A = TPopupKeyAction;
  // Backspace (0x08) hides the popup or passes on depending on sel; Space (0x20) updates with Ctrl
  // alone and passes on once Shift or Alt joins.
  struct Case { int vk; bool ctrl, shift, alt, sel; A expect; };
  for (Case c : {Case{0x08, false, false, false, false, A::Hide},
                 Case{0x08, false, false, false, true, A::PassOn},
                 Case{0x0D, false, false, false, true, A::Select},
                 Case{0x1B, false, false, false, true, A::Hide},
                 Case{0x25, false, false, false, true, A::SoftSelect},
                 Case{0x27, false, false, false, false, A::SoftSelect},
                 Case{0x20, true, false, false, false, A::Update},
                 Case{0x20, true, true, false, false, A::PassOn},
                 Case{0x20, true, false, true, false, A::PassOn},
                 Case{0x20, false, false, false, false, A::PassOn},
                 Case{0x26, false, false, false, true, A::PassOn},
                 Case{0x41, false, false, false, true, A::PassOn}})
    EXPECT_EQ(PopupKeyAction(c.vk, c.ctrl, c.shift, c.alt, c.sel), c.expect) << "vk " << c.vk;
}

TEST(Popup, WheelSelection) {
  // A selection of -1 means none. A delta of 0 counts as a step down, so 2 becomes 3; a step up
  // from -1 lands on 0, and an empty list answers -1.
  struct Case { int sel, count, delta, expect; };
  for (Case c : {Case{-1, 5, -120, 0}, Case{0, 5, -120, 1}, Case{4, 5, -120, 4}, Case{2, 5, 0, 3},
                 Case{2, 5, 120, 1}, Case{0, 5, 120, 0}, Case{-1, 5, 120, 0}, Case{0, 0, -120, -1}})
    EXPECT_EQ(WheelSelectIndex(c.sel, c.count, c.delta), c.expect) << c.sel << " " << c.delta;
}

}  // namespace
