// The launcher's layout for each display type, the drop-down arrow's shape,
// the transparency switch, the panels' border marks and the skin-picture
// arithmetic. Pure computations; the Windows layer applies them.
#pragma once

#include <cstdint>
#include <vector>

#include "skin/Icons.h"
#include "skin/Skin.h"
#include "store/Setup.h"

namespace qx {

// Where a copy of the picture goes inside an area: drawn once at this box
// (scaled when its size is not the picture's), or tiled, the box being the
// copy from which the tiling starts (left and top in (-size, 0]).
struct TPictureDraw {
  int left = 0, top = 0, width = 0, height = 0;
  bool tiled = false;
  bool operator==(const TPictureDraw&) const = default;
};

constexpr int kDisplayMini = 0;
constexpr int kDisplaySmall = 1;
constexpr int kDisplayMedium = 2;
constexpr int kDisplayAlpha = 3;
constexpr int kDisplayScale = 4;

constexpr int kScaleMinimumWidth = 477;  // used when the skin gives none
constexpr int kScaleWidthFloor = 250;

struct TDesignInput {
  int displayType = kDisplayScale;
  TDpi dpi;
  const TSettings* settings = nullptr;
  const TSkinState* skin = nullptr;
  TSkinLayout layout;
  int fontPixelHeight = 0;      // of the input font
  bool pictureLoaded = false;   // the skin gave a launcher picture
  int pictureWidth = 0;         // its size (the alpha type's client size)
  int pictureHeight = 0;
  bool resizing = false;
};

struct TDesignLayout {
  int displayType = kDisplayScale;
  int clientWidth = 0;
  int clientHeight = 0;
  TBox panel;        // ElementsPanel in the window
  bool panelVisible = true;
  TBox input;        // WordEdit in the panel (the window for the alpha type)
  TBox arrow;
  bool arrowVisible = false;
  TBox icon;
  bool iconAllowed = false;  // "showwordicon": the icon may show once something is found
  bool forceIconAndHint = false;  // "showwordicon" and "autoshowhint" are switched on, small icon off
  TBox title;
  int titleFontSize = 0;     // 0: unchanged
  int inputWidthSetting = 0; // the "width" setting after the layout
  int listWidth = 0;         // 0: unchanged
  int listLeft = 0;
  int listTop = 0;
  int resizeWidthOffset = 0;
  int minimumFontSize = 0;   // the input font is at least this size
  bool transparentControls = false;
  TBox skinImage;
  bool skinImageVisible = false;
  bool tileSkinPicture = false;    // tile (or centre) the picture over skinImage
  bool centerSkinPicture = false;
  bool forceOpaque = false;        // "transactive"/"transinactive" become 255
  String defaultIcon;              // replaces the skin's default icon when not empty
  int listIconMarginLeft = 0;      // list icon margins of the scale type
  int listIconMarginRight = 0;
};

// The display type a call works with: always scale in the scaled builds.
int EffectiveDisplayType(int displayType, bool scaledBuild);

// Steps 6 to 9 of applying a design: where every launcher control goes.
TDesignLayout LayoutFor(const TDesignInput& in);

// --- Drop-down arrow --------------------------------------------------------------
struct TArrowPoint {
  int x = 0, y = 0;
  bool operator==(const TArrowPoint&) const = default;
};
// The triangle inside an arrow of width w and height h, pointing up or down.
std::vector<TArrowPoint> ArrowTriangle(int w, int h, bool up);

// --- Transparency -------------------------------------------------------------------
struct TBlend {
  int value = 255;
  bool enabled = false;      // the launcher blends (value at most 254)
  bool cmdWindow = false;    // the command window takes the same value and switch
};
TBlend BlendFor(const TSettings& settings, bool active);

// --- Border marks of the panels -------------------------------------------------------
struct TBorderMark {
  TBox box;
  uint32_t color = 0;
  bool frame = false;  // a frame around box; else box is filled
  bool operator==(const TBorderMark&) const = default;
};
// What a panel named `name` paints over itself after the normal paint.
std::vector<TBorderMark> PanelBorderMarks(StringView name, int width, int height, const TSettings& settings,
                                          const TSkinState& skin, const TDpi& dpi);

// --- Skin pictures -----------------------------------------------------------------------
// The first offset at which copies of a picture of size `picture` are drawn so
// that one copy sits centred in `area`: 0 or less.
int CenteredTileOrigin(int area, int picture);

}  // namespace qx
