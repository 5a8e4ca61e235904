// The program's entry point; everything else lives in the libraries.
#include <windows.h>

#include "launcher/win/ProgramEntry.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return qx::QuorelixMain(instance); }
