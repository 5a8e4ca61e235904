// Launcher layout per display type and the small drawing computations.
#include "skin/Design.h"

#include <algorithm>

#include "support/tools.h"

namespace qx {

namespace {

// Lays out the scale type from design pixels passed through dpi.Scale. The border is added on both
// sides of the window, and the panel inside takes it off again.
void LayoutScale(const TDesignInput& in, TDesignLayout& o) {
  const TSettings& set = *in.settings;
  const TDpi& dpi = in.dpi;
  const int border = WindowBorderSize(*in.skin, dpi);
  const int minimum = in.skin->minimumWidth == 0 ? kScaleMinimumWidth : in.skin->minimumWidth;
  int w = dpi.Scale(std::max(minimum, kScaleWidthFloor)) + 2 * border;
  // A custom width can widen the window but not narrow it. It is compared with the scaled width as
  // it stands, without scaling.
  if (set.customwidth > w) w = set.customwidth;
  o.minimumFontSize = 15;
  o.iconAllowed = true;
  o.forceIconAndHint = true;
  o.clientWidth = w;
  o.clientHeight = dpi.Scale(62) + 2 * border;
  o.listWidth = w;
  o.listLeft = 0;
  o.listTop = dpi.Scale(2) + o.clientHeight;

  const int editLeft = dpi.Scale(49);
  const int editTop = dpi.Scale(13);
  o.inputWidthSetting = w - dpi.Scale(60);
  o.icon = {dpi.Scale(10), dpi.Scale(14), dpi.Scale(32), dpi.Scale(32)};
  o.defaultIcon = u"skins/scale_dark.ico";
  o.listIconMarginLeft = dpi.Scale(6);
  o.listIconMarginRight = dpi.Scale(11);
  o.titleFontSize = 8;
  o.title = {dpi.Scale(50), dpi.Scale(43), o.inputWidthSetting, 0};

  o.panel = {border, border, w - 2 * border, o.clientHeight - 2 * border};
  int arrowW = dpi.Scale(11);
  // An odd width puts the tip of ArrowTriangle exactly in the middle, so a scaled 16 becomes 17.
  if (arrowW % 2 == 0) ++arrowW;
  const int inputH = std::max(in.fontPixelHeight + 2, 13);
  // Centres the input and lifts it by a scaled 3. At 100 percent the panel is 62 high, so an input
  // 18 high starts at 31 - 9 - 3 = 19.
  o.input = {editLeft, o.panel.height / 2 - inputH / 2 - dpi.Scale(3), o.inputWidthSetting - arrowW, inputH};
  o.arrow = {o.panel.width - arrowW - 5, editTop, arrowW, inputH + 4};
  o.resizeWidthOffset = 0;

  if (in.pictureLoaded) {
    o.transparentControls = true;
    o.skinImage = {0, 0, o.panel.width, o.panel.height};
    o.skinImageVisible = true;
    const String& listPos = in.skin->listTilePosition;
    // For these two list positions both flags keep their initial values; otherwise the picture is
    // either centred or tiled.
    if (listPos != u"centermerge" && listPos != u"cover") {
      o.centerSkinPicture = SameText(in.skin->launcherTilePosition, u"center");
      o.tileSkinPicture = !o.centerSkinPicture;
    }
  }
}

// The window takes the size of the skin picture, and the controls go where the skin's layout puts
// them.
void LayoutAlpha(const TDesignInput& in, TDesignLayout& o) {
  const TSettings& set = *in.settings;
  const TSkinLayout& l = in.layout;
  o.forceOpaque = true;
  o.clientWidth = in.pictureWidth;
  o.clientHeight = in.pictureHeight;
  o.panelVisible = false;
  o.panel = {2, 2, (in.skin->listWidth > 0 ? in.skin->listWidth : o.clientWidth) - 4, o.clientHeight - 4};
  o.iconAllowed = set.showwordicon;
  const int iconSize = in.skin->iconSmall ? 16 : 32;
  o.icon = {l.iconLeft, l.iconTop, iconSize, iconSize};
  const int arrowW = 11;
  // An edit height of -1 means the skin gives none, and 14 is used. A given 22 becomes 18, and the
  // arrow adds the 4 back.
  const int inputH = l.editHeight != -1 ? l.editHeight - 4 : 14;
  o.inputWidthSetting = set.width;
  o.input = {l.editLeft, l.editTop + 2, set.width - arrowW, inputH};
  o.arrow = {o.input.Right(), l.editTop, arrowW, inputH + 4};
  o.resizeWidthOffset = 19;
}

// Places input, arrow and icon from left to right. An edit position of -1 selects the built-in
// place, and the skin's paddings widen the panel around them.
void LayoutMedium(const TDesignInput& in, TDesignLayout& o) {
  const TSettings& set = *in.settings;
  const TSkinLayout& l = in.layout;
  const int arrowW = 11;
  const int inputH = std::max(in.fontPixelHeight + 2, 14);
  const int inputTop = l.editTop == -1 ? l.paddingTop + 11 : l.editTop + l.paddingTop;
  const int inputLeft = l.editLeft == -1 ? 4 : l.editLeft;
  o.input = {inputLeft, inputTop, set.width, inputH};
  // With a width of 200, the built-in left of 4 and no right padding this is 200 + 11 + 4 + 38 =
  // 253, or 218 without the icon.
  int panelW = set.width + arrowW + inputLeft + l.paddingRight + 38;
  if (!set.showwordicon) panelW -= 35;
  o.panel = {2, 2, panelW, l.paddingTop + l.paddingBottom + 36};
  o.arrow = {o.input.Right(), inputTop - 2, arrowW, inputH + 4};
  o.iconAllowed = set.showwordicon;
  o.icon = {o.input.Right() + arrowW + l.iconOffset + 3, l.paddingTop + 2, 32, 32};
  o.resizeWidthOffset = set.showwordicon ? 52 : 19;
}

// Both types share one row in which the icon sits between input and arrow. With a width of 200 the
// small type has its icon from 201 to 217, the arrow at 219 and a panel 230 wide.
void LayoutSmallOrMini(const TDesignInput& in, TDesignLayout& o, bool mini) {
  const TSettings& set = *in.settings;
  const int arrowW = 11;
  const int inputH = mini ? std::max(in.fontPixelHeight, 13) : std::max(in.fontPixelHeight + 2, 14);
  const int extra = set.showwordicon ? (mini ? 14 : 18) : 0;
  const int rowH = mini ? inputH + 1 : inputH + 4;
  o.input = {1, mini ? 0 : 2, set.width, inputH};
  o.panel = {2, 2, set.width + arrowW + 1 + extra, rowH};
  o.arrow = {set.width + 1 + extra, 0, arrowW, rowH};
  const int iconSize = mini ? 13 : 16;
  o.iconAllowed = set.showwordicon;
  o.icon = {set.width + 1, (o.panel.height - iconSize) / 2, iconSize, iconSize};
  o.resizeWidthOffset = mini ? (set.showwordicon ? 28 : 12) : (set.showwordicon ? 32 : 13);
}

}  // namespace

// Sends types outside the known range to the scale layout, so LayoutFor's switch gets a value it
// can handle.
int EffectiveDisplayType(int displayType, bool scaledBuild) {
  if (scaledBuild || displayType < kDisplayMini || displayType > kDisplayScale) return kDisplayScale;
  return displayType;
}

// Runs the layout for the type first, then the steps the types share. The order counts: hiding the
// arrow shifts what the layout has placed.
TDesignLayout LayoutFor(const TDesignInput& in) {
  TDesignLayout o;
  o.displayType = EffectiveDisplayType(in.displayType, in.dpi.scaled);
  // A starting value, which LayoutScale replaces with the width it works out.
  o.inputWidthSetting = in.settings->width;
  switch (o.displayType) {
    case kDisplayScale: LayoutScale(in, o); break;
    case kDisplayAlpha: LayoutAlpha(in, o); break;
    case kDisplayMedium: LayoutMedium(in, o); break;
    default: LayoutSmallOrMini(in, o, o.displayType == kDisplayMini); break;
  }
  // The panel starts at 2, 2, so 4 more leaves the same margin on each side. The scale and alpha
  // layouts have set their window size themselves.
  if (o.displayType != kDisplayScale && o.displayType != kDisplayAlpha) {
    o.clientWidth = o.panel.width + 4;
    o.clientHeight = o.panel.height + 4;
  }

  // Without the arrow the input takes its place; an icon right of the input
  // follows it (the scale and alpha types place the icon on their own).
  o.arrowVisible = in.settings->showcombo;
  if (!o.arrowVisible) {
    o.input.width += o.arrow.width;
    // In the small type with a width of 200 the input grows to 211 and ends at 212, and the icon
    // moves from 201 to 213, one pixel clear of it.
    if (o.displayType <= kDisplayMedium) o.icon.left += o.arrow.width + (o.displayType == kDisplaySmall ? 1 : 0);
  }
  if (o.displayType <= kDisplayMedium && in.pictureLoaded) {
    o.skinImage = {0, 0, o.panel.width, o.panel.height};
    o.skinImageVisible = true;
  }
  return o;
}

// Returns the corners of a triangle with a margin of 3 at the sides. For w = 11, a is 2 and the
// downward one is (3,3), (7,3), (5,5); with h = 18 the upward one has its base at 14 and its tip
// at 12.
std::vector<TArrowPoint> ArrowTriangle(int w, int h, bool up) {
  const int a = (w - 7) / 2;
  if (up) return {{3, h - 4}, {w - 4, h - 4}, {a + 3, h - a - 4}};
  return {{3, 3}, {w - 4, 3}, {a + 3, a + 3}};
}

TBlend BlendFor(const TSettings& settings, bool active) {
  TBlend b;
  b.value = active ? settings.transactive : settings.transinactive;
  // At 255 a layered window is fully opaque, so blending is left off.
  b.enabled = b.value <= 254;
  b.cmdWindow = settings.listinherittransparency;
  return b;
}

// Chooses marks by the panel's name; a name not handled here gives an empty list.
std::vector<TBorderMark> PanelBorderMarks(StringView name, int width, int height, const TSettings& settings,
                                          const TSkinState& skin, const TDpi& dpi) {
  std::vector<TBorderMark> marks;
  const auto text = static_cast<uint32_t>(settings.textcolor);
  const auto back = static_cast<uint32_t>(settings.textbackcolor);
  if (name == u"EditCloseButton" || name == u"EditSubmitButton") {
    marks.push_back({{0, 0, width, height}, AdjustBrightness(text, false, 25), true});
  } else if (name == u"EditNavPanel") {
    const int line = dpi.Scale(1);
    marks.push_back({{0, height - line, width, line}, AdjustBrightness(back, true, 40), false});
  } else if (name == u"ElementsPanel" && settings.skintype == kDisplayScale && skin.borderTweaks &&
             !IsOneWindowSkin(settings)) {
    const int s = dpi.Scale(1);
    const uint32_t color = AdjustBrightness(static_cast<uint32_t>(settings.inputwindowcolor), false, 25);
    // One square in each corner of the panel, with sides of one scaled pixel.
    for (const TBox& box : {TBox{0, 0, s, s}, TBox{width - s, 0, s, s}, TBox{0, height - s, s, s},
                            TBox{width - s, height - s, s, s}})
      marks.push_back({box, color, true});
  }
  return marks;
}

// Finds where to start tiling so that one tile is centred and the area is covered from its left
// edge. For area 100 and picture 30 the centre tile is at 35, and stepping back gives 5, then -25.
// A picture wider than the area starts at or below 0 already. A size of 0 returns early, as the
// loop could not move.
int CenteredTileOrigin(int area, int picture) {
  if (picture <= 0) return 0;
  int x = (area - picture) / 2;
  while (x > 0) x -= picture;
  return x;
}

}  // namespace qx
