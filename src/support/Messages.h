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

// The main window's timers, by id, in one list so that no two parts of the
// launcher take the same one. Ids from kFirstDelayTimer on, kDelayTimerCount
// of them, are the delay steps of running commands.
enum TMainTimer : unsigned {
  kHintTimer = 0x4D01,      // the title's hint shows for a while
  kTimeTimer = 0x4D02,      // the clock in the idle information
  kFocusTimer = 0x4D03,     // the focus check after a show
  kWordLookTimer = 0x4D04,  // the icon and title for the line, after typing
  kAfterCommandTimer = 0x4E00,   // the pause after a command
  kAlarmTimer = 0x4E01,          // the alarms' watch
  kDeferredCloseTimer = 0x4E02,  // a close asked for inside a nested pump
  kListTimer = 0x4E10,           // the delayed list refresh after typing
  kIdleTimer = 0x4E20,           // indexing when idle
  kProgressTimer = 0x4E21,       // the index count after a rebuild
  kMultiCommandTimer = 0x4F00,   // the next piece of a multi-command line
  kFirstDelayTimer = 0x5000,
  kDelayTimerCount = 0x0F00,
};

constexpr char16_t kMainWindowClass[] = u"TMainform";
constexpr char16_t kMainWindowTitle[] = u"Quorelix";
constexpr char16_t kCmdWindowClass[] = u"TCmdForm";
constexpr char16_t kInstanceMutexName[] = u"QuorelixKV";
constexpr char16_t kApplicationTitle[] = u"Quorelix";

}  // namespace qx
