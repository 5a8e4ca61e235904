// Hands the core text routines the system's locale: case mapping for every
// letter, the ANSI code page and the user's decimal separator.
#pragma once

namespace qx {

void InstallPlatformText();

}  // namespace qx
