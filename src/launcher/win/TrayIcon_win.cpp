/*
 * Adds and deletes one notification area icon through the shell. Both requests start from
 * BaseData, because the shell identifies the icon by window and id together; a delete with other
 * values would miss it.
 */
#include "launcher/win/TrayIcon_win.h"

#include <shellapi.h>

#include <algorithm>

#include "support/Messages.h"

namespace qx {

namespace {

NOTIFYICONDATAW BaseData(HWND window) {
  NOTIFYICONDATAW d{};
  d.cbSize = sizeof d;
  d.hWnd = window;
  d.uID = kTrayIconId;
  return d;
}

}  // namespace

bool TWinTrayIcon::AddTrayIcon(const String& tip) {
  if (!window_) return false;
  NOTIFYICONDATAW d = BaseData(window_);
  d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  d.uCallbackMessage = WM_MYICON;
  d.hIcon = icon_ ? icon_ : ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  if (!d.hIcon) d.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  // Leaves room for the terminator: szTip holds 128 characters, so a longer tip is cut to 127.
  const size_t n = std::min(tip.size(), std::size(d.szTip) - 1);
  std::copy_n(tip.data(), n, reinterpret_cast<char16_t*>(d.szTip));
  d.szTip[n] = L'\0';
  return ::Shell_NotifyIconW(NIM_ADD, &d) != FALSE;
}

void TWinTrayIcon::DeleteTrayIcon() {
  if (!window_) return;
  NOTIFYICONDATAW d = BaseData(window_);
  ::Shell_NotifyIconW(NIM_DELETE, &d);
}

UINT TaskbarCreatedMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

}  // namespace qx
