// Start-up time under Wine: the time from CreateProcess to the program's first
// visible top-level window, for the launcher and, side by side in the same
// minutes, for Wine's own notepad. Each start is ended (WM_CLOSE, then
// TerminateProcess) before the next one.
//
//   qxstartbench.exe LAUNCHER FOLDER [STARTS]
//
// LAUNCHER is the program to start with FOLDER as its working folder (the
// folder holds its copy and its settings). The starts alternate: launcher,
// notepad, launcher, ... so that both see the same load.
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
    std::fprintf(stderr, "usage: qxstartbench LAUNCHER FOLDER [STARTS]\n");
    return 2;
  }
  const std::wstring launcher = L"\"" + std::wstring(argv[1]) + L"\"";
  const std::wstring folder = argv[2];
  const int starts = argc > 3 ? std::max(1, _wtoi(argv[3])) : 10;
  std::vector<double> ours, notepad;
  // One start of each first, not counted: the first start of a program reads
  // its files from the disk.
  const double firstOurs = TimeToWindow(launcher, folder);
  const double firstNotepad = TimeToWindow(L"notepad.exe", L"");
  if (firstOurs < 0 || firstNotepad < 0) return 1;
  std::printf("first start: launcher %.0f ms, notepad %.0f ms\n", firstOurs, firstNotepad);
  for (int i = 0; i < starts; ++i) {
    const double a = TimeToWindow(launcher, folder);
    const double b = TimeToWindow(L"notepad.exe", L"");
    if (a < 0 || b < 0) return 1;
    ours.push_back(a);
    notepad.push_back(b);
  }
  Report("launcher", ours);
  Report("notepad", notepad);
  std::printf("ratio of the medians: %.2f\n", Median(ours) / Median(notepad));
  return 0;
}
