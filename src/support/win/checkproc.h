// Whether a program is already running, and bringing its main window to the
// front: used for keywords that activate a running instance.
#pragma once

#include <windows.h>

#include <cstdint>

#include "support/Text.h"

namespace qx {

// Fills two parallel lists: each process's image path and its id as decimal
// text. Processes whose image path cannot be read are left out.
void GetProcessList(StringList& names, StringList& pids);

// True when a running process matches exe: its whole image path with
// fullPath, else its file name, ignoring the case of A to Z. pid is the first
// match's id.
bool FindProcess(const String& exe, bool fullPath, uint32_t& pid);

// Brings the process's main window to the front; false when it has none fit
// for that (hidden, owned or tool windows only).
bool ActivateProcessWindow(uint32_t pid);
HWND FindProcessMainWindow(uint32_t pid);

// ".exe" is added to a name without extension; a name holding "\" or "/" is
// compared as a whole path. With activate, a match's window comes to the front.
bool CheckProcessRunning(const String& exe, bool activate);

}  // namespace qx
