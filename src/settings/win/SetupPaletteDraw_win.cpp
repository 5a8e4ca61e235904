/*
 * Paints tabs, column headers and pop-up menu items with plain GDI calls, while colours and
 * geometry come from the palette helpers. Rectangles are converted between the palette's type and
 * RECT on the way in and out. The drawing helpers put back the text colour, background mode and
 * brush colour they change, so one DC serves several items in a row. The menu painter wraps the
 * item functions in callbacks that select its font first, because those functions measure and draw
 * with whatever font the DC holds.
 */
#include "settings/win/SetupPaletteDraw_win.h"

#include <algorithm>
#include <iterator>

#include "support/tools.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace qx {
namespace {

COLORREF Colour(uint32_t value) { return static_cast<COLORREF>(ResolveColor(value)); }

void Fill(HDC dc, const RECT& r, COLORREF c) {
  // SetDCBrushColor needs no brush to create and free.
  const COLORREF old = SetDCBrushColor(dc, c);
  // The stock brush paints in the colour just set. FillRect leaves out the right and bottom edges,
  // so adjoining rectangles do not overlap.
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  SetDCBrushColor(dc, old);
}

RECT ToRect(const TRect2& r) { return {r.left, r.top, r.right, r.bottom}; }
TRect2 FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Writes text with a transparent background and the given colour, leaving
// the DC as it was.
void Text(HDC dc, const String& text, RECT r, COLORREF color, UINT format) {
  // In opaque mode the text would paint its own background over the face already filled.
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, color);
  DrawTextW(dc, W(text), int(text.size()), &r, format);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

}  // namespace

void DrawPaletteTab(HDC dc, const RECT& r, const String& caption, bool active, const TDialogColors& colors) {
  Fill(dc, r, Colour(TabColor(active, colors)));
  // The captions carry "&&" for one ampersand, so prefixes are processed.
  Text(dc, caption, r, GetSysColor(COLOR_WINDOWTEXT), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void DrawPaletteHeaderItem(HDC dc, const RECT& r, const String& caption, TColumnAlign align,
                           const TDialogColors& colors, COLORREF textColor, const TDpi& dpi) {
  const THeaderColors shades = HeaderColors(colors);
  // The face goes first, since filling it later would cover the lines and the caption.
  Fill(dc, r, Colour(shades.fill));
  const THeaderLines lines = HeaderLineRects(FromRect(r), dpi);
  Fill(dc, ToRect(lines.left), Colour(shades.line));
  Fill(dc, ToRect(lines.bottom), Colour(shades.line));
  const UINT alignFlag = align == TColumnAlign::Right ? DT_RIGHT : align == TColumnAlign::Center ? DT_CENTER : DT_LEFT;
  Text(dc, caption, ToRect(HeaderTextRect(FromRect(r), align)), textColor,
       alignFlag | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

LRESULT PaletteHeaderCustomDraw(NMCUSTOMDRAW& cd, const TDialogColors& colors, COLORREF textColor,
                                const TDpi& dpi) {
  // Without this answer the header sends no per-item stage, and nothing below would run.
  if (cd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (cd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  wchar_t text[260] = {};
  HDITEMW item{};
  item.mask = HDI_TEXT | HDI_FORMAT;
  item.pszText = text;
  item.cchTextMax = int(std::size(text));
  String caption;
  TColumnAlign align = TColumnAlign::Left;
  // At the item stage dwItemSpec is the column index. If the header cannot answer, the item is
  // still painted, left-aligned and without a caption.
  if (SendMessageW(cd.hdr.hwndFrom, HDM_GETITEMW, cd.dwItemSpec, reinterpret_cast<LPARAM>(&item))) {
    caption = FromW(text);
    // The format also carries flags such as HDF_STRING, so only the alignment bits are compared.
    const int fmt = item.fmt & HDF_JUSTIFYMASK;
    align = fmt == HDF_RIGHT ? TColumnAlign::Right : fmt == HDF_CENTER ? TColumnAlign::Center : TColumnAlign::Left;
  }
  DrawPaletteHeaderItem(cd.hdc, cd.rc, caption, align, colors, textColor, dpi);
  return CDRF_SKIPDEFAULT;
}

void DrawPaletteMenuItem(HDC dc, const RECT& r, const String& caption, bool selected,
                         const TDialogColors& colors, const TDpi& dpi) {
  const TMenuItemColors c = MenuItemColors(selected, colors);
  Fill(dc, r, Colour(c.back));
  SIZE wg{};
  // The height depends on the selected font and not on the letters, so an empty caption gets the
  // same layout height.
  GetTextExtentPoint32W(dc, L"Wg", 2, &wg);
  const TMenuItemLayout layout = MenuItemLayout(FromRect(r), wg.cy, dpi);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, Colour(c.text));
  TextOutW(dc, layout.textX, layout.textY, W(caption), int(caption.size()));
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  Fill(dc, ToRect(layout.bar), Colour(c.bar));
}

int MeasurePaletteMenuItem(HDC dc, const String& caption, const TDpi& dpi) {
  SIZE size{};
  GetTextExtentPoint32W(dc, W(caption), int(caption.size()), &size);
  return MenuItemWidth(size.cx, dpi);
}

TPaletteMenuPainter::TPaletteMenuPainter(int32_t darkmode)
    : colors_(DialogColorsFor(darkmode)), dpi_{IsScaledBuild(), ScreenPixelsPerInch()} {
  NONCLIENTMETRICSW metrics{};
  // The size must be filled in before the call, which rejects a structure without it.
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  metrics.lfMenuFont.lfWeight = FW_NORMAL;
  font_.reset(::CreateFontIndirectW(&metrics.lfMenuFont));
}

TMenuPainter TPaletteMenuPainter::Painter() const {
  if (!font_) return {};
  TMenuPainter painter;
  // Both callbacks hold a bare this, so copies of the returned painter work only while this object
  // stays at its address.
  painter.measure = [this](HDC dc, const String& text) {
    const HGDIOBJ old = ::SelectObject(dc, font_.get());
    SIZE wg{};
    ::GetTextExtentPoint32W(dc, L"Wg", 2, &wg);
    // The row takes the larger height. With SM_CYMENU 20 and Scale(4) giving 4, text 15 high gives
    // 20 and text 18 high gives 22.
    const SIZE size{MeasurePaletteMenuItem(dc, text, dpi_),
                    std::max<LONG>(::GetSystemMetrics(SM_CYMENU), wg.cy + dpi_.Scale(4))};
    ::SelectObject(dc, old);
    return size;
  };
  painter.draw = [this](HDC dc, const RECT& r, const String& text, bool selected) {
    const HGDIOBJ old = ::SelectObject(dc, font_.get());
    DrawPaletteMenuItem(dc, r, text, selected, colors_, dpi_);
    ::SelectObject(dc, old);
  };
  return painter;
}

}  // namespace qx
