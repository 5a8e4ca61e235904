// Pixel sizes are written for 96 DPI and pass through ScaleDpi/UnscaleDpi.
// The scaled and unscaled programs each link their own build unit, which
// decides how these behave.
#pragma once

namespace qx {

// True in the DPI-scaled programs once start-up has set it.
extern bool HighDpiBuild;

// Defined by the program's build unit.
bool IsScaledBuild();
int ScaleDpi(int v);
int UnscaleDpi(int v);

// The screen's pixels per inch (96 when unknown).
int ScreenPixelsPerInch();
// v * num / den rounded to nearest, as the system's MulDiv does; -1 on den 0.
int MulDivRound(int v, int num, int den);

}  // namespace qx
