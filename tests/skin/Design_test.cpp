/*
 * Checks the launcher's layout arithmetic and small drawing helpers as plain calculations, with no
 * window involved. Designer bundles settings, skin state and input, and its Run sets display type
 * and dpi before asking LayoutFor for the boxes. Tests change the settings or skin between runs
 * and compare the new boxes. The later tests call the helpers for arrow, blending, border marks
 * and tiling directly.
 */
#include "skin/Design.h"

#include <gtest/gtest.h>

#include "support/tools.h"

namespace qx {
namespace {

// The input holds pointers to the settings and skin of this same object, so later changes to them
// count in the next Run. A copy would still point into the original.
struct Designer {
  TSettings settings;
  TSkinState skin;
  TDesignInput in;
  Designer() {
    skin.minimumWidth = 0;  // as after the reset, before a skin sets it
    in.settings = &settings;
    in.skin = &skin;
    in.fontPixelHeight = 20;
  }
  // By default scaled is true, which turns other display types into the scale type; tests of those
  // types must pass false.
  TDesignLayout Run(int type, int ppi = 96, bool scaled = true) {
    in.displayType = type;
    in.dpi = TDpi{scaled, ppi};
    return LayoutFor(in);
  }
};

TEST(DesignLayout, ScaleSizesPerDpi) {
  struct Case {
    int ppi;
    int minimumWidth, customWidth;
    int clientW, clientH, inputWidth, arrowW;
  };
  // Panel and border are scaled apart. At 96 dpi 477 + 2 * 2 = 481; at 120 dpi 477 becomes 596 and
  // the border 2.5 becomes 3 on each side, so 596 + 6 = 602. Scaling 481 at once would give 601.
  // The input is 60 narrower, scaled likewise: 602 - 75 = 527. With a minimum of 100 the floor
  // gives 250 + 4 = 254, while a custom width of 900 is the whole client width.
  const Case cases[] = {
      {96, 0, -1, 481, 66, 421, 11},
      {144, 0, -1, 722, 99, 722 - 90, 17},
      {120, 0, -1, 596 + 6, 78 + 6, 602 - 75, 15},  // 11 scales to 14, made odd
      {96, 100, -1, 254, 66, 194, 11},               // the floor is 250
      {96, 0, 900, 900, 66, 840, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppi);
    Designer d;
    d.skin.minimumWidth = c.minimumWidth;
    d.settings.customwidth = c.customWidth;
    const TDesignLayout l = d.Run(kDisplayScale, c.ppi);
    EXPECT_EQ(l.clientWidth, c.clientW);
    EXPECT_EQ(l.clientHeight, c.clientH);
    EXPECT_EQ(l.inputWidthSetting, c.inputWidth);
    EXPECT_EQ(l.arrow.width, c.arrowW);
    EXPECT_EQ(l.listWidth, c.clientW);
  }
}

TEST(DesignLayout, ScaleAtDefaultDpi) {
  Designer d;
  const TDesignLayout l = d.Run(kDisplayScale);
  EXPECT_EQ(l.input.left, 49);
  EXPECT_EQ(l.icon, (TBox{10, 14, 32, 32}));
  EXPECT_EQ(l.title.left, 50);
  EXPECT_EQ(l.title.top, 43);
  EXPECT_EQ(l.title.width, 421);
  EXPECT_EQ(l.panel, (TBox{2, 2, 477, 62}));
  EXPECT_EQ(l.listTop, 68);
  // No arrow by default: the input spans the whole width.
  EXPECT_FALSE(l.arrowVisible);
  EXPECT_EQ(l.input.width, 421);
  EXPECT_EQ(l.input.height, 22);
  // The input is centred in the panel height of 62 and then raised by 3: 31 - 11 - 3 = 17.
  EXPECT_EQ(l.input.top, 31 - 11 - 3);
  EXPECT_EQ(l.resizeWidthOffset, 0);
  EXPECT_TRUE(l.forceIconAndHint);

  d.settings.showcombo = true;
  const TDesignLayout c = d.Run(kDisplayScale);
  EXPECT_TRUE(c.arrowVisible);
  // The arrow takes its 11 pixels from the input, 421 - 11 = 410, and the client width stays as it
  // was.
  EXPECT_EQ(c.input.width, 410);
  EXPECT_EQ(c.arrow, (TBox{477 - 11 - 5, 13, 11, 26}));
  EXPECT_EQ(c.icon.left, 10);  // the scale icon stays left of the input
}

TEST(DesignLayout, ScaledBuildsAlwaysScale) {
  Designer d;
  EXPECT_EQ(d.Run(kDisplayMini, 96, true).displayType, kDisplayScale);
  EXPECT_EQ(d.Run(kDisplayMini, 96, false).displayType, kDisplayMini);
}

TEST(DesignLayout, SkinPictureFill) {
  Designer d;
  d.in.pictureLoaded = true;
  auto l = d.Run(kDisplayScale);
  EXPECT_TRUE(l.transparentControls && l.skinImageVisible && l.tileSkinPicture);
  // The picture's box starts at 0, 0 because it is counted from the panel's corner, not the
  // window's.
  EXPECT_EQ(l.skinImage, (TBox{0, 0, 477, 62}));
  d.skin.launcherTilePosition = u"center";
  l = d.Run(kDisplayScale);
  EXPECT_TRUE(l.centerSkinPicture);
  EXPECT_FALSE(l.tileSkinPicture);
  // The launcher position is still "center" here, so "cover" for the list overrides it and neither
  // centring nor tiling is left.
  d.skin.listTilePosition = u"cover";
  l = d.Run(kDisplayScale);
  EXPECT_FALSE(l.centerSkinPicture || l.tileSkinPicture);
  EXPECT_TRUE(l.skinImageVisible);
}

TEST(DesignLayout, UnscaledTypes) {
  // Without the combo arrow the input gains its 11 pixels: 140 becomes 151. An arrow box is still
  // returned then, as is an icon box when the icon is off, so the boxes alone do not tell what is
  // shown.
  struct Case {
    int type;
    bool showIcon, combo;
    int clientW, clientH, offset;
    TBox input, arrow, icon;
  };
  // "width" 140, font height 20.
  const Case cases[] = {
      {kDisplaySmall, true, true, 140 + 11 + 1 + 18 + 4, 26 + 4, 32, {1, 2, 140, 22}, {159, 0, 11, 26}, {141, 5, 16, 16}},
      {kDisplaySmall, false, false, 140 + 11 + 1 + 4, 30, 13, {1, 2, 151, 22}, {141, 0, 11, 26}, {153, 5, 16, 16}},
      {kDisplayMini, true, true, 140 + 11 + 1 + 14 + 4, 21 + 4, 28, {1, 0, 140, 20}, {155, 0, 11, 21}, {141, 4, 13, 13}},
      {kDisplayMini, true, false, 170, 25, 28, {1, 0, 151, 20}, {155, 0, 11, 21}, {152, 4, 13, 13}},
      {kDisplayMedium, true, true, 140 + 11 + 4 + 38 + 4, 36 + 4, 52, {4, 11, 140, 22}, {144, 9, 11, 26}, {158, 2, 32, 32}},
      {kDisplayMedium, false, true, 140 + 11 + 4 + 3 + 4, 40, 19, {4, 11, 140, 22}, {144, 9, 11, 26}, {158, 2, 32, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << c.showIcon << c.combo);
    Designer d;
    d.settings.showwordicon = c.showIcon;
    d.settings.showcombo = c.combo;
    const TDesignLayout l = d.Run(c.type, 96, false);
    EXPECT_EQ(l.clientWidth, c.clientW);
    EXPECT_EQ(l.clientHeight, c.clientH);
    EXPECT_EQ(l.resizeWidthOffset, c.offset);
    EXPECT_EQ(l.input, c.input);
    EXPECT_EQ(l.arrow, c.arrow);
    EXPECT_EQ(l.icon, c.icon);
    EXPECT_EQ(l.iconAllowed, c.showIcon);
  }
}

TEST(DesignLayout, MediumAndAlphaFollowTheSkin) {
  Designer d;
  d.in.layout.editLeft = 20;
  d.in.layout.editTop = 5;
  d.in.layout.paddingTop = 3;
  d.in.layout.paddingBottom = 4;
  d.in.layout.paddingRight = 6;
  d.in.layout.iconOffset = 2;
  auto l = d.Run(kDisplayMedium, 96, false);
  // The top adds the skin's edit top and upper padding, 5 + 3 = 8. The panel height adds both
  // paddings to the plain 36: 36 + 3 + 4 = 43.
  EXPECT_EQ(l.input, (TBox{20, 8, 151, 22}));
  EXPECT_EQ(l.panel, (TBox{2, 2, 140 + 11 + 20 + 6 + 38, 43}));
  EXPECT_EQ(l.icon.left, 160 + 11 + 2 + 3 + 11);

  d.in.pictureWidth = 300;
  d.in.pictureHeight = 80;
  d.in.layout.editHeight = 24;
  d.in.layout.iconLeft = 7;
  d.in.layout.iconTop = 9;
  d.skin.iconSmall = true;
  d.settings.showcombo = true;
  l = d.Run(kDisplayAlpha, 96, false);
  // For the alpha type the picture sets the window size, so the paddings still set from above add
  // nothing to 300 by 80.
  EXPECT_EQ(l.clientWidth, 300);
  EXPECT_EQ(l.clientHeight, 80);
  EXPECT_FALSE(l.panelVisible);
  EXPECT_TRUE(l.forceOpaque);
  // The input lies 2 pixels inside the skin's edit height: top 5 + 2 = 7, height 24 - 4 = 20. Its
  // width of 140 gives 11 to the arrow, which starts at 20 + 129 = 149.
  EXPECT_EQ(l.input, (TBox{20, 7, 129, 20}));
  EXPECT_EQ(l.arrow, (TBox{149, 5, 11, 24}));
  EXPECT_EQ(l.icon, (TBox{7, 9, 16, 16}));
  EXPECT_EQ(l.resizeWidthOffset, 19);
}

TEST(DesignDrawing, ArrowTriangle) {
  // Two base corners come first, then the tip. The tip lies in the middle column, 11 / 2 = 5, two
  // rows from the base. Pointing up, the base is counted from the bottom: 26 - 1 - 3 = 22.
  EXPECT_EQ(ArrowTriangle(11, 26, false), (std::vector<TArrowPoint>{{3, 3}, {7, 3}, {5, 5}}));
  EXPECT_EQ(ArrowTriangle(11, 26, true), (std::vector<TArrowPoint>{{3, 22}, {7, 22}, {5, 20}}));
  EXPECT_EQ(ArrowTriangle(15, 30, false)[2], (TArrowPoint{7, 7}));
}

TEST(DesignDrawing, BlendSwitch) {
  TSettings s;
  s.transactive = 255;
  s.transinactive = 254;
  // A value of 255 is fully opaque and needs no blending; 254 already turns it on.
  EXPECT_FALSE(BlendFor(s, true).enabled);
  EXPECT_TRUE(BlendFor(s, false).enabled);
  EXPECT_EQ(BlendFor(s, false).value, 254);
  EXPECT_TRUE(BlendFor(s, false).cmdWindow);
  s.listinherittransparency = false;
  EXPECT_FALSE(BlendFor(s, false).cmdWindow);
}

TEST(DesignDrawing, PanelBorderMarks) {
  TSettings s;
  TSkinState skin;
  const TDpi dpi{true, 192};
  auto m = PanelBorderMarks(u"EditNavPanel", 100, 30, s, skin, dpi);
  ASSERT_EQ(m.size(), 1u);
  // At 192 dpi the line is 2 pixels thick, so it starts at 30 - 2 = 28 to end at the panel's lower
  // edge.
  EXPECT_EQ(m[0].box, (TBox{0, 28, 100, 2}));
  EXPECT_FALSE(m[0].frame);

  m = PanelBorderMarks(u"EditCloseButton", 20, 20, s, skin, dpi);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_TRUE(m[0].frame);
  EXPECT_EQ(m[0].color, AdjustBrightness(static_cast<uint32_t>(s.textcolor), false, 25));

  m = PanelBorderMarks(u"ElementsPanel", 100, 50, s, skin, dpi);
  ASSERT_EQ(m.size(), 4u);
  // The last of the four marks is the lower right corner: 100 - 2 = 98 and 50 - 2 = 48.
  EXPECT_EQ(m[3].box, (TBox{98, 48, 2, 2}));
  skin.borderTweaks = false;
  EXPECT_TRUE(PanelBorderMarks(u"ElementsPanel", 100, 50, s, skin, dpi).empty());
  // A fresh skin state is passed because borderTweaks is now off in skin; the empty result must
  // come from the panel's name.
  EXPECT_TRUE(PanelBorderMarks(u"OtherPanel", 100, 50, s, TSkinState{}, dpi).empty());
}

TEST(DesignDrawing, CenteredTileOrigin) {
  // Centring gives (100 - 30) / 2 = 35. Taking away 30 twice gives -25, so the copies start at or
  // before the left edge and leave no gap there. For 50 and 80 the centred -15 already does so,
  // and a tile size of 0 gives 0 instead of dividing by it.
  EXPECT_EQ(CenteredTileOrigin(100, 30), -25);  // 35 reduced by whole copies
  EXPECT_EQ(CenteredTileOrigin(100, 100), 0);
  EXPECT_EQ(CenteredTileOrigin(50, 80), -15);
  EXPECT_EQ(CenteredTileOrigin(50, 0), 0);
}

}  // namespace
}  // namespace qx
