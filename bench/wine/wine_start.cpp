// Start-up time under Wine: the time from CreateProcess to the program's first
// visible top-level window and to that window painted (neither it nor a
// visible child of it has anything left to paint), for the launcher and, side
// by side in the same minutes, for Wine's own notepad. The painted window is
// what the user sees and what the ratio compares. Each start is ended
// (WM_CLOSE, then TerminateProcess) before the next one.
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

BOOL CALLBACK FindUnpainted(HWND w, LPARAM lp) {
  if (!::IsWindowVisible(w) || !::GetUpdateRect(w, nullptr, FALSE)) return TRUE;
  *reinterpret_cast<bool*>(lp) = true;
  return FALSE;
}

// The window and its visible children have nothing left to paint.
bool Painted(HWND w) {
  if (::GetUpdateRect(w, nullptr, FALSE)) return false;
  bool unpainted = false;
  ::EnumChildWindows(w, FindUnpainted, reinterpret_cast<LPARAM>(&unpainted));
  return !unpainted;
}

struct Start {
  double visible = -1;  // milliseconds to the first visible window
  double painted = -1;  // milliseconds to that window painted
};

// The times of one start; negative when the window did not show or paint
// within the bound.
Start TimeToWindow(const std::wstring& commandLine, const std::wstring& folder) {
  Start start;
  std::wstring cmd = commandLine;
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  const auto began = Clock::now();
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
    std::fprintf(stderr, "cannot start %ls (error %lu)\n", commandLine.c_str(), ::GetLastError());
    return start;
  }
  const auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - began).count(); };
  Found f{pi.dwProcessId, nullptr};
  const auto end = began + std::chrono::seconds(30);
  while (!f.window && Clock::now() < end) {
    ::EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&f));
    if (!f.window) ::Sleep(1);
  }
  if (f.window) {
    start.visible = since();
    while (!Painted(f.window) && Clock::now() < end) ::Sleep(1);
    if (Painted(f.window)) start.painted = since();
    ::PostMessageW(f.window, WM_CLOSE, 0, 0);
  }
  if (::WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) {
    ::TerminateProcess(pi.hProcess, 1);
    ::WaitForSingleObject(pi.hProcess, 5000);
  }
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return start;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Report(const char* name, const char* what, const std::vector<double>& v) {
  std::printf("%-10s %-8s median %7.1f ms   min %7.1f   max %7.1f   (", name, what, Median(v),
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
    std::vector<double> visible, painted;
  };
  std::vector<Program> programs;
  programs.push_back({"launcher", L"\"" + std::wstring(argv[1]) + L"\"", folder, {}, {}});
  if (argc > 4) programs.push_back({"other", L"\"" + std::wstring(argv[4]) + L"\"", folder, {}, {}});
  programs.push_back({"notepad", L"notepad.exe", L"", {}, {}});
  // One start of each first, not counted: the first start of a program reads
  // its files from the disk.
  std::printf("first start (painted):");
  for (Program& p : programs) {
    const Start start = TimeToWindow(p.commandLine, p.folder);
    if (start.painted < 0) {
      std::printf(" %s: %s\n", p.name, start.visible < 0 ? "no visible window" : "visible but never painted");
      return 1;
    }
    std::printf(" %s %.0f ms", p.name, start.painted);
  }
  std::printf("\n");
  for (int i = 0; i < starts; ++i) {
    for (Program& p : programs) {
      const Start start = TimeToWindow(p.commandLine, p.folder);
      if (start.painted < 0) {
        std::printf("start %d of %s: %s\n", i + 1, p.name,
                    start.visible < 0 ? "no visible window" : "visible but never painted");
        return 1;
      }
      p.visible.push_back(start.visible);
      p.painted.push_back(start.painted);
    }
  }
  for (const Program& p : programs) {
    Report(p.name, "visible", p.visible);
    Report(p.name, "painted", p.painted);
  }
  const std::vector<double>& notepad = programs.back().painted;
  for (size_t i = 0; i + 1 < programs.size(); ++i)
    std::printf("ratio of the painted medians, %s to notepad: %.2f\n", programs[i].name,
                Median(programs[i].painted) / Median(notepad));
  return 0;
}
