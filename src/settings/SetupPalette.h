// The settings dialog's colour palettes ("darkmode"): the table of palettes,
// the three dialog colours a choice gives, the colour of each kind of element
// and what switching the palette changes. Pure data; the dialog paints with it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "skin/Skin.h"
#include "support/ListControls.h"
#include "support/Text.h"

namespace qx {

// Colour values hold red in the low byte (as everywhere in the program); the
// ones below with top byte 0xFF are system colours, resolved when painted.
constexpr uint32_t PaletteRgb(int r, int g, int b) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}
inline constexpr uint32_t kSysWindowColor = 0xFF000005;         // the window background
inline constexpr uint32_t kSysWindowTextColor = 0xFF000008;
inline constexpr uint32_t kSysHighlightColor = 0xFF00000D;
inline constexpr uint32_t kSysHighlightTextColor = 0xFF00000E;
inline constexpr uint32_t kSysGrayTextColor = 0xFF000011;
inline constexpr uint32_t kSysHotLightColor = 0xFF00001A;

struct TDarkPalette {
  const char16_t* Name;
  uint32_t MainBG;
  uint32_t LightBG;
  uint32_t InputBG;
};

inline constexpr int kDarkPaletteCount = 17;
inline constexpr std::array<TDarkPalette, kDarkPaletteCount> kDarkPalettes{{
    {u"Cool Slate", PaletteRgb(174, 180, 187), PaletteRgb(205, 211, 218), PaletteRgb(227, 231, 236)},
    {u"Warm Minimalism", PaletteRgb(192, 191, 184), PaletteRgb(216, 214, 207), PaletteRgb(230, 228, 221)},
    {u"Earthy Neutral", PaletteRgb(178, 184, 184), PaletteRgb(210, 210, 204), PaletteRgb(228, 228, 222)},
    {u"High Contrast", PaletteRgb(194, 199, 204), PaletteRgb(220, 226, 232), PaletteRgb(237, 241, 245)},
    {u"Neutral Clarity", PaletteRgb(195, 199, 203), PaletteRgb(217, 221, 226), PaletteRgb(237, 240, 243)},
    {u"Cyber Mist", PaletteRgb(184, 226, 218), PaletteRgb(214, 240, 232), PaletteRgb(228, 247, 242)},
    {u"Tropical Sand", PaletteRgb(212, 203, 184), PaletteRgb(226, 218, 197), PaletteRgb(240, 232, 216)},
    {u"Late Night", PaletteRgb(181, 186, 191), PaletteRgb(218, 225, 232), PaletteRgb(242, 236, 231)},
    {u"Blue Moon", PaletteRgb(165, 186, 207), PaletteRgb(218, 225, 232), PaletteRgb(231, 237, 242)},
    {u"Mystic Lavender", PaletteRgb(176, 191, 207), PaletteRgb(218, 197, 226), PaletteRgb(232, 216, 240)},
    {u"Volcanic Ash", PaletteRgb(176, 176, 176), PaletteRgb(200, 200, 200), PaletteRgb(220, 220, 220)},
    {u"Sunset Clay", PaletteRgb(192, 160, 128), PaletteRgb(216, 184, 152), PaletteRgb(232, 200, 168)},
    {u"Pink Passion", PaletteRgb(216, 176, 232), PaletteRgb(226, 200, 240), PaletteRgb(236, 216, 248)},
    {u"Steel", PaletteRgb(144, 144, 144), PaletteRgb(168, 168, 168), PaletteRgb(192, 192, 192)},
    {u"Earthy Shade", PaletteRgb(168, 158, 154), PaletteRgb(192, 184, 180), PaletteRgb(220, 212, 208)},
    {u"Blue Steel", PaletteRgb(154, 158, 168), PaletteRgb(180, 184, 192), PaletteRgb(208, 212, 220)},
    {u"Hawk Vision", PaletteRgb(140, 134, 146), PaletteRgb(161, 157, 167), PaletteRgb(186, 181, 192)},
}};

inline constexpr char16_t kUITemplateLabel[] = u"Darker UI theme:";
inline constexpr char16_t kUITemplateHint[] =
    u"This setting applies to the Keyword Editor and the Settings screen.";
