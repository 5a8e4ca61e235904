// A stand-in program for tests: it appends its arguments, working folder and
// show state to a file (QX_RECORDER_OUT, else recorder-out.txt beside it) and
// ends. Tests launch it where the launcher would start a real program.
// Two modes stand in for programs whose output is captured and that do not
// end: "--hang" writes a line to its output and then waits for 90 seconds,
// far past any limit a test waits for; "--leave-child"
// starts a "--hang" copy that inherits its output, writes a line and ends.
#include <windows.h>

#include <shellapi.h>

#include <cstring>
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

void WriteOut(const char* text) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(strlen(text)), &written, nullptr);
}

}  // namespace

int wmain() {
  std::string out = "begin\n";
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argc > 1 && std::wstring(argv[1]) == L"--hang") {
    WriteOut("hanging\r\n");
    ::Sleep(90000);
    return 0;
  }
  if (argc > 1 && std::wstring(argv[1]) == L"--leave-child") {
    wchar_t self[MAX_PATH * 2];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" --hang";
    STARTUPINFOW si{sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    if (::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
      ::CloseHandle(pi.hThread);
      ::CloseHandle(pi.hProcess);
    }
    WriteOut("parent done\r\n");
    return 0;
  }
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
