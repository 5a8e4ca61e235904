// Folders of the system the launcher needs at start-up.
#pragma once

#include "support/Text.h"

namespace qx {

// The user's temporary folder with a trailing backslash.
String TempFolder();
// The full path of the running program's file.
String ProgramFile();
// The folder of the running program with a trailing backslash.
String ProgramFolder();

}  // namespace qx
