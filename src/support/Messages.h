// Window messages of the main window that a second instance, the tray icon
// and the keyboard hook send. Other programs rely on these numbers. They live
// with the lowest of their users (the hook and the downloads) so that no unit
// includes a header of a unit above it.
#pragma once

namespace qx {

constexpr unsigned WM_MYICON = 0x0401;
constexpr unsigned WM_MYSENDTO = 0x0470;
constexpr unsigned WM_MYOPEN = 0x0471;
constexpr unsigned WM_MYCOMMAND = 0x0472;
constexpr unsigned WM_MYHIDE = 0x0473;
constexpr unsigned WM_MYHOTOPEN = 0x0474;
constexpr unsigned WM_MYINPUT = 0x0475;
constexpr unsigned WM_MYINPUTSEL = 0x0476;

constexpr char16_t kMainWindowClass[] = u"TMainform";
constexpr char16_t kMainWindowTitle[] = u"Quorelix";
constexpr char16_t kCmdWindowClass[] = u"TCmdForm";
constexpr char16_t kInstanceMutexName[] = u"QuorelixKV";
constexpr char16_t kApplicationTitle[] = u"Quorelix";

}  // namespace qx
