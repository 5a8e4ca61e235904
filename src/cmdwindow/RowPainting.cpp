// Result row painting plan: colours, positions, titles and shortening.
#include "cmdwindow/RowPainting.h"

#include <algorithm>

#include "support/tools.h"

namespace qx {

// A selected row gets exactly one of fillSelection and blendSelection; an unselected row gets
// neither.
TRowBackground RowBackground(bool selected, bool listHasPicture, const TSettings& settings, const TSkinState& skin) {
  TRowBackground b;
  b.fillBack = !listHasPicture;
  b.backColor = static_cast<uint32_t>(settings.textbackcolor);
  if (!selected) {
    b.fontColor = skin.listTextColor;
    return b;
  }
  b.fontColor = skin.listFocusTextColor;
  b.selectionColor = skin.listFocusBgColor;
  const int opacity = settings.listselectopacity;
  // Blending needs a list picture, an opacity from 0 to 254 and skintype 4 or higher. Opacity 255,
  // like a value outside the range, takes the solid fill instead.
  if (listHasPicture && opacity >= 0 && opacity <= 254 && settings.skintype >= 4) {
    b.blendSelection = true;
    b.opacity = opacity;
  } else {
    b.fillSelection = true;
  }
  return b;
}

uint32_t ListTitleColor(const TSettings& settings) {
  if (settings.listtitlecolor == kAutoListTitleColor)
    return ContrastShade(static_cast<uint32_t>(settings.textbackcolor), 138);
  return static_cast<uint32_t>(settings.listtitlecolor);
}

TRowLayout LayoutRow(const TRowLayoutInput& in, const TSettings& set, const TSkinState& skin, const TDpi& dpi) {
  TRowLayout o;
  const int L = in.r.left, T = in.r.top;
  o.largeRows = set.listrowheight > 32;
  o.twoLine = o.largeRows && set.listrowmode != 1;
  o.x0 = o.largeRows ? dpi.Scale(39) + skin.listIconPaddingRight : dpi.Scale(20);
  if (o.twoLine) {
    o.y1 = dpi.Scale(1);
    o.y2 = std::max(dpi.Scale(17), in.titleOffset);
    o.resetFontSize = set.listfontsize;
  } else if (o.largeRows) {
    o.y1 = o.y2 = 0;
  } else {
    o.y1 = o.y2 = dpi.Scale(2);
    if (set.listfontsize > 10) o.smallIconShift = dpi.Scale(1);
  }

  // The pin picture takes room from the right when this row lies beside it.
  const int rowCentre = T + in.r.Height() / 2;
  // A row counts as beside the pin when its centre is strictly below the pin's top: a row from 100
  // to 120 has centre 110, so pinTop 105 cuts and pinTop 110 does not. The cut narrows the first
  // line and moves the number, while normalEdge ignores it.
  const int pinCut = in.pinVisible && !set.righttextnoalign && rowCentre > in.pinTop ? in.pinWidth : 0;
  const int normalEdge = in.r.right - in.r.left - dpi.Scale(3);
  const int firstLineEdge =
      in.hasNumber ? in.r.right - in.r.left - in.digitWidth - dpi.Scale(18) - pinCut : normalEdge;

  if (in.isHeader) {
    o.header = o.twoLine ? TTextSpot{L + dpi.Scale(4), T + in.headerOffset, firstLineEdge}
                         : TTextSpot{L + dpi.Scale(2), T + o.y1, firstLineEdge};
    return o;
  }
  const int textX = set.listicons ? L + o.x0 : L + dpi.Scale(3);
  o.text = {textX, T + o.y1, firstLineEdge};
  if (o.largeRows) {
    // The icon takes the room the scale gives it, as the input line's icon does.
    o.iconSize = dpi.Scale(32);
    o.iconX = L + dpi.Scale(4) + skin.listIconPaddingLeft;
    o.iconY = T + in.r.Height() / 2 - dpi.Scale(32) / 2;
  } else {
    o.iconSize = dpi.Scale(16);
    o.iconX = L + dpi.Scale(1);
    o.iconY = T + in.r.Height() / 2 + o.smallIconShift - dpi.Scale(16) / 2;
  }
  o.titleOnSecondLine = o.twoLine;
  o.title = o.twoLine ? TTextSpot{textX, T + o.y2, normalEdge} : TTextSpot{textX, T + o.y1, firstLineEdge};
  // Where Scale returns its argument, with client and row width 400, a digit width of 8 and no
  // pin, the number starts at 382 while the first line's edge is 374, which leaves a gap of 8.
  if (in.hasNumber)
    o.number = {in.listClientWidth - pinCut - in.digitWidth - dpi.Scale(10), T + o.y1, normalEdge};
  return o;
}

String ShortenShownPath(StringView rowText, StringView browsedPath, int inputLineWidth) {
  // A line not laid out yet has no width: every path counts as too long.
  const size_t limit = inputLineWidth > 0 ? static_cast<size_t>(inputLineWidth / 9.5) : 0;
  if (!IsLocalPathLike(browsedPath) || browsedPath.size() <= limit) return String(rowText);
  const size_t last = browsedPath.find_last_of(u"/\\");
  // Zero is ruled out because last - 1 would wrap round to the largest size_t.
  if (last == StringView::npos || last == 0) return String(rowText);
  const size_t before = browsedPath.find_last_of(u"/\\", last - 1);
  if (before == StringView::npos || before == 0) return String(rowText);
  return ReplaceAll(rowText, browsedPath.substr(0, before), u"... ");
}

String ShownRowText(StringView rowText, StringView browsedPath, int inputLineWidth) {
  return ReplaceAll(ShortenShownPath(rowText, browsedPath, inputLineWidth), u"\r\n", u"");
}

String ShortenTitleToFit(StringView title, int available, const TextWidthFn& width) {
  const bool dashed = StartsWith(title, u" - ");
  const StringView body = dashed ? title.substr(3) : title;
  String text(title);
  if (!IsLocalPathLike(body) || width(text) <= available) return text;
  const String head = dashed ? u" - ..." : u"...";
  // The ellipsis takes the place of the body's first three characters, so C:\Temp\a.txt starts the
  // search as ...Temp\a.txt.
  const size_t keepFrom = dashed ? 6 : 3;
  const String tail = title.size() > keepFrom ? String(title.substr(keepFrom)) : String();
  // Whole characters leave behind "...", never half of one. Removing them
  // only narrows the text, so the fewest removals that fit are found by halving.
  const std::vector<size_t> at = CharacterBoundaries(tail);
  size_t lo = 0, hi = at.size() - 1;
  // The answer stays between lo and hi. With entries 0 to 4, mid is 2; if that fits, hi becomes 2,
  // and if 1 then does not, lo becomes 2 and the search ends after two measurements. The last
  // entry is taken unmeasured when nothing earlier fits.
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (width(head + tail.substr(at[mid])) <= available)
      hi = mid;
    else
      lo = mid + 1;
  }
  return head + tail.substr(at[lo]);
}

