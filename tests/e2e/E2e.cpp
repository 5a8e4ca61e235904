#include "e2e/E2e.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace qxe2e {

namespace fs = std::filesystem;

fs::path BuildFolder() {
  wchar_t buf[MAX_PATH * 2];
  ::GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
  return fs::path(buf).parent_path();
}

LauncherProcess::LauncherProcess(const std::string& ini) {
  static int n = 0;
  folder_ = fs::temp_directory_path() /
            (L"qxe2e-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(n++));
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  fs::copy_file(BuildFolder() / L"quorelix64.exe", Exe(), fs::copy_options::overwrite_existing);
  std::ofstream(folder_ / L"quorelix.ini", std::ios::binary) << "\xEF\xBB\xBF" << WithoutIndexing(ini);
}

std::string WithoutIndexing(const std::string& ini) {
  // Indexing the system's folders at start would make every start and close
  // of the launcher wait for a scan of the test machine; tests that are about
  // the index say so with their own "autoindex".
  if (ini.find("autoindex=") != std::string::npos) return ini;
  const std::string header = "[Setup]\r\n";
  std::string out = ini;
  const size_t at = out.find(header);
  if (at == std::string::npos) return out + (out.empty() ? "" : "\r\n") + header + "autoindex=0\r\n";
  out.insert(at + header.size(), "autoindex=0\r\n");
  return out;
}

LauncherProcess::~LauncherProcess() {
  Stop();
  std::error_code ec;
  for (int i = 0; i < 20 && fs::exists(folder_, ec); ++i) {
    fs::remove_all(folder_, ec);
    if (!ec) break;
    ::Sleep(100);
  }
}

bool LauncherProcess::Start(const std::wstring& args) {
  std::wstring cmd = L"\"" + Exe().wstring() + L"\"";
  if (!args.empty()) cmd += L" " + args;
  STARTUPINFOW si{sizeof si};
  return ::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder_.c_str(), &si, &pi_) != 0;
}

int LauncherProcess::RunSecond(const std::wstring& args, DWORD timeoutMs) {
  std::wstring cmd = L"\"" + Exe().wstring() + L"\"";
  if (!args.empty()) cmd += L" " + args;
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &si, &pi))
    return -2;
  int code = -1;
  // Keep handling this thread's messages meanwhile: the other start may send
  // to windows of this test, as it would to a running launcher.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < end) {
    const DWORD r = ::MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 50, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) {
      ended = true;
    } else {
      MSG m;
      while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
    }
  }
  // A message the other start posted just before it ended is still waiting.
  MSG m;
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
  if (ended) {
    DWORD c = 0;
    ::GetExitCodeProcess(pi.hProcess, &c);
    code = static_cast<int>(c);
  } else {
    ::TerminateProcess(pi.hProcess, 99);
  }
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return code;
}

namespace {
struct FindData {
  DWORD pid;
  const wchar_t* cls;
  const wchar_t* title;
  HWND found;
};
BOOL CALLBACK EnumProc(HWND hwnd, LPARAM lp) {
  auto* d = reinterpret_cast<FindData*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (pid != d->pid) return TRUE;
  wchar_t cls[256], title[256];
  ::GetClassNameW(hwnd, cls, 256);
  ::GetWindowTextW(hwnd, title, 256);
  if (std::wstring(cls) == d->cls && (!d->title || std::wstring(title) == d->title)) {
    d->found = hwnd;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

HWND FindProcessWindow(DWORD pid, const wchar_t* cls, const wchar_t* title) {
  FindData d{pid, cls, title, nullptr};
  ::EnumWindows(EnumProc, reinterpret_cast<LPARAM>(&d));
  return d.found;
}

HWND LauncherProcess::WaitForWindow(const wchar_t* cls, const wchar_t* title, DWORD timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    if (HWND h = FindProcessWindow(pi_.dwProcessId, cls, title)) return h;
    if (!Running()) return nullptr;
    ::Sleep(50);
  }
  return nullptr;
}

bool LauncherProcess::Running() const {
  return pi_.hProcess && ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

bool LauncherProcess::WaitForExit(DWORD timeoutMs) {
  return !pi_.hProcess || ::WaitForSingleObject(pi_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

void LauncherProcess::Stop() {
  if (!pi_.hProcess) return;
  if (Running()) {
    if (HWND h = FindProcessWindow(pi_.dwProcessId, L"TMainform", nullptr)) ::PostMessageW(h, WM_CLOSE, 0, 0);
    if (!WaitForExit(5000)) {
      ::TerminateProcess(pi_.hProcess, 99);
      WaitForExit(5000);
    }
  }
  ::CloseHandle(pi_.hThread);
  ::CloseHandle(pi_.hProcess);
  pi_ = {};
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace qxe2e
