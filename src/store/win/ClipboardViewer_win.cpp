#include "store/win/ClipboardViewer_win.h"

#include <cstring>

#include "support/win/tools_win.h"
#include "ui/WinText.h"

namespace qx {

namespace {

UINT RegisteredFormat(const wchar_t* name) { return ::RegisterClipboardFormatW(name); }

bool FormatAvailable(const wchar_t* name) {
  const UINT f = RegisteredFormat(name);
  return f != 0 && ::IsClipboardFormatAvailable(f);
}

// Only while the clipboard is open.
bool HistoryDeclined() {
  // Our own writes (pasted texts, passwords, rewritten text) are not copies of the user's.
  if (ClipboardHoldsOwnWrite()) return true;
  if (FormatAvailable(L"ExcludeClipboardContentFromMonitorProcessing") || FormatAvailable(L"Clipboard Viewer Ignore"))
    return true;
  const UINT f = RegisteredFormat(L"CanIncludeInClipboardHistory");
  if (f == 0 || !::IsClipboardFormatAvailable(f)) return false;
  HANDLE h = ::GetClipboardData(f);
  if (!h) return false;
  bool declined = false;
  if (const void* p = ::GlobalLock(h)) {
    DWORD v = 1;
    if (::GlobalSize(h) >= sizeof v) std::memcpy(&v, p, sizeof v);
    declined = v == 0;
    ::GlobalUnlock(h);
  }
  return declined;
}

// One attempt; the clipboard is closed again before returning.
bool ReadClipboardOnce(String& text, bool* declined) {
  if (!::OpenClipboard(nullptr)) return false;
  bool ok = false;
  if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
      // The text ends at its terminator, or at the end of its memory.
      const size_t cap = ::GlobalSize(h) / sizeof(wchar_t);
      size_t n = 0;
      while (n < cap && p[n] != 0) ++n;
      text = FromW(p, n);
      ::GlobalUnlock(h);
      ok = true;
    }
  }
  if (ok && declined) *declined = HistoryDeclined();
  ::CloseClipboard();
  return ok;
}

std::optional<String> ReadWithRetries(int pauseMs, bool* declined) {
  String text;
  for (int attempt = 1; attempt <= kClipboardAttempts; ++attempt) {
    if (ReadClipboardOnce(text, declined)) return text;
    if (attempt < kClipboardAttempts) ::Sleep(static_cast<DWORD>(pauseMs));
  }
  return std::nullopt;
}

}  // namespace

// --- TWinClipboardSource ------------------------------------------------------------

bool TWinClipboardSource::HasText() {
  return ::IsClipboardFormatAvailable(CF_UNICODETEXT) || ::IsClipboardFormatAvailable(CF_TEXT);
}

std::optional<String> TWinClipboardSource::ReadTextRetry(int pauseMs) {
  declined_ = false;
  return ReadWithRetries(pauseMs, &declined_);
}

bool TWinClipboardSource::ExcludedFromHistory() { return declined_; }

// --- TClipboardViewer ----------------------------------------------------------------

TClipboardViewer::~TClipboardViewer() { Leave(); }

bool TClipboardViewer::Join(HWND window) {
  Leave();
  window_ = window;
  ::SetLastError(0);
  // The system sends the first WM_DRAWCLIPBOARD from inside this call, while
  // the next window is still unknown; it is not passed on.
  HWND next = ::SetClipboardViewer(window);
  if (!next && ::GetLastError() != 0) {
    window_ = nullptr;
    next_ = kNotInChain;
    return false;
  }
  SetNext(next);
  return true;
}

void TClipboardViewer::Leave() {
  if (!InChain() || !window_) return;
  ::ChangeClipboardChain(window_, HasNext() ? NextWindow() : nullptr);
  next_ = kNotInChain;
  window_ = nullptr;
}

LRESULT TClipboardViewer::WMDrawClipboard(WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HasNext()) result = ::SendMessageW(NextWindow(), WM_DRAWCLIPBOARD, wParam, lParam);
  // Nothing may unwind through the window procedure; a failed capture is dropped.
  try {
    if (onChange_) onChange_();
  } catch (...) {
  }
  return result;
}

LRESULT TClipboardViewer::WMChangeCBChain(WPARAM wParam, LPARAM lParam) {
  if (HasNext() && reinterpret_cast<HWND>(wParam) == NextWindow()) {
    SetNext(reinterpret_cast<HWND>(lParam));
    return 0;
  }
  if (HasNext()) return ::SendMessageW(NextWindow(), WM_CHANGECBCHAIN, wParam, lParam);
  return 0;
}

bool TClipboardViewer::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_DRAWCLIPBOARD) {
    result = WMDrawClipboard(wParam, lParam);
    return true;
  }
  if (msg == WM_CHANGECBCHAIN) {
    result = WMChangeCBChain(wParam, lParam);
    return true;
  }
  return false;
}

}  // namespace qx
