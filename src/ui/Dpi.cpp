#include "ui/Dpi.h"

#include <windows.h>

namespace qx {

bool HighDpiBuild = false;

int ScreenPixelsPerInch() {
  HDC dc = ::GetDC(nullptr);
  if (!dc) return 96;
  const int ppi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(nullptr, dc);
  return ppi > 0 ? ppi : 96;
}

}  // namespace qx
