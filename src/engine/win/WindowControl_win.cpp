/*
 * Reads and changes the desktop through direct Win32 calls, one call or a short series per method,
 * with no window data kept between calls. Handles travel as WindowHandle numbers and become HWND
 * at each call, so a window can vanish between two calls; the query methods check for that and
 * return an empty result. Enumerations pass the address of the result container through the
 * callback's LPARAM. WindowRects relies on NormalToScreen to bring a minimised or maximised
 * window's stored rectangle into screen coordinates. Minimise-all and its undo go through the
 * shell's COM object instead, wrapped by WithShell.
 */
#include "engine/win/WindowControl_win.h"

#include <psapi.h>
#include <shldisp.h>

#include "support/win/tools_win.h"
#include "ui/Com.h"
#include "ui/WinText.h"

namespace qx {

namespace {

TRect FromRECT(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// GetMonitorInfoW fails unless cbSize is filled in first. A monitor that cannot be read is left
// out, and returning TRUE lets the enumeration go on to the next one.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info))
    reinterpret_cast<TDesktop*>(data)->monitors.push_back({FromRECT(info.rcMonitor), FromRECT(info.rcWork)});
  return TRUE;
}

// Failed calls leave the zeroed buffers and pid as they are, so a window that closes meanwhile
// yields empty strings and zeros instead of garbage. For another process GetWindowTextW reads the
// stored caption without sending a message, so a hung program does not block this.
TTopWindow FactsOf(HWND h) {
  TTopWindow t;
  t.handle = FromHwnd(h);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  t.processId = pid;
  wchar_t text[256] = {};
  GetWindowTextW(h, text, 256);  // at most 255 characters
  t.title = FromW(text);
  wchar_t cls[256] = {};
  GetClassNameW(h, cls, 256);
  t.className = FromW(cls);
  t.visible = ::IsWindowVisible(h) != FALSE;
  t.minimized = ::IsIconic(h) != FALSE;
  t.exStyle = static_cast<uint32_t>(GetWindowLongPtrW(h, GWL_EXSTYLE));
  t.toolWindow = (t.exStyle & WS_EX_TOOLWINDOW) != 0;
  const HWND owner = GetWindow(h, GW_OWNER);
  // An owner that is the desktop window counts as no owner.
  t.ownerless = owner == nullptr || owner == GetDesktopWindow();
  return t;
}

BOOL CALLBACK AddTopWindow(HWND h, LPARAM data) {
  reinterpret_cast<std::vector<TTopWindow>*>(data)->push_back(FactsOf(h));
  return TRUE;
}

// The placement's normal rectangle is in workspace coordinates (shifted by
// the primary monitor's task bar) unless the window is a tool window.
TRect NormalToScreen(HWND h, const RECT& normal) {
  TRect r = FromRECT(normal);
  if (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return r;
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  // The point (0, 0) lies on the primary monitor. With a task bar 60 pixels wide at its left edge,
  // dx is 60 and a stored left of 100 becomes 160; a task bar at the bottom shifts nothing.
  if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) {
    const int dx = info.rcWork.left - info.rcMonitor.left;
    const int dy = info.rcWork.top - info.rcMonitor.top;
    r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  }
  return r;
}

// IShellDispatch, the interface of "Shell.Application"; spelled out so that
// no import library has to carry it.
const IID kIShellDispatch = {0xd8f015c0, 0xc278, 0x11ce, {0xa4, 0x9e, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The action gets a borrowed pointer, valid during the call, and returns an HRESULT. The result is
// true when the class lookup, the creation and the action all succeed.
template <typename Action>
bool WithShell(Action action) {
  // Declared ahead of the shell pointer, so the apartment outlives it.
  const ComApartment com(COINIT_APARTMENTTHREADED);
  bool done = false;
  CLSID clsid;
  if (SUCCEEDED(CLSIDFromProgID(L"Shell.Application", &clsid))) {
    ComPtr<IShellDispatch> shell;
    if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, kIShellDispatch,
                                   shell.put_void())) &&
        shell) {
      done = SUCCEEDED(action(shell.get()));
    }
  }
  return done;
}

}  // namespace

TDesktop TWinWindowSystem::Desktop() {
  TDesktop d;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&d));
  d.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  d.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  return d;
}

bool TWinWindowSystem::IsWindow(WindowHandle window) { return window != 0 && ::IsWindow(ToHwnd(window)); }

bool TWinWindowSystem::IsOwnWindow(WindowHandle window) {
  // A given predicate replaces the process test entirely. Without one, a dead window leaves pid at
  // 0, which does not match this process.
  if (isOwn_) return isOwn_(window);
  DWORD pid = 0;
  GetWindowThreadProcessId(ToHwnd(window), &pid);
  return pid == GetCurrentProcessId();
}

