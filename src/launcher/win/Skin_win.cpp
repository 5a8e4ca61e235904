/*
 * Measures a font's pixel height on the screen and makes copies of a font with another rendering
 * quality, leaving the original untouched.
 */
#include "launcher/win/Skin_win.h"

namespace qx {

int GetFontPixelHeight(HFONT font) {
  HDC dc = ::GetDC(nullptr);
  if (!dc) return 0;
  // A null font is measured as the stock GUI font.
  HGDIOBJ old = ::SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  const bool ok = ::GetTextMetricsW(dc, &tm) != FALSE;
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return ok ? tm.tmHeight : 0;
}

UniqueGdiObject SetFontQuality(HFONT font, BYTE quality) {
  LOGFONTW lf{};
  // Null or unreadable fonts give an empty handle.
  if (!font || ::GetObjectW(font, sizeof lf, &lf) != sizeof lf) return UniqueGdiObject();
  lf.lfQuality = quality;
  return UniqueGdiObject(::CreateFontIndirectW(&lf));
}

UniqueGdiObject SetClearTypeFont(HFONT font) { return SetFontQuality(font, CLEARTYPE_QUALITY); }

}  // namespace qx
