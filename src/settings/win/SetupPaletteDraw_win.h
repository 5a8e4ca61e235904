// GDI painting of the settings dialog's owner-drawn parts with its palette:
// page tabs, list column headers and pop-up menu items.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "skin/Skin.h"
#include "settings/SetupPalette.h"
#include "ui/Handle.h"
#include "ui/PopupMenu.h"

namespace qx {

// One tab of either page control: the face in its palette colour, the caption
// centred on one line in the window-text colour.
void DrawPaletteTab(HDC dc, const RECT& r, const String& caption, bool active, const TDialogColors& colors);

// One column header item: shaded face, 1-pixel (scaled) lines on its left and
// bottom edges, the caption in textColor on one line, vertically centred,
// aligned as the column and cut with an ellipsis.
void DrawPaletteHeaderItem(HDC dc, const RECT& r, const String& caption, TColumnAlign align,
                           const TDialogColors& colors, COLORREF textColor, const TDpi& dpi);

// The answer to a list header's custom-draw notification while the headers
// are drawn by the dialog: item notifications asked for at prepaint, each
// item painted here (caption and alignment read from the header) and
// reported as drawn, every other stage the default.
LRESULT PaletteHeaderCustomDraw(NMCUSTOMDRAW& cd, const TDialogColors& colors, COLORREF textColor,
                                const TDpi& dpi);

// One pop-up menu item of the filter and token menus, in the font the caller
// selected into dc; and the width it asks for.
void DrawPaletteMenuItem(HDC dc, const RECT& r, const String& caption, bool selected,
                         const TDialogColors& colors, const TDpi& dpi);
int MeasurePaletteMenuItem(HDC dc, const String& caption, const TDpi& dpi);

// What paints the filter and token menus while one is shown: the menu font at
// normal weight and the dialog's palette colours. Keep it alive while the
// menu is tracked. darkmode is the palette choice the dialog paints with.
class TPaletteMenuPainter {
 public:
  explicit TPaletteMenuPainter(int32_t darkmode);
  // Empty (the system paints the menu) when the font could not be made.
  TMenuPainter Painter() const;

 private:
  UniqueGdiObject font_;
  TDialogColors colors_;
  TDpi dpi_;
};

}  // namespace qx
