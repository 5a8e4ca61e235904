// Font helpers of the skin and layout code: measured text height and output
// quality (ClearType when the "cleartype" setting is on).
#pragma once

#include <windows.h>

#include "support/Text.h"
#include "ui/Handle.h"

namespace qx {

// The font's text height in pixels on the screen; 0 when it cannot be measured.
int GetFontPixelHeight(HFONT font);
// A font of the settings: point size at the screen's resolution, the charset
// as set, ClearType when asked; an empty name is the default face, Tahoma.
UniqueGdiObject CreateSettingsFont(const String& name, int pointSize, bool bold, int charset, bool clearType);

}  // namespace qx
