// A stand-in program for tests: it appends its arguments, working folder and
// show state to a file (QX_RECORDER_OUT, else recorder-out.txt beside it) and
// ends. Tests launch it where the launcher would start a real program.
#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring OutputPath() {
  wchar_t buf[MAX_PATH * 2];
  const DWORD n = ::GetEnvironmentVariableW(L"QX_RECORDER_OUT", buf, MAX_PATH * 2);
  if (n > 0 && n < MAX_PATH * 2) return std::wstring(buf, n);
  ::GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
  std::wstring p(buf);
  return p.substr(0, p.find_last_of(L"\\/") + 1) + L"recorder-out.txt";
}

}  // namespace

int wmain() {
  std::string out = "begin\n";
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  out += "argc=" + std::to_string(argc > 0 ? argc - 1 : 0) + "\n";
  for (int i = 1; i < argc; ++i) out += "arg=" + Utf8(argv[i]) + "\n";
  if (argv) ::LocalFree(argv);
  wchar_t cwd[MAX_PATH * 2];
  const DWORD n = ::GetCurrentDirectoryW(MAX_PATH * 2, cwd);
  out += "cwd=" + Utf8(std::wstring(cwd, n)) + "\n";
  STARTUPINFOW si{sizeof si};
  ::GetStartupInfoW(&si);
  const int show = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : -1;
  out += "show=" + std::to_string(show) + "\nend\n";

  // Several recorders may finish at once: retry while another one writes.
  for (int attempt = 0; attempt < 100; ++attempt) {
    HANDLE f = ::CreateFileW(OutputPath().c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      ::WriteFile(f, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
      ::CloseHandle(f);
      return 0;
    }
    ::Sleep(20);
  }
  return 1;
}
