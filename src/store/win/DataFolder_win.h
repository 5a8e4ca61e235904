// The shell's answer for the user's roaming application-data folder, which
// decides the data folder together with the program's own folder.
#pragma once

#include "support/Text.h"

namespace qx {

// The roaming application-data folder, empty when the shell cannot tell.
String RoamingAppDataFolder();
// Lets GetAppDataFolder ask the shell; called once at start-up.
void InstallWindowsDataFolderLookup();

}  // namespace qx
