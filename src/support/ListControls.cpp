/*
 * Computes geometry, scroll positions and key decisions from the values passed in; no function
 * keeps state between calls. Most stand alone, but ScrollArrowSize sizes the triangles of
 * ComputeScrollArrows, and ComputePopupFooter takes a height and footer line height such as
 * ComputePopupLayout returns. Products of an item count and an item height are formed in 64 bits
 * and narrowed to int only once bounded.
 */
#include "support/ListControls.h"

#include <algorithm>

#include "support/tools.h"

namespace qx {

std::vector<String> FilterDroppedPaths(const std::vector<String>& paths, bool allowFolders,
                                       const std::function<bool(const String&)>& isFile,
                                       const std::function<void(const String&)>& onRejected) {
  std::vector<String> kept;
  kept.reserve(paths.size());
  for (const String& p : paths) {
    // With allowFolders isFile is not called at all; without it, an empty isFile rejects every
    // path.
    if (allowFolders || (isFile && isFile(p))) {
      kept.push_back(p);
    } else if (onRejected) {
      onRejected(p);
    }
  }
  return kept;
}

int ScrollArrowSize(int arrowRightPadding) {
  const int base = arrowRightPadding * 3 / 11;
  int s = base - 2;
  // Judged on the value before the reduction, so the size always comes out even.
  if (base < 4 || base % 2 != 0) --s;
  return std::max(s, 0);
}

TScrollArrows ComputeScrollArrows(const TScrollArrowInput& in) {
  TScrollArrows r;
  if (in.count <= 0 || in.height <= 0 || in.itemHeight <= 0) return r;
  const int s = ScrollArrowSize(in.rightPadding);
  const int x0 = in.width - in.rightPadding;
  // The apex lies midway along the base of 2 * s + 6 and s + 3 away from it, so both sides slope
  // at 45 degrees.
  const int apexX = x0 + s + 3;
  const int right = x0 + 2 * s + 6;
  if (in.topIndex > 0) {
    const int y = in.topPadding;
    r.up = std::array<TPoint2, 3>{TPoint2{x0, y}, TPoint2{right, y}, TPoint2{apexX, y - s - 3}};
  }
  // Height - 1 is the last pixel row: with height 100 and items of 20, 99 / 20 adds 4, where 100 /
  // 20 would name an item just out of view.
  const int bottomItem = in.topIndex + (in.height - 1) / in.itemHeight;
  if (bottomItem < in.count && bottomItem != in.count - 1) {
    const int y = in.height - in.bottomPadding;
    r.down = std::array<TPoint2, 3>{TPoint2{x0, y}, TPoint2{right, y}, TPoint2{apexX, y + s + 3}};
  }
  return r;
}

int WheelTopIndex(int topIndex, int count, int wheelDelta, int scrollLines) {
  if (count <= 0) return 0;
  if (scrollLines <= 0) scrollLines = 1;
  // The division truncates towards zero, so a delta smaller than 120 either way moves nothing.
  const long long step = static_cast<long long>(wheelDelta / 120) * scrollLines;
  long long top = static_cast<long long>(topIndex) - step;
  top = std::clamp<long long>(top, 0, count - 1);
  return static_cast<int>(top);
}

std::vector<TPoint2> TileOrigins(int tileWidth, int tileHeight, const TRect2& region) {
  std::vector<TPoint2> r;
  if (tileWidth <= 0 || tileHeight <= 0 || region.Empty()) return r;
  const int left = std::max(region.left, 0);
  const int top = std::max(region.top, 0);
  if (region.right <= left || region.bottom <= top) return r;
  // Rounds down to the tile holding the region's corner: left 25 with tiles 10 wide starts at 20.
  for (int y = top / tileHeight * tileHeight; y < region.bottom; y += tileHeight)
    for (int x = left / tileWidth * tileWidth; x < region.right; x += tileWidth) r.push_back({x, y});
  return r;
}

TRect2 AreaBelowItems(int count, int topIndex, int itemHeight, int width, int height) {
  const long long covered =
      static_cast<long long>(std::max(count - topIndex, 0)) * std::max(itemHeight, 0);
  if (covered >= height || width <= 0) return {};
  return {0, static_cast<int>(covered), width, height};
}

TPopupLayout ComputePopupLayout(const TPopupMeasures& m) {
  auto s = [&](int v) { return MulDivNearest(v, m.dpi, 96); };
  TPopupLayout r;
  const int widest = std::max({m.widestSuggestion, m.contextWidth, m.extraWidth});
  // The minimum is applied last. At 96 dpi a widest text of 50 gives 72, raised to 120, and one of
  // 900 gives 922, cut to 700.
  r.width = std::max(std::min(widest + s(22), s(700)), s(120));
  r.itemHeight = std::max(m.tallestSuggestion, m.referenceHeight) + s(3);
  r.footerLineHeight = r.itemHeight + s(3);
  r.extraHeight = m.hasExtra ? r.footerLineHeight : 0;
  const long long natural = static_cast<long long>(std::max(m.count, 0)) * r.itemHeight +
                            r.footerLineHeight + r.extraHeight + 4;
  // The cap grows with the extra line, so showing it takes no room from a list already at full
  // height.
  r.height = static_cast<int>(std::min<long long>(s(400) + r.extraHeight, natural));
  r.list = {2, 1, 2 + r.width - 4, 1 + r.height - r.footerLineHeight - r.extraHeight - 2};
  return r;
}

TPopupFooter ComputePopupFooter(int height, int footerLineHeight, bool hasExtra) {
  TPopupFooter f;
  f.contextY = height - footerLineHeight + 4;
  f.extraY = height - 2 * footerLineHeight + 8;
  // The separator goes just above the topmost footer line: for height 200 and lines of 20, at 166
  // above extraY 168, or at 183 above contextY 184.
  f.separatorY = hasExtra ? height + 6 - 2 * footerLineHeight : height + 3 - footerLineHeight;
  return f;
}

TPopupKeyAction PopupKeyAction(int vk, bool ctrl, bool shift, bool alt, bool hasSelection) {
  constexpr int kBack = 0x08, kReturn = 0x0D, kEscape = 0x1B, kSpace = 0x20, kLeft = 0x25,
                kRight = 0x27;
  switch (vk) {
    case kBack: return hasSelection ? TPopupKeyAction::PassOn : TPopupKeyAction::Hide;
    case kReturn: return TPopupKeyAction::Select;
    case kEscape: return TPopupKeyAction::Hide;
    case kLeft:
    case kRight: return TPopupKeyAction::SoftSelect;
    case kSpace: return (ctrl && !shift && !alt) ? TPopupKeyAction::Update : TPopupKeyAction::PassOn;
    default: return TPopupKeyAction::PassOn;
  }
}

int WheelSelectIndex(int selected, int count, int wheelDelta) {
  if (count <= 0) return -1;
  // With nothing selected (-1), a turn either way lands on item 0 after clamping.
  const int next = wheelDelta <= 0 ? selected + 1 : selected - 1;
  return std::clamp(next, 0, count - 1);
}

}  // namespace qx
