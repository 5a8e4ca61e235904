// Build unit of the unscaled programs: pixel sizes stay as designed.
#include "ui/Dpi.h"

namespace qx {

bool IsScaledBuild() { return false; }
int ScaleDpi(int v) { return v; }
int UnscaleDpi(int v) { return v; }

}  // namespace qx
