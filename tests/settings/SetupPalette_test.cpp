/*
 * Pins down how a stored darkmode number turns into the colours, shades and pixel offsets of the
 * dialog. The number picks a palette or the system colours, the resulting TDialogColors feeds the
 * shade functions for headers and menus, and the layout functions work separately from rectangles
 * and a DPI. Expected values are written out as literals, so a changed palette entry or shade
 * amount has to be changed here too. The functions are called with plain values; only the test of
 * system colours swaps a global object, and it puts the old one back.
 */
#include "settings/SetupPalette.h"

#include <gtest/gtest.h>

#include <set>

#include "support/SystemPorts.h"

using namespace qx;

namespace {

// Takes red, green, blue, while the packed value has red in the low byte: C(192, 160, 128) is
// 0x80A0C0.
constexpr uint32_t C(int r, int g, int b) { return PaletteRgb(r, g, b); }

// darkmode counts from 1 and the table from 0, so 17 is the last palette. Larger values fall back
// to Warm Minimalism, while 0 and negative ones mean no palette.
TEST(SetupPaletteTest, DarkmodeValuesResolveToTheirPalette) {
  const struct {
    int32_t darkmode;
    const char16_t* name;  // nullptr: no palette
  } cases[] = {
      {1, u"Cool Slate"},         {2, u"Warm Minimalism"},   {9, u"Blue Moon"},
      {17, u"Hawk Vision"},       {18, u"Warm Minimalism"},  {1000, u"Warm Minimalism"},
      {INT32_MAX, u"Warm Minimalism"},
      {0, nullptr},               {-1, nullptr},             {INT32_MIN, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.darkmode);
    const TDialogColors colors = DialogColorsFor(c.darkmode);
    // Values without a palette must leave the loop body here: the subtraction below would overflow
    // for INT32_MIN.
    if (!c.name) {
      EXPECT_FALSE(HasDarkPalette(c.darkmode));
      EXPECT_EQ(colors, (TDialogColors{kSysWindowColor, kSysWindowColor, kSysWindowColor}));
      continue;
    }
    const TDarkPalette& p = SelectDarkPalette(c.darkmode - 1);
    EXPECT_EQ(String(p.Name), c.name);
    EXPECT_EQ(colors, (TDialogColors{p.MainBG, p.LightBG, p.InputBG}));
  }
}

TEST(SetupPaletteTest, SelectOutsideTheTableTakesWarmMinimalism) {
  // Addresses are compared, so the fallback has to be the table entry itself and not an equal
  // copy. -1 and 17 are the nearest indexes outside the table.
  for (int i : {-1, -100, 17, 18, INT32_MIN, INT32_MAX}) EXPECT_EQ(&SelectDarkPalette(i), &kDarkPalettes[1]) << i;
  EXPECT_EQ(&SelectDarkPalette(0), &kDarkPalettes[0]);
  EXPECT_EQ(&SelectDarkPalette(16), &kDarkPalettes[16]);
}

TEST(SetupPaletteTest, TableColoursAndNames) {
  // Spot checks across the table, written as red, green, blue.
  EXPECT_EQ(DialogColorsFor(1), (TDialogColors{C(174, 180, 187), C(205, 211, 218), C(227, 231, 236)}));
  EXPECT_EQ(DialogColorsFor(8), (TDialogColors{C(181, 186, 191), C(218, 225, 232), C(242, 236, 231)}));
  EXPECT_EQ(DialogColorsFor(10), (TDialogColors{C(176, 191, 207), C(218, 197, 226), C(232, 216, 240)}));
  EXPECT_EQ(DialogColorsFor(14), (TDialogColors{C(144, 144, 144), C(168, 168, 168), C(192, 192, 192)}));
  EXPECT_EQ(DialogColorsFor(17), (TDialogColors{C(140, 134, 146), C(161, 157, 167), C(186, 181, 192)}));
  // Red sits in the low byte.
  EXPECT_EQ(kDarkPalettes[11].MainBG, 0x80A0C0u);

  // The position in this list equals the darkmode value: None is 0, Cool Slate 1 and Hawk Vision
  // 17. Reordering the palettes would therefore change what a stored number selects.
  const auto items = UITemplateItems();
  ASSERT_EQ(items.size(), 18u);
  EXPECT_EQ(items[0], u"None");
  EXPECT_EQ(items[1], u"Cool Slate");
  EXPECT_EQ(items[17], u"Hawk Vision");
  EXPECT_EQ(std::set<String>(items.begin(), items.end()).size(), items.size()) << "names must be distinct";
}

TEST(SetupPaletteTest, ControlKindsTakeTheirDialogColour) {
  // Three different colours, so a control that takes the wrong field is noticed. An empty result
  // in the table means that the kind gets no colour from the dialog.
  const TDialogColors colors{C(1, 0, 0), C(2, 0, 0), C(3, 0, 0)};
  const struct {
    TPaintedControl kind;
    std::optional<uint32_t> color;
  } cases[] = {
      {TPaintedControl::Panel, colors.MainBG},       {TPaintedControl::GroupBox, colors.MainBG},
      {TPaintedControl::Memo, colors.LightBG},       {TPaintedControl::ListBox, colors.InputBG},
      {TPaintedControl::Edit, colors.InputBG},       {TPaintedControl::ComboBox, colors.InputBG},
      {TPaintedControl::RichEdit, colors.InputBG},   {TPaintedControl::CheckListBox, colors.InputBG},
      {TPaintedControl::CheckBox, std::nullopt},     {TPaintedControl::Other, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ControlColor(c.kind, colors), c.color) << int(c.kind);
  EXPECT_EQ(TabColor(true, colors), colors.InputBG);
  EXPECT_EQ(TabColor(false, colors), colors.LightBG);
}

TEST(SetupPaletteTest, HeaderAndMenuShadesOfPalettes) {
  // Light colours are darkened and others lightened by the amount, so the
  // negative header shade lightens a light list colour and darkens a dark one.
  const struct {
    // Per channel, the fill is LightBG shifted by 15, the line InputBG less 24 and the menu back
    // InputBG less 11. Cool Slate's red gives 205 + 15 = 220, 227 - 24 = 203 and 227 - 11 = 216;
    // Steel's darker LightBG goes down instead, 168 - 15 = 153.
    int32_t darkmode;
    uint32_t headerFill, headerLine, menuBack;
  } cases[] = {
      {1, C(220, 226, 233), C(203, 207, 212), C(216, 220, 225)},   // Cool Slate
      {14, C(153, 153, 153), C(168, 168, 168), C(181, 181, 181)},  // Steel
      {17, C(146, 142, 152), C(162, 157, 168), C(175, 170, 181)},  // Hawk Vision
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.darkmode);
    const TDialogColors colors = DialogColorsFor(c.darkmode);
    const THeaderColors h = HeaderColors(colors);
    EXPECT_EQ(h.fill, c.headerFill);
    EXPECT_EQ(h.line, c.headerLine);
    const TMenuItemColors m = MenuItemColors(false, colors);
    EXPECT_EQ(m.back, c.menuBack);
    EXPECT_EQ(m.text, kSysWindowTextColor);
    EXPECT_EQ(m.bar, kSysHotLightColor);
    const TMenuItemColors sel = MenuItemColors(true, colors);
    EXPECT_EQ(sel.back, kSysHighlightColor);
    EXPECT_EQ(sel.text, kSysHighlightTextColor);
    EXPECT_EQ(sel.bar, kSysHotLightColor);
  }
}

// White is returned for one index only, so a lookup of another system colour would change the
// expected shades.
struct WhiteWindowSystem : TToolsSystem {
  uint32_t SystemColor(int index) override { return index == 5 ? 0xFFFFFFu : 0x123456u; }
};

TEST(SetupPaletteTest, ShadesWithoutPaletteStartFromTheSystemWindowColour) {
  WhiteWindowSystem system;
  // The replacement is a local object, so the previous one must be reinstalled before the test
  // returns, or later tests would use a dangling pointer.
  TToolsSystem* previous = &ToolsSystem();
  SetToolsSystem(&system);
  // With no palette the colours are still system colour constants, which HeaderColors has to
  // resolve, so it must run while the replacement is installed. From 255 the fill stays at 255 and
  // the line drops by 24 to 231.
  const THeaderColors h = HeaderColors(DialogColorsFor(-3));
  SetToolsSystem(previous);
  EXPECT_EQ(h.fill, C(255, 255, 255));  // already as light as it gets
  EXPECT_EQ(h.line, C(231, 231, 231));
}

// -1 is the case that separates the two rules: it has no palette, yet headers are drawn by the
// dialog and the page area is widened.
TEST(SetupPaletteTest, OwnHeadersAndWiderPagesFollowAnyNonZeroValue) {
  const struct {
    int32_t darkmode;
    bool palette, headers;
  } cases[] = {{0, false, false}, {-1, false, true}, {1, true, true}, {18, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(HasDarkPalette(c.darkmode), c.palette) << c.darkmode;
    EXPECT_EQ(DrawsOwnHeaders(c.darkmode), c.headers) << c.darkmode;
    EXPECT_EQ(WidensPageArea(c.darkmode), c.headers) << c.darkmode;
  }
}

TEST(SetupPaletteTest, HeaderCaptionInsetFollowsTheColumnAlignment) {
  const TRect2 item{100, 0, 200, 24};
  // The side the text is aligned to is inset by 5 pixels and the other by 2; centred text gets 2
  // on both sides.
  EXPECT_EQ(HeaderTextRect(item, TColumnAlign::Left), (TRect2{105, 0, 198, 24}));
  EXPECT_EQ(HeaderTextRect(item, TColumnAlign::Right), (TRect2{102, 0, 195, 24}));
  EXPECT_EQ(HeaderTextRect(item, TColumnAlign::Center), (TRect2{102, 0, 198, 24}));

  const THeaderLines at96 = HeaderLineRects(item, TDpi{true, 96});
  EXPECT_EQ(at96.left, (TRect2{100, 0, 101, 24}));
  EXPECT_EQ(at96.bottom, (TRect2{100, 23, 200, 24}));
  // Lines grow inward as the DPI doubles: the left one from 100-101 to 100-102, the bottom one
  // upward from 23 to 22.
  const THeaderLines at192 = HeaderLineRects(item, TDpi{true, 192});
  EXPECT_EQ(at192.left, (TRect2{100, 0, 102, 24}));
  EXPECT_EQ(at192.bottom, (TRect2{100, 22, 200, 24}));
  EXPECT_EQ(HeaderLineRects(item, TDpi{false, 192}).left, at96.left) << "unscaled builds keep 96-DPI pixels";
}

TEST(SetupPaletteTest, MenuItemLayoutScalesItsOffsets) {
  const TRect2 item{0, 40, 150, 62};
  const TMenuItemLayout at96 = MenuItemLayout(item, 16, TDpi{true, 96});
  EXPECT_EQ(at96.bar, (TRect2{0, 40, 2, 62}));
  EXPECT_EQ(at96.textX, 10);
  // The text is centred vertically: the item is 22 high and the text 16, so it starts (22 - 16) /
  // 2 = 3 below the top at 40.
  EXPECT_EQ(at96.textY, 43);
  const TMenuItemLayout at144 = MenuItemLayout(item, 16, TDpi{true, 144});
  EXPECT_EQ(at144.bar, (TRect2{0, 40, 3, 62}));
  EXPECT_EQ(at144.textX, 15);
  EXPECT_EQ(MenuItemWidth(80, TDpi{true, 96}), 90);
  // Only the added margin scales, from 10 to 15; the text width of 80 is taken as already measured
  // in pixels.
  EXPECT_EQ(MenuItemWidth(80, TDpi{true, 144}), 95);
}

TEST(SetupPaletteTest, SwitchingPalettes) {
  // None to a palette: its colours, the icon one pixel off, tabs drawn by the dialog.
  const TDarkModeApply on = ApplyDarkMode(3);
  EXPECT_EQ(on.darkmode, 3);
  EXPECT_EQ(on.colors, DialogColorsFor(3));
  EXPECT_EQ(on.keyIconOffset, 1);
  EXPECT_EQ(on.tabs, TTabDrawing::OwnerDrawn);

  // Between palettes only the colours change.
  const TDarkModeApply other = ApplyDarkMode(12);
  EXPECT_NE(other.colors, on.colors);
  EXPECT_EQ(other.keyIconOffset, on.keyIconOffset);
  EXPECT_EQ(other.tabs, on.tabs);

  // Back to none: system colours, the icon at its design place, system tabs.
  // The value is stored as given, a negative one included.
  for (int32_t none : {0, -2}) {
    const TDarkModeApply off = ApplyDarkMode(none);
    EXPECT_EQ(off.darkmode, none);
    EXPECT_EQ(off.colors, TDialogColors{});
    EXPECT_EQ(off.keyIconOffset, 0);
    EXPECT_EQ(off.tabs, TTabDrawing::System);
  }
}

}  // namespace
