// Turns icon requests into icons through the shell and the windows, and
// tells whether a custom element lies in front.
#pragma once

#include <windows.h>

#include "skin/Icons.h"
#include "ui/Handle.h"

namespace qx {

// The small (or large) icon of a file, a folder, an icon resource (index > 0
// or kFirstFileIcon) or a marker path ("*.htm", "*.eml", "*.nette"), with the
// shell's type name (at most 80 characters). Null on any error.
UniqueIcon ExtractPathIcon(bool small, const String& path, int iconIndex, String& typeName);
// Size codes: 0 a 13 x 13 copy of the small icon, 1 the small icon, 2 and
// more the large icon.
UniqueIcon GetPathIcon(const String& path, int iconIndex, String& typeName, int size);

// The icon a lookup asked for; null when there is none.
UniqueIcon LoadRequestedIcon(const TIconRequest& request);

// A window's icon: its own (asked with a 200 ms limit that gives up on a hung
// window), then its class icon.
HICON WindowIcon(HWND window, bool big);

// The number of visible windows above c in the window order; -1 when c is
// no window or hidden.
int CountVisibleWindowsAbove(HWND c);
// CustomElementdoIhaveFocus: c exists and nothing visible lies above it.
bool CustomElementHasFocus(HWND c);

}  // namespace qx
