// Result rows painted with GDI from the portable plan.
#include "cmdwindow/win/RowPainting_win.h"

#include <oleauto.h>

#include "support/win/DelayLoad.h"
#include "ui/ShapedText.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// The device context's own brush takes the colour: no brush is made per fill.
void Fill(HDC dc, const RECT& r, COLORREF color) {
  SetDCBrushColor(dc, color);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// Drawn like the edit fields draw (one glyph for an emoji), and cut by whole
// characters with "..." at the spot's right edge.
void DrawAt(HDC dc, const String& text, const TTextSpot& spot, int bottom) {
  DrawCutText(dc, text, spot.x, spot.y, spot.clipRight, spot.y, bottom);
}

}  // namespace

// Stretches one solid bitmap of the rectangle's size over the target with a constant alpha.
// Returns false for an empty rectangle or when GDI refuses, and the target then stays as it was.
bool TSelectionOverlay::Draw(HDC target, const RECT& r, COLORREF color, int opacity) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  const auto step = state_.Next(w, h, color, opacity);
  // The second test retries after a failed creation: the state may see no change although there is
  // no bitmap to blend.
  if (step.refill || !bitmap_) {
    // Made from target, not from a memory DC: a fresh memory DC holds a monochrome bitmap and
    // would give a bitmap without colours.
    bitmap_.reset(CreateCompatibleBitmap(target, w, h));
    if (!bitmap_) return false;
    HDC mem = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(mem, bitmap_.get());
    Fill(mem, RECT{0, 0, w, h}, color);
    // The bitmap has to leave this DC before it can be selected into the one used for blending.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  if (step.newAlpha) blend_.SourceConstantAlpha = step.alpha;
  HDC mem = CreateCompatibleDC(target);
  if (!mem) return false;
  HGDIOBJ old = SelectObject(mem, bitmap_.get());
  const BOOL ok = AlphaBlend(target, r.left, r.top, w, h, mem, 0, 0, w, h, blend_);
  SelectObject(mem, old);
  DeleteDC(mem);
  return ok != FALSE;
}

// The whole part of ts counts days and the fraction is the time of day: 1.5 is noon on 1899-12-31.
String FormatCaptureTime(double ts) {
  // By its address: oleaut32 loads on first use, and its loading thunk would
  // not pass the date on.
  using ToSystemTime = decltype(&::VariantTimeToSystemTime);
  static const auto toSystemTime =
      reinterpret_cast<ToSystemTime>(FunctionOnFirstUse("oleaut32.dll", "VariantTimeToSystemTime"));
  SYSTEMTIME st{};
  if (!toSystemTime || !toSystemTime(ts, &st)) return {};
  wchar_t time[80] = {}, date[80] = {};
  if (!GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, time, 80) ||
      !GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 80, nullptr))
    return {};
  return FromW(time) + u" - " + FromW(date);
}

int TextWidth(HDC dc, const String& text) { return ShapedTextWidth(dc, text); }

// Paints from back to front: background, selection, text, title, number. The row is taken by value
// because its layout is completed here.
void PaintResultRow(HDC dc, TRowPaint row, const TSettings& set, const TSkinState& skin, const TDpi& dpi,
                    TSelectionOverlay& overlay) {
  TRowLayoutInput& in = row.layout;
  const RECT rect{in.r.left, in.r.top, in.r.right, in.r.bottom};
  const TRowBackground back = RowBackground(row.selected, row.listHasPicture, set, skin);
  if (back.fillBack) Fill(dc, rect, back.backColor);
  if (back.fillSelection) Fill(dc, rect, back.selectionColor);
  // Blending mixes with the pixels already in dc, so the background fill has to come first.
  if (back.blendSelection) overlay.Draw(dc, rect, back.selectionColor, back.opacity);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, back.fontColor);
  if (row.rowText.empty()) return;

  // Both exits below put the old font back, so dc does not keep a font that the caller may delete.
  HGDIOBJ oldFont = SelectObject(dc, row.font);
  in.isHeader = StartsWith(row.rowText, u"===");
  in.hasNumber = set.shownumbersinlist && !row.number.empty();
  // Zero means not measured yet. The list font must already be selected, as the width is taken
  // from dc.
  if (in.digitWidth == 0) in.digitWidth = TextWidth(dc, u"9");
  const TRowLayout l = LayoutRow(in, set, skin, dpi);

  if (in.isHeader) {
    SelectObject(dc, row.boldFont);
    DrawAt(dc, row.rowText, l.header, in.r.bottom);
    SelectObject(dc, oldFont);
    return;
  }
  SelectObject(dc, set.listbolditems ? row.boldFont : row.font);
  DrawAt(dc, row.shownText, l.text, in.r.bottom);
  // Measured while the font that drew the text is still selected; a bold row is wider, and a title
  // on the same line starts after this width.
  const int shownWidth = TextWidth(dc, row.shownText);

  if (set.listicons && row.icon)
    DrawIconEx(dc, l.iconX, l.iconY, row.icon, l.iconSize, l.iconSize, 0, nullptr, DI_NORMAL);

  if (set.listtitles && !row.title.empty()) {
    SelectObject(dc, row.titleFont ? row.titleFont : row.font);
    SetTextColor(dc, ListTitleColor(set));
    TTextSpot spot = l.title;
    if (!l.titleOnSecondLine) spot.x += shownWidth;
    String title = PaintedTitle(row.rowText, row.title, l.titleOnSecondLine);
    if (set.fullpathlist) {
      // For a row from 0 to 400, a scaled margin of 3 and a title at 150, 247 pixels remain. The
      // measuring uses the title font selected above.
      const int available = (in.r.right - in.r.left) - dpi.Scale(3) - spot.x;
      title = ShortenTitleToFit(title, available, [dc](const String& t) { return TextWidth(dc, t); });
    }
    DrawAt(dc, title, spot, in.r.bottom);
  }
  if (in.hasNumber) {
    SelectObject(dc, row.font);
    SetTextColor(dc, skin.listTextColor);
    DrawAt(dc, row.number, l.number, in.r.bottom);
  }
  SelectObject(dc, oldFont);
}

}  // namespace qx
