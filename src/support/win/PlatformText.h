// Hands the core text routines the system's locale: case mapping for every
// letter, the ANSI code page, the user's decimal separator and the date and
// time formats of the typed INI values.
#pragma once

namespace qx {

void InstallPlatformText();

}  // namespace qx
