/*
 * Reports a delay-loaded system library or function that fails on first use, then ends the
 * process. ReportDelayLoadFailures installs DelayLoadFailed as the loader helper's failure hook;
 * FunctionOnFirstUse looks its function up itself and takes the same exit only while that hook is
 * installed. Both paths get their text from DelayLoadFailureText.
 */
#include "support/win/DelayLoad.h"

#include <windows.h>

#include <delayimp.h>

namespace qx {

namespace {

std::wstring Widen(const char* text) {
  std::wstring out;
  // Without the unsigned step a signed char above 0x7F would be sign-extended: byte 0xE9 would
  // become 0xFFE9 instead of 0x00E9.
  for (const char* p = text; p && *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  return out;
}

[[noreturn]] void ShowFailureAndExit(const char* library, const char* function, unsigned ordinal,
                                     unsigned long error) {
  const std::wstring text = DelayLoadFailureText(library, function, ordinal, error);
  ::MessageBoxW(nullptr, text.c_str(), L"Quorelix", MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
  ::ExitProcess(1);
}

FARPROC WINAPI DelayLoadFailed(unsigned notify, PDelayLoadInfo info) {
  // Null leaves any other notification to the helper's default handling.
  if (!info || (notify != dliFailLoadLib && notify != dliFailGetProc)) return nullptr;
  const char* function = nullptr;
  unsigned ordinal = 0;
  // After a failed load both values stay empty, which selects the "could not be loaded" text.
  if (notify == dliFailGetProc) {
    if (info->dlp.fImportByName) function = info->dlp.szProcName;
    else ordinal = info->dlp.dwOrdinal;
  }
  ShowFailureAndExit(info->szDll, function, ordinal, info->dwLastError);
}

}  // namespace

std::wstring DelayLoadFailureText(const char* library, const char* function, unsigned ordinal,
                                  unsigned long error) {
  const std::wstring lib = Widen(library && *library ? library : "(unnamed)");
  std::wstring text;
  if (function && *function) {
    text = L"The system library " + lib + L" has no function " + Widen(function);
  } else if (ordinal != 0) {
    text = L"The system library " + lib + L" has no function number " + std::to_wstring(ordinal);
  } else {
    text = L"The system library " + lib + L" could not be loaded";
  }
  text += L" (error " + std::to_wstring(error) + L").\n\nThe action that needs it cannot run: Quorelix closes.";
  return text;
}

void ReportDelayLoadFailures() { __pfnDliFailureHook2 = &DelayLoadFailed; }

void* FunctionOnFirstUse(const char* library, const char* function) {
  // The module is not freed, so the returned address stays valid.
  const HMODULE module = ::LoadLibraryA(library);
  const FARPROC proc = module ? ::GetProcAddress(module, function) : nullptr;
  if (!proc && __pfnDliFailureHook2 == &DelayLoadFailed)
    ShowFailureAndExit(library, module ? function : nullptr, 0, ::GetLastError());
  return reinterpret_cast<void*>(proc);
}

}  // namespace qx
