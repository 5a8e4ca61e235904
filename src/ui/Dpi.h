// Pixel sizes are written for 96 DPI and pass through ScaleDpi/UnscaleDpi.
// The scaled and unscaled programs each link their own build unit, which
// decides how these behave.
#pragma once

#include "support/tools.h"  // MulDivNearest, the rounding of every scaled size

namespace qx {

// True in the DPI-scaled programs once start-up has set it.
extern bool HighDpiBuild;

// Defined by the program's build unit.
bool IsScaledBuild();
int ScaleDpi(int v);
int UnscaleDpi(int v);

// The screen's pixels per inch (96 when unknown).
int ScreenPixelsPerInch();

}  // namespace qx
