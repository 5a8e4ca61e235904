// The program's start: the single-instance decision, the hand-off to a
// running instance, and the running instance's windows and message loop.
#pragma once

#include <windows.h>

#include "support/Text.h"

namespace qx {

int QuorelixMain(HINSTANCE instance);

// This process's program arguments after the program path, unquoted by the
// tools unit's argument rules.
StringList ProgramArguments();

}  // namespace qx