inline constexpr char16_t kUITemplateNone[] = u"None";
// The palette combo's items: "None", then the palette names; item n is
// "darkmode" n.
std::vector<String> UITemplateItems();

// The three colours the dialog paints with.
struct TDialogColors {
  uint32_t MainBG = kSysWindowColor;   // dialog, pages, panels, group boxes
  uint32_t LightBG = kSysWindowColor;  // lists, memos, inactive tabs
  uint32_t InputBG = kSysWindowColor;  // edits, combo and list boxes, active tab
  bool operator==(const TDialogColors&) const = default;
};

// Table entry i; an index outside the table takes entry 1 ("Warm Minimalism").
const TDarkPalette& SelectDarkPalette(int i);
// A palette is chosen for "darkmode" above 0 (the combo index; 0 or less: none).
constexpr bool HasDarkPalette(int32_t darkmode) { return darkmode > 0; }
// The dialog colours for a "darkmode" value: the system window colour for
// all three without a palette.
TDialogColors DialogColorsFor(int32_t darkmode);
// The list headers' own drawing and the widened page area follow any value
// other than 0, a negative one included.
constexpr bool DrawsOwnHeaders(int32_t darkmode) { return darkmode != 0; }
constexpr bool WidensPageArea(int32_t darkmode) { return darkmode != 0; }
// Pixels the page area of a page control grows by on each side.
inline constexpr int kPageAreaWiden = 3;

// --- Element colours ----------------------------------------------------------
// The windowed controls a control tree is coloured by.
enum class TPaintedControl { Panel, GroupBox, CheckBox, Memo, ListBox, Edit, ComboBox, RichEdit, CheckListBox, Other };
// The background a control gets from the dialog colours; none keeps its own.
std::optional<uint32_t> ControlColor(TPaintedControl kind, const TDialogColors& colors);

// Tab face: the active tab InputBG, the others LightBG.
uint32_t TabColor(bool active, const TDialogColors& colors);

struct THeaderColors {
  uint32_t fill;  // LightBG shaded by -37
  uint32_t line;  // InputBG shaded by 60
};
THeaderColors HeaderColors(const TDialogColors& colors);

struct TMenuItemColors {
  uint32_t back;
  uint32_t text;
  uint32_t bar = kSysHotLightColor;
};
// Selected items in the system's highlight colours, others InputBG shaded by 27.
TMenuItemColors MenuItemColors(bool selected, const TDialogColors& colors);

// --- Owner-drawn layout ---------------------------------------------------------
enum class TColumnAlign { Left, Right, Center };
// Where a header item's caption goes: 2 pixels in on both sides, 3 more on the
// side the column is aligned to.
TRect2 HeaderTextRect(const TRect2& item, TColumnAlign align);
// The header item's two 1-pixel (scaled) lines: left edge and bottom edge.
struct THeaderLines {
  TRect2 left;
  TRect2 bottom;
};
THeaderLines HeaderLineRects(const TRect2& item, const TDpi& dpi);

struct TMenuItemLayout {
  TRect2 bar;   // along the left edge, 2 pixels (scaled) wide
  int textX;    // 10 pixels (scaled) from the left
  int textY;    // centred by the height of "Wg"
};
TMenuItemLayout MenuItemLayout(const TRect2& item, int wgHeight, const TDpi& dpi);
// The width a menu item asks for: its text and 10 pixels (scaled).
int MenuItemWidth(int textWidth, const TDpi& dpi);

// --- Switching the palette ------------------------------------------------------
enum class TTabDrawing {
  System,      // drawn by the system; owner drawing toggled on and off to rebuild the tabs
  OwnerDrawn,  // drawn by the dialog's tab routine
};
// What applying a palette choice does to the dialog (setDarkMode). Every
// application also forgets the list header window and recreates the drop
// targets.
struct TDarkModeApply {
  int32_t darkmode = 0;       // stored back into the setting as given
  TDialogColors colors;
  int keyIconOffset = 0;      // the keyword icon sits this far right and down of its design place
  TTabDrawing tabs = TTabDrawing::System;
  bool operator==(const TDarkModeApply&) const = default;
};
TDarkModeApply ApplyDarkMode(int32_t index);

}  // namespace qx