std::optional<TWindowRects> TWinWindowSystem::WindowRects(WindowHandle window) {
  const HWND h = ToHwnd(window);
  RECT outer, client;
  if (!IsWindow(window) || !GetWindowRect(h, &outer) || !GetClientRect(h, &client)) return std::nullopt;
  TWindowRects r;
  r.outer = FromRECT(outer);
  r.normal = r.outer;
  r.clientWidth = client.right - client.left;
  r.clientHeight = client.bottom - client.top;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  // Only a minimised or maximised window has a normal rectangle that differs here; if the
  // placement cannot be read, the outer rectangle stands in for it.
  if ((::IsIconic(h) || ::IsZoomed(h)) && GetWindowPlacement(h, &wp)) r.normal = NormalToScreen(h, wp.rcNormalPosition);
  return r;
}

TTopWindow TWinWindowSystem::WindowFacts(WindowHandle window) {
  return IsWindow(window) ? FactsOf(ToHwnd(window)) : TTopWindow{};
}

void TWinWindowSystem::ShowWindowState(WindowHandle window, TShowState state) {
  const HWND h = ToHwnd(window);
  switch (state) {
    case TShowState::Normal: ShowWindow(h, SW_SHOWNORMAL); break;
    case TShowState::Maximized: ShowWindow(h, SW_SHOWMAXIMIZED); break;
    case TShowState::Minimized: ShowWindow(h, SW_MINIMIZE); break;
    case TShowState::Restore:
      // A window already in its normal state is left as it is: restoring it
      // would only activate it.
      if (::IsIconic(h) || ::IsZoomed(h)) ShowWindow(h, SW_RESTORE);
      break;
  }
}

void TWinWindowSystem::MoveWindow(WindowHandle window, const TRect& outer) {
  SetWindowPos(ToHwnd(window), nullptr, outer.left, outer.top, outer.Width(), outer.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Posted, not sent: the call returns at once, and the window may still ask its user or refuse to
// close.
void TWinWindowSystem::PostClose(WindowHandle window) { PostMessageW(ToHwnd(window), WM_CLOSE, 0, 0); }

void TWinWindowSystem::ForceForeground(WindowHandle window) { ForceForegroundWindow(ToHwnd(window)); }

std::vector<TTopWindow> TWinWindowSystem::TopLevelWindows() {
  std::vector<TTopWindow> all;
  EnumWindows(AddTopWindow, reinterpret_cast<LPARAM>(&all));
  return all;
}

std::optional<TProcessInfo> TWinWindowSystem::ProcessInfo(uint32_t processId) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (!process) return std::nullopt;
  TProcessInfo info;
  wchar_t buffer[MAX_PATH * 2] = {};
  if (GetModuleBaseNameW(process, nullptr, buffer, MAX_PATH * 2)) info.baseName = FromW(buffer);
  // Capacity going in, length without the terminator coming out, which is why the fallback below
  // passes size on to FromW.
  DWORD size = MAX_PATH * 2;
  if (GetModuleFileNameExW(process, nullptr, buffer, MAX_PATH * 2)) info.fileName = FromW(buffer);
  else if (QueryFullProcessImageNameW(process, 0, buffer, &size)) info.fileName = FromW(buffer, size);
  CloseHandle(process);
  return info;
}

TPoint TWinWindowSystem::CursorPos() {
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}

void TWinWindowSystem::SetCursorPos(TPoint point) { ::SetCursorPos(point.x, point.y); }

// The event carries no position, so the click lands wherever the cursor is; move it first. The
// calling thread sleeps 20 ms between press and release.
void TWinWindowSystem::Click(bool left) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
  SendInput(1, &in, sizeof(INPUT));
  Sleep(20);
  in.mi.dwFlags = left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
  SendInput(1, &in, sizeof(INPUT));
}

uint32_t TWinWindowSystem::PixelColor(TPoint point) {
  const HDC dc = GetDC(nullptr);
  const COLORREF c = GetPixel(dc, point.x, point.y);
  ReleaseDC(nullptr, dc);
  // A point that cannot be read gives 0, the same value as black. Otherwise red is in the lowest
  // byte, so pure red is 0x0000FF.
  return c == CLR_INVALID ? 0 : static_cast<uint32_t>(c);
}

bool MinimizeAllWindows() {
  return WithShell([](IShellDispatch* shell) { return shell->MinimizeAll(); });
}

bool UndoMinimizeAll() {
  return WithShell([](IShellDispatch* shell) { return shell->UndoMinimizeALL(); });
}

}  // namespace qx
