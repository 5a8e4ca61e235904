// The plain arithmetic and decisions behind the file-drop target, the picture
// list box and the suggestion popup, kept apart from the windows so they can be
// checked without a display.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "support/Text.h"

namespace qx {

// --- File-drop target ----------------------------------------------------------

// Keeps the dropped paths in their order. Without allowFolders only paths that
// name an existing file stay; every other path goes to onRejected (which may be
// empty), in order.
std::vector<String> FilterDroppedPaths(const std::vector<String>& paths, bool allowFolders,
                                       const std::function<bool(const String&)>& isFile,
                                       const std::function<void(const String&)>& onRejected);

// --- Picture list box ----------------------------------------------------------

struct TPoint2 {
  int x = 0;
  int y = 0;
  bool operator==(const TPoint2&) const = default;
};

struct TRect2 {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const TRect2&) const = default;
};

// Half-size of the scroll arrows for a given right padding (never negative).
int ScrollArrowSize(int arrowRightPadding);

struct TScrollArrows {
  std::optional<std::array<TPoint2, 3>> up;    // base left, base right, apex
  std::optional<std::array<TPoint2, 3>> down;  // base left, base right, apex
};

struct TScrollArrowInput {
  int count = 0;        // items in the list
  int topIndex = 0;     // item at the top-left
  int itemHeight = 1;
  int width = 0;        // client size
  int height = 0;
  int topPadding = 0;
  int bottomPadding = 0;
  int rightPadding = 0;
};

// The triangles to draw over a list whose scroll bars are hidden: one at the
// top while items lie above the first visible one, one at the bottom while the
// item in the last pixel row is not the last item.
TScrollArrows ComputeScrollArrows(const TScrollArrowInput& in);

// New top item after a wheel turn over a list without scroll bars: a positive
// delta moves towards the start, (delta / 120) * lines items; never before the
// first item nor after the last.
int WheelTopIndex(int topIndex, int count, int wheelDelta, int scrollLines);

// Top-left corners of the picture tiles that meet region, tiling from (0, 0).
std::vector<TPoint2> TileOrigins(int tileWidth, int tileHeight, const TRect2& region);

// The part of the client area below the last visible item, which no item
// paints; empty when the items reach the bottom.
TRect2 AreaBelowItems(int count, int topIndex, int itemHeight, int width, int height);

// --- Suggestion popup ----------------------------------------------------------

struct TPopupMeasures {
  int dpi = 96;
  int count = 0;                 // number of suggestions
  int widestSuggestion = 0;      // text widths in device pixels
  int contextWidth = 0;
  int extraWidth = 0;
  bool hasExtra = false;
  int tallestSuggestion = 0;     // text heights in device pixels
  int referenceHeight = 0;       // height of the reference sample text
};

struct TPopupLayout {
  int width = 0;
  int height = 0;
  int itemHeight = 0;
  int footerLineHeight = 0;
  int extraHeight = 0;
  TRect2 list;  // in popup client coordinates
};

TPopupLayout ComputePopupLayout(const TPopupMeasures& m);

// Vertical positions of the popup's footer, for a popup of the given height.
struct TPopupFooter {
  int contextY = 0;
  int extraY = 0;       // only meaningful with an extra text
  int separatorY = 0;
};
TPopupFooter ComputePopupFooter(int height, int footerLineHeight, bool hasExtra);

// What a key pressed in the suggestion list does.
enum class TPopupKeyAction { PassOn, Hide, Select, SoftSelect, Update };
// vk is the virtual-key code; ctrl/shift/alt the modifier state at the press.
TPopupKeyAction PopupKeyAction(int vk, bool ctrl, bool shift, bool alt, bool hasSelection);

// Selection after a wheel turn over the suggestion list: down (delta <= 0)
// moves to the next item, up to the previous, clamped; -1 for an empty list.
int WheelSelectIndex(int selected, int count, int wheelDelta);

}  // namespace qx
