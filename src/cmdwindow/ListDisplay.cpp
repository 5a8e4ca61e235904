// Layout rules of the result list; the Windows layer applies them.
#include "cmdwindow/ListDisplay.h"

#include <algorithm>
#include <cmath>

#include "store/GlobalLists.h"

namespace qx {

// Tries the types one by one. Null and items of other types give nullptr, so callers have to check
// the result.
std::unique_ptr<TListObject> CloneItem(const TListObject* ob) {
  if (auto* shell = dynamic_cast<const TMyShellItem*>(ob)) return shell->Clone();
  if (auto* window = dynamic_cast<const TMyWindowItem*>(ob)) return window->Clone();
  if (auto* clip = dynamic_cast<const TMyClipItem*>(ob)) return clip->Clone();
  if (auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(ob)) return fuzzy->Clone();
  return nullptr;
}

namespace {

// The fields a look depends on, each closed by a character no field holds.
bool AppendItemKey(const TListObject* ob, String& key) {
  // Without an end mark the fields "ab", "c" and "a", "bc" would build the same key. The leading
  // letter keeps the item types apart in the same way.
  constexpr char16_t kEnd = u'\x1F';
  auto add = [&](StringView field) {
    key += field;
    key += kEnd;
  };
  if (!ob) {
    add(u"-");
  } else if (auto* shell = dynamic_cast<const TMyShellItem*>(ob)) {
    add(u"s");
    add(shell->name);
    add(shell->root);
    add(shell->path);
    add(FromUtf8(shell->ps));
  } else if (auto* window = dynamic_cast<const TMyWindowItem*>(ob)) {
    add(u"w");
    add(IntToStr(static_cast<int64_t>(window->hand)));
    add(window->name);
  } else if (auto* word = dynamic_cast<const TExeWord*>(ob)) {
    add(u"k");
    add(word->keywords);
    add(word->command);
    add(word->parameters);
    add(word->comment);
    add(word->iconpath);
    add(IntToStr(word->iconidx));
  } else if (auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(ob)) {
    add(u"f");
    add(fuzzy->name);
    // The wrapped item is appended in turn, so a fuzzy item has a key only if its inner item has
    // one.
    return AppendItemKey(fuzzy->obj.get(), key);
  } else {
    // The key may already be partly filled at this point; RowLookKey throws it away.
    return false;
  }
  return true;
}

}  // namespace

// Equal keys mean equal text and equal fields. No value means the item's type is unknown here, so
// the look can't be compared by key.
std::optional<String> RowLookKey(StringView text, const TListObject* item) {
  String key(text);
  key += u'\x1F';
  if (!AppendItemKey(item, key)) return std::nullopt;
  return key;
}

// Header, a, b, header, c gives "", "1", "2", "", "3". Headers and rows after the ninth numbered
// one keep an empty text.
std::vector<String> ListRowNumbers(const std::vector<String>& rows) {
  std::vector<String> numbers(rows.size());
  int next = 1;
  for (size_t i = 0; i < rows.size() && next <= 9; ++i)
    if (!IsHeaderRow(rows[i])) numbers[i] = IntToStr(next++);
  return numbers;
}

String JoinedRowText(const std::vector<String>& rows) { return JoinLines(rows); }

TRowMetrics MeasureRowMetrics(const TSettings& s, int fontHeight, int titleFontHeight, const TDpi& dpi) {
  TRowMetrics m;
  m.listrowheight = s.listrowheight;
  const int h = fontHeight;
  // One-line rows. The setting is in unscaled units and the font in pixels, hence the conversions.
  // At scale one, a setting of 10 with a font height of 12 needs 14 and is raised to the floor of
  // 17.
  if (s.listrowheight <= 32 || s.listrowmode == 1) {
    m.rowTextHeight = 1;
    const int floor = s.listrowheight <= 32 ? 17 : 33;
    if (dpi.Scale(m.listrowheight) < h + dpi.Scale(2))
      m.listrowheight = std::max(dpi.Unscale(h + dpi.Scale(2)), floor);
    return m;
  }
  // Two-line rows: the text line, then the title line in the size-8 font.
  m.rowTextHeight = h + dpi.Scale(2);
  // Without titles t is negative and takes back one of the two spare units, so at scale one the
  // row needs just h + 1.
  const int t = s.listtitles ? titleFontHeight : -dpi.Scale(1);
  if (dpi.Scale(m.listrowheight) < m.rowTextHeight + t) m.listrowheight = dpi.Unscale(m.rowTextHeight + t);
  // Centres the text line and lifts it a little: at scale one, row height 40 and h 16 give (40 -
  // 16) / 2 - 1 = 11.
  m.rowTextTop = (dpi.Scale(m.listrowheight) - h) / 2 - dpi.Scale(1);
  return m;
}

// An explicit height wins over the row count. Otherwise the list has room for maxvisible rows, or
// shrinks to its content: 3 rows of 20 with maxvisible 10 take 60 instead of 200, plus extra for
// tall rows.
int ListPanelHeight(const TListPanelInput& in, const TSettings& s, const TDpi& dpi) {
  const int extra = s.listrowheight < 33 ? 0 : dpi.Scale(1);
  int height;
  if (in.newHeight >= 1)
    height = in.newHeight - 2 * in.listBorder;
  else if (s.listfixedsize || !in.callerIsList || in.customVisible)
    height = extra + in.rowHeight * s.maxvisible;
  else
    height = extra + in.rowHeight * std::min(in.rowCount, s.maxvisible);
  // The pinned list can raise the height, even an explicit one, unless the size is fixed.
  if (!s.listfixedsize && s.pin && in.pinVisible) height = std::max(height, in.pinHeight);
  // A very small explicit height goes negative once both borders are taken off.
  return std::max(height, 0);
}

TListPlace ListWindowPlace(const TListPlaceInput& in, const TDpi& dpi) {
  TListPlace p;
  p.left = in.launcherLeft + dpi.Scale(in.skinListLeft);
  // As one window, the list overlaps the launcher's lower border and is not moved above it.
  if (in.oneWindow) {
    p.top = in.launcherTop + in.launcherHeight - in.windowBorder;
    return p;
  }
  const int offset = in.skinListTop != 0 ? in.skinListTop : dpi.Scale(1) + in.launcherHeight;
  p.top = in.launcherTop + offset;
  // The monitor's own edges, so that a monitor that does not start at the
  // virtual screen's top is measured from where it starts.
  if (in.monitorBottom < in.launcherTop + offset + in.windowHeight) {
    // Moves the list above the launcher only if it fits there. With launcher top 900, offset 60,
    // window height 300 and a monitor from 0 to 1080, the bottom would be 1260, so the top becomes
    // 599. If neither side has room, it stays below.
    const int above = in.launcherTop - in.windowHeight - 1;
    if (above > in.monitorTop) p.top = above;
  }
  return p;
}

int ListPictureSkinHeight(int skinImageHeight, bool oneWindow, int windowBorder, int listBorder, const TDpi& dpi) {
  if (oneWindow) return skinImageHeight;
  return skinImageHeight + dpi.Scale(2) + windowBorder + listBorder;
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. This holds below zero too: -2.5 has
// floor -3, which is odd, so the result is -2.
int RoundHalfEven(double v) {
  const double lower = std::floor(v);
  const double rest = v - lower;
  double r = lower;
  if (rest > 0.5) r = lower + 1;
  else if (rest == 0.5) r = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
  return static_cast<int>(r);
}

namespace {

// A tiling offset moved by whole copies into (-size, 0]: the same tiling,
// started from the first copy that reaches the area's corner.
int TileStart(int offset, int size) {
  if (size <= 0) return 0;
  // The remainder takes the sign of the offset, so only positive ones need a step back: with size
  // 100, 30 becomes -70 and -130 becomes -30.
  int r = offset % size;
  if (r > 0) r -= size;
  return r;
}

// The picture scaled to cover an area of width x height, centred on it.
TPictureDraw Cover(int pictureWidth, int pictureHeight, int width, int height) {
  // The larger ratio leaves no gap; the other direction overflows evenly on both sides. A 100 x 50
  // picture on 200 x 200 scales by 4 to 400 x 200 with left -100. The picture's size must not be
  // zero, which PlaceListPicture checks.
  const double scale = std::max(static_cast<double>(width) / pictureWidth, static_cast<double>(height) / pictureHeight);
  TPictureDraw d;
  d.width = RoundHalfEven(pictureWidth * scale);
  d.height = RoundHalfEven(pictureHeight * scale);
  d.left = (width - d.width) / 2;
  d.top = (height - d.height) / 2;
  return d;
}

}  // namespace

// Coordinates in p.list count from the list's corner, those in p.launcher from the launcher
// picture's. applies is set only at the end, so an unknown position or an empty picture returns
// before it.
TListPicturePlace PlaceListPicture(const TListPictureInput& in) {
  TListPicturePlace p;
  const int pw = in.pictureWidth, ph = in.pictureHeight;
  if (!in.positioned || pw <= 0 || ph <= 0) return p;
  const int lw = std::max(in.listWidth, 0), lh = std::max(in.listHeight, 0);
  const int skinH = in.skinHeight;
  const String& pos = in.position;
  if (pos == u"merge") {
    // The list goes on where the launcher's picture ends.
    p.backgroundWidth = pw;
    p.backgroundHeight = ph;
    p.list = {0, -skinH, pw, ph, false};
  } else if (pos == u"center") {
    p.backgroundWidth = pw;
    p.backgroundHeight = ph;
    p.list = {TileStart((lw - pw) / 2, pw), TileStart((lh - ph) / 2, ph), pw, ph, true};
  } else if (pos == u"centermerge") {
    // One copy centred on launcher and list together, measured from the top
    // of the launcher's picture; the list sees the same tiling skinH lower.
    const int left = lw / 2 - pw / 2;
    // With lh 200, skinH 60 and ph 100 the top is 70 + 60 - 50 = 80, which puts the picture's
    // middle at 130, half of the joint height 260. The list sees that copy at 20, so its tiling
    // starts at -80.
    const int top = (lh - skinH) / 2 + skinH - ph / 2;
    p.backgroundWidth = lw;
    p.backgroundHeight = lh;
    p.list = {TileStart(left, pw), TileStart(top - skinH, ph), pw, ph, true};
    p.launcherShares = true;
    p.launcher = {TileStart(left, pw), TileStart(top, ph), pw, ph, true};
  } else if (pos == u"cover") {
    // Scaled once for the joint height, then moved up by skinH for the list, so that both parts
    // show one continuous picture.
    const TPictureDraw whole = Cover(pw, ph, lw, lh + skinH);
    p.backgroundWidth = lw;
    p.backgroundHeight = lh;
    p.list = whole;
    p.list.top -= skinH;
    p.launcherShares = true;
    p.launcher = whole;
    p.halftone = true;
  } else if (pos == u"coverlist") {
    p.backgroundWidth = lw;
    p.backgroundHeight = lh;
    p.list = Cover(pw, ph, lw, lh);
    p.halftone = true;
  } else {
    return p;
  }
  p.applies = true;
  return p;
}

// Starts below the header when there is one. The clamp gives 0 for an empty list too, so the
// result is not proof that such a row exists.
int FirstSelectedRow(bool pinnedShown, int pinnedCount, const TSettings& s, int rowCount) {
  int row;
  if (pinnedShown && pinnedCount > 0)
    row = s.comboheaders && s.pinnedheader ? 1 : 0;
  else
    row = s.comboheaders ? 1 : 0;
  return std::max(0, std::min(row, rowCount - 1));
}

// The corner is tested first because it lies in both strips. With width 200 and grip 5 the right
// strip covers x from 195 to 199.
TDragZone DragZoneAt(int x, int y, int width, int height, int grip) {
  const bool right = x >= width - grip && x < width;
  const bool bottom = y >= height - grip && y < height;
  if (right && bottom) return TDragZone::Corner;
  if (right && y >= 0) return TDragZone::Right;
  if (bottom && x >= 0) return TDragZone::Bottom;
  return TDragZone::None;
}

// The corner counts as left only when both directions have moved in. With width 200 and slack 10,
// x = 189 has left the right edge and 190 has not.
bool DragLeftItsEdge(TDragZone zone, int x, int y, int width, int height, int slack) {
  switch (zone) {
    case TDragZone::Right: return x < width - slack;
    case TDragZone::Bottom: return y < height - slack;
    case TDragZone::Corner: return x < width - slack && y < height - slack;
    default: return false;
  }
}

}  // namespace qx
