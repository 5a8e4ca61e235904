// Some system libraries are loaded on a program's first call into them rather
// than at start-up (see cmake/DelayImport.cmake). A library that cannot be
// loaded then, or lacks the function called, would otherwise end the program
// with an exception nothing catches; here it is reported to the user instead.
#pragma once

#include <string>

namespace qx {

// The message for a library loaded on first use that failed: `function` is
// null when the library itself could not be loaded, and `ordinal` names a
// function imported by number (`function` null, `ordinal` non-zero).
std::wstring DelayLoadFailureText(const char* library, const char* function, unsigned ordinal,
                                  unsigned long error);

// From now on such a failure shows its message and ends the program with
// exit code 1: the call that needed the library cannot go on without it.
void ReportDelayLoadFailures();

// A function of a system library loaded on its first use, by its address: for
// the functions the loading thunk cannot pass their arguments to (the 64-bit
// thunk keeps the integer argument registers only, so a floating-point
// argument would be lost on the first call). Null when the library or the
// function is missing; once ReportDelayLoadFailures was called, that is
// reported as a failed load through the thunk is, and the program ends.
void* FunctionOnFirstUse(const char* library, const char* function);

}  // namespace qx
