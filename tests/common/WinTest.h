// Helpers for the Windows-only tests: waiting while this thread's messages
// are handled, putting text on the clipboard, and a memory bitmap whose
// pixels a test reads directly.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>

namespace qxtest {

// The bound of a wait for the system, in milliseconds. A wait ends as soon as
// what it waits for happens, so its bound only says how long a loaded machine
// may take: every bound is multiplied by QX_TEST_PATIENCE (4 unless set), and
// a test that passes on a quiet machine still passes while the machine builds
// and runs other tests beside it.
inline DWORD Patient(DWORD ms) {
  static const DWORD factor = [] {
    wchar_t buf[16] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"QX_TEST_PATIENCE", buf, 16);
    const long v = n > 0 && n < 16 ? std::wcstol(buf, nullptr, 10) : 0;
    return v > 0 && v <= 100 ? static_cast<DWORD>(v) : 4u;
  }();
  return ms * factor;
}

// Checks pred every 10 ms until it holds, on any thread and without handling
// messages; false when its bound (ms, stretched as above) passed first.
template <class Pred>
bool WaitFor(Pred pred, DWORD ms = 5000) {
  const DWORD start = ::GetTickCount();
  while (!pred()) {
    if (::GetTickCount() - start > Patient(ms)) return pred();
    ::Sleep(10);
  }
  return true;
}

// Handles this thread's messages until pred() holds or ms milliseconds pass.
template <class Pred>
bool PumpUntil(Pred pred, DWORD ms = 5000) {
  const DWORD start = ::GetTickCount();
  MSG msg;
  while (!pred()) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (pred()) break;
    if (::GetTickCount() - start > Patient(ms)) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// Handles this thread's messages for ms milliseconds.
inline void PumpFor(DWORD ms) {
  const DWORD start = ::GetTickCount();
  MSG msg;
  while (::GetTickCount() - start < ms) {
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Puts text alone on the clipboard, as a program that copies text does.
inline bool PutClipboardText(const std::u16string& text) {
  if (!::OpenClipboard(nullptr)) return false;
  ::EmptyClipboard();
  HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  auto* p = mem ? static_cast<wchar_t*>(::GlobalLock(mem)) : nullptr;
  if (p) {
    std::copy(text.begin(), text.end(), p);
    p[text.size()] = 0;
    ::GlobalUnlock(mem);
  }
  const bool put = p && ::SetClipboardData(CF_UNICODETEXT, mem);
  ::CloseClipboard();
  return put;
}

// A 32-bit top-down bitmap selected into its own memory DC.
struct MemoryBitmap {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  int w, h;

  MemoryBitmap(int width, int height) : w(width), h(height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc = ::CreateCompatibleDC(nullptr);
    void* p = nullptr;
    bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    old = ::SelectObject(dc, bmp);
  }
  ~MemoryBitmap() {
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
  }
  MemoryBitmap(const MemoryBitmap&) = delete;
  MemoryBitmap& operator=(const MemoryBitmap&) = delete;

  void FillAll(COLORREF c) {
    ::GdiFlush();
    for (int i = 0; i < w * h; ++i) bits[i] = RGB(GetBValue(c), GetGValue(c), GetRValue(c));
  }
  // The pixel as a COLORREF (red in the low byte).
  COLORREF At(int x, int y) {
    ::GdiFlush();
    const uint32_t v = bits[y * w + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
};

// Ends every running program of that file name ("recorder.exe"), as the user
// would end one; the number ended.
inline int EndProgramsNamed(const wchar_t* exeName) {
  int ended = 0;
  HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL more = ::Process32FirstW(snap, &e); more; more = ::Process32NextW(snap, &e)) {
    if (_wcsicmp(e.szExeFile, exeName) != 0) continue;
    if (HANDLE h = ::OpenProcess(PROCESS_TERMINATE, FALSE, e.th32ProcessID)) {
      ended += ::TerminateProcess(h, 1) ? 1 : 0;
      ::CloseHandle(h);
    }
  }
  ::CloseHandle(snap);
  return ended;
}

}  // namespace qxtest
