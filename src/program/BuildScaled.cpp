// Build unit of the DPI-scaled programs: pixel sizes follow the screen.
#include "ui/Dpi.h"

namespace qx {

bool IsScaledBuild() { return true; }
int ScaleDpi(int v) { return MulDivNearest(v, ScreenPixelsPerInch(), 96); }
int UnscaleDpi(int v) { return MulDivNearest(v, 96, ScreenPixelsPerInch()); }

}  // namespace qx