// The first matching rule wins: a leading minus comes before the clip test, and the calculator
// after both. A null item simply fails the cast, and a failed calculation falls through to the
// looked-up title.
String RowTitle(StringView shownText, const TListObject* item, const String& lookedUpTitle,
                const TSettings& settings, RowTitlePort& port) {
  const String shown(shownText);
  if (StartsWith(shown, u"-")) return port.MinusCommandHint(shown);
  if (auto* clip = dynamic_cast<const TMyClipItem*>(item)) return port.FormatCaptureTime(clip->ts);
  if (!settings.calcchar.empty() && !shown.empty() && shown[0] == settings.calcchar[0]) {
    String result;
    if (port.Calculate(shown.substr(1), result)) return u"Calculator result: " + result;
  }
  return lookedUpTitle;
}

String PaintedTitle(StringView rowText, const String& title, bool twoLine) {
  const String marked = MarkMultiLine(rowText, title);
  return twoLine ? marked : u" - " + marked;
}

bool RowAllowsNetwork(StringView rowText, const TSettings& settings, bool listShowsTypedFolder) {
  return settings.listnetworkicons || (listShowsTypedFolder && rowText != u"\\\\");
}

int RowIconSize(const TSettings& settings) {
  // The limit of 32 must match largeRows in LayoutRow, or the icon looked up would not suit the
  // size laid out for it.
  return settings.listrowheight > 32 ? kIconSizeLarge : kIconSizeSmall;
}

TSelectionOverlayState::Step TSelectionOverlayState::Next(int width, int height, uint32_t color, int opacity) {
  Step s;
  s.refill = !filled_ || width != width_ || height != height_ || color != color_;
  width_ = width;
  height_ = height;
  color_ = color;
  filled_ = true;
  const int clamped = std::clamp(opacity, 0, 255);
  s.alpha = static_cast<uint8_t>(clamped);
  // Comparing the clamped value means 300 followed by 255 sets no new alpha, as both come to 255.
  s.newAlpha = !alphaSet_ || clamped != opacity_;
  opacity_ = clamped;
  alphaSet_ = true;
  return s;
}

}  // namespace qx
