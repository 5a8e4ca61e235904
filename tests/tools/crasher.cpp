// A program that ends well while a program it started crashes: the Windows
// tests' runner must report the crash all the same. Started without
// arguments it runs itself with "child" and waits for it; "child" reads
// through a null pointer.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wstring(argv[1]) == L"child") {
    volatile int* nowhere = nullptr;
    return *nowhere;
  }
  std::wstring cmd = L"\"" + std::wstring(argv[0]) + L"\" child";
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 2;
  ::WaitForSingleObject(pi.hProcess, 30000);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return 0;
}
