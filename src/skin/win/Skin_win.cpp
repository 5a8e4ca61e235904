/*
 * Measures a font on the screen DC and builds fonts from settings, each call standing alone and
 * keeping no state.
 */
#include "skin/win/Skin_win.h"

#include "support/tools.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace qx {

int GetFontPixelHeight(HFONT font) {
  HDC dc = ::GetDC(nullptr);
  if (!dc) return 0;
  // A null font is measured as the stock GUI font. The previous font is selected back before the
  // DC is released.
  HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  const bool ok = ::GetTextMetricsW(dc, &tm) != FALSE;
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return ok ? tm.tmHeight : 0;
}

UniqueGdiObject CreateSettingsFont(const String& name, int pointSize, bool bold, int charset, bool clearType) {
  // A negative height asks for character height without internal leading: 9 points at 96 pixels
  // per inch give -12.
  const int height = -MulDivNearest(pointSize, ScreenPixelsPerInch(), 72);
  const String face = name.empty() ? String(u"Tahoma") : name;
  return UniqueGdiObject(::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, static_cast<DWORD>(charset),
                                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                       clearType ? CLEARTYPE_QUALITY : DEFAULT_QUALITY, DEFAULT_PITCH, W(face)));
}

}  // namespace qx
