#include "ui/Dpi.h"

#include <windows.h>

namespace qx {

bool HighDpiBuild = false;

// The screen's pixels per inch stay the same for the whole life of a
// process, and every scaled size asks for them: read once. A screen device
// context costs a trip to the server under Wine, several per painted row.
int ScreenPixelsPerInch() {
  static const int ppi = [] {
    HDC dc = ::GetDC(nullptr);
    if (!dc) return 0;
    const int read = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(nullptr, dc);
    return read;
  }();
  return ppi > 0 ? ppi : 96;
}

}  // namespace qx
