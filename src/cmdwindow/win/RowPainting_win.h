// GDI side of the result row painting: the blended selection overlay and the
// painting of one row from its plan.
#pragma once

#include <windows.h>

#include "cmdwindow/RowPainting.h"
#include "ui/Handle.h"

namespace qx {

// DrawSelectionAlpha: blends a solid colour over a rectangle, keeping the
// overlay bitmap while size and colour stay the same.
class TSelectionOverlay {
 public:
  bool Draw(HDC target, const RECT& r, COLORREF color, int opacity);

 private:
  TSelectionOverlayState state_;
  UniqueGdiObject bitmap_;
  BLENDFUNCTION blend_{AC_SRC_OVER, 0, 255, 0};
};

// Everything one row needs beside its plan; fonts and icon stay the caller's.
struct TRowPaint {
  bool selected = false;
  bool listHasPicture = false;
  String rowText;   // as in the list
  String shownText; // ShownRowText of it
  String title;     // the stored title (RowTitle)
  String number;    // shortcut number, empty for none
  HICON icon = nullptr;
  HFONT font = nullptr;       // list font
  HFONT boldFont = nullptr;   // headers, and rows with "listbolditems"
  HFONT titleFont = nullptr;  // size 8 for two-line rows, else the list font
  TRowLayoutInput layout;     // r, offsets, pin and widths; isHeader and hasNumber are filled in
};

// Paints one row into dc (EntryListDrawItem without the lookups).
void PaintResultRow(HDC dc, TRowPaint row, const TSettings& settings, const TSkinState& skin, const TDpi& dpi,
                    TSelectionOverlay& overlay);

// A clipboard row's title: long time, " - ", short date of a capture time
// (days since 1899-12-30) in the user's formats; empty for a bad time.
String FormatCaptureTime(double ts);

// Width of a text in the font selected into dc.
int TextWidth(HDC dc, const String& text);

}  // namespace qx
