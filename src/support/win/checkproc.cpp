/*
 * Finds a running program by its image path and brings one of its windows forward. A check lists
 * the process ids, reads each one's path, picks a match and, if asked, walks the top-level windows
 * for one that belongs to that process and passes the activation test. Each call takes a fresh
 * snapshot and keeps nothing, so a process may end between the steps.
 */
#include "support/win/checkproc.h"

#include <psapi.h>

#include <vector>

#include "support/ProcessMatch.h"
#include "support/win/tools_win.h"
#include "ui/Handle.h"
#include "ui/WinText.h"

namespace qx {

namespace {

std::vector<DWORD> ProcessIds() {
  // Grow until the system returns fewer ids than fit: a fixed buffer would
  // miss processes on a busy machine.
  std::vector<DWORD> ids(1024);
  for (;;) {
    DWORD bytes = 0;
    if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes)) return {};
    const size_t n = bytes / sizeof(DWORD);
    // A full buffer may mean a cut-off list: 1024 ids in 1024 slots leads to a retry with 2048.
    // From 1048576 slots on, the list is taken as it is.
    if (n < ids.size() || ids.size() >= (1u << 20)) {
      ids.resize(n);
      return ids;
    }
    ids.resize(ids.size() * 2);
  }
}

String ImagePathOf(DWORD pid) {
  // Limited query rights are granted for elevated processes and work across
  // bitness, where reading another process's module list would not.
  UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return {};
  std::wstring buf(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = static_cast<DWORD>(buf.size());
    // size goes in as the buffer's capacity and comes back as the path's length without the
    // terminating zero.
    if (QueryFullProcessImageNameW(process.get(), 0, buf.data(), &size)) return FromW(buf.data(), size);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    // The four attempts use 260, 1040, 4160 and 16640 units.
    buf.resize(buf.size() * 4);
  }
  return {};
}

}  // namespace

void GetProcessList(StringList& names, StringList& pids) {
  names.clear();
  pids.clear();
  for (DWORD pid : ProcessIds()) {
    // Id 0 is the system's idle process, which cannot be opened.
    if (pid == 0) continue;
    String path = ImagePathOf(pid);
    // Skipped before either list grows, so that one index serves both.
    if (path.empty()) continue;
    names.push_back(std::move(path));
    pids.push_back(IntToStr(pid));
  }
}

bool FindProcess(const String& exe, bool fullPath, uint32_t& pid) {
  StringList names, pids;
  GetProcessList(names, pids);
  const std::optional<size_t> i = FindProcessIndex(names, exe, fullPath);
  if (!i) return false;
  pid = static_cast<uint32_t>(TryStrToInt64(pids[*i]).value_or(0));
  return true;
}

namespace {

struct WindowSearch {
  DWORD pid;
  HWND found = nullptr;
};

BOOL CALLBACK ConsiderWindow(HWND w, LPARAM lp) {
  auto* s = reinterpret_cast<WindowSearch*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  // TRUE continues the enumeration; FALSE below ends it at the first fit window.
  if (owner != s->pid) return TRUE;
  const HWND ownerWindow = GetWindow(w, GW_OWNER);
  TWindowTraits t;
  t.visible = IsWindowVisible(w) != FALSE;
  t.minimised = IsIconic(w) != FALSE;
  t.hasOwner = ownerWindow != nullptr;
  t.ownerIsDesktop = ownerWindow != nullptr && ownerWindow == GetDesktopWindow();
  t.toolWindow = (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
  if (!IsActivationCandidate(t)) return TRUE;
  s->found = w;
  return FALSE;
}

}  // namespace

HWND FindProcessMainWindow(uint32_t pid) {
  WindowSearch search{pid};
  // EnumWindows walks the top-level windows in Z order.
  EnumWindows(&ConsiderWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool ActivateProcessWindow(uint32_t pid) {
  const HWND w = FindProcessMainWindow(pid);
  if (!w) return false;
  // The result tells that a window was found, even if the system refuses the switch.
  ForceForegroundWindow(w);
  return true;
}

bool CheckProcessRunning(const String& exe, bool activate) {
  const TProcessQuery q = ProcessQueryFor(exe);
  uint32_t pid = 0;
  if (!FindProcess(q.exe, q.fullPath, pid)) return false;
  // A match without a fit window still counts as running.
  if (activate) ActivateProcessWindow(pid);
  return true;
}

}  // namespace qx
