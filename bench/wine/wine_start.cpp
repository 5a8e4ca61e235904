// Start-up time under Wine: the time from CreateProcess to the program's first
// visible top-level window, for the launcher and, side by side in the same
// minutes, for Wine's own notepad. Each start is ended (WM_CLOSE, then
// TerminateProcess) before the next one.
//
//   qxstartbench.exe LAUNCHER FOLDER [STARTS [OTHER]]
//
// LAUNCHER is the program to start with FOLDER as its working folder (the
// folder holds its copy and its settings). The starts alternate: launcher,
// notepad, launcher, ... so that both see the same load. OTHER, another build
// of the launcher in the same folder, joins the turns (launcher, other,
// notepad, ...) to compare two builds side by side.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Found {
  DWORD pid;
  HWND window;
};

BOOL CALLBACK FindVisible(HWND w, LPARAM lp) {
  auto* f = reinterpret_cast<Found*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(w, &pid);
  if (pid != f->pid || !::IsWindowVisible(w)) return TRUE;
  f->window = w;
  return FALSE;
}

// Milliseconds to the first visible window, or a negative number when none
// showed within the bound.
double TimeToWindow(const std::wstring& commandLine, const std::wstring& folder) {
  std::wstring cmd = commandLine;
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  const auto began = Clock::now();
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
    std::fprintf(stderr, "cannot start %ls (error %lu)\n", commandLine.c_str(), ::GetLastError());
    return -1;
  }
  Found f{pi.dwProcessId, nullptr};
  const auto end = began + std::chrono::seconds(30);
  while (!f.window && Clock::now() < end) {
    ::EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&f));
    if (!f.window) ::Sleep(2);
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
  if (f.window) ::PostMessageW(f.window, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) {
    ::TerminateProcess(pi.hProcess, 1);
    ::WaitForSingleObject(pi.hProcess, 5000);
  }
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return f.window ? ms : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Report(const char* name, const std::vector<double>& v) {
  std::printf("%-10s median %7.1f ms   min %7.1f   max %7.1f   (", name, Median(v),
              *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  for (size_t i = 0; i < v.size(); ++i) std::printf("%s%.0f", i ? " " : "", v[i]);
  std::printf(")\n");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qxstartbench LAUNCHER FOLDER [STARTS [OTHER]]\n");
    return 2;
  }
  const std::wstring folder = argv[2];
  const int starts = argc > 3 ? std::max(1, _wtoi(argv[3])) : 10;
  struct Program {
    const char* name;
    std::wstring commandLine;
    std::wstring folder;
    std::vector<double> times;
  };
  std::vector<Program> programs;
  programs.push_back({"launcher", L"\"" + std::wstring(argv[1]) + L"\"", folder, {}});
  if (argc > 4) programs.push_back({"other", L"\"" + std::wstring(argv[4]) + L"\"", folder, {}});
  programs.push_back({"notepad", L"notepad.exe", L"", {}});
  // One start of each first, not counted: the first start of a program reads
  // its files from the disk.
  std::printf("first start:");
  for (Program& p : programs) {
    const double ms = TimeToWindow(p.commandLine, p.folder);
    if (ms < 0) return 1;
    std::printf(" %s %.0f ms", p.name, ms);
  }
  std::printf("\n");
  for (int i = 0; i < starts; ++i) {
    for (Program& p : programs) {
      const double ms = TimeToWindow(p.commandLine, p.folder);
      if (ms < 0) return 1;
      p.times.push_back(ms);
    }
  }
  for (const Program& p : programs) Report(p.name, p.times);
  const std::vector<double>& notepad = programs.back().times;
  for (size_t i = 0; i + 1 < programs.size(); ++i)
    std::printf("ratio of the medians, %s to notepad: %.2f\n", programs[i].name,
                Median(programs[i].times) / Median(notepad));
  return 0;
}
