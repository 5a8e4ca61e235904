// Build unit of the DPI-scaled programs: pixel sizes follow the screen.
#include "ui/Dpi.h"

namespace qx {

bool IsScaledBuild() { return true; }
int ScaleDpi(int v) { return MulDivRound(v, ScreenPixelsPerInch(), 96); }
int UnscaleDpi(int v) { return MulDivRound(v, 96, ScreenPixelsPerInch()); }

}  // namespace qx
