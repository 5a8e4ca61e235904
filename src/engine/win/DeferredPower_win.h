// The session and power actions of the deferred commands on Win32: log off,
// suspend, hibernate, restart, shut down, displays off, and closing the launcher.
#pragma once

#include <windows.h>

#include "engine/DeferredPower.h"

namespace qx {

// Enables "SeShutdownPrivilege" in the process token; false when the token
// or the privilege cannot be found or the adjustment fails.
bool EnableShutdownPrivilege();

class TWinPowerActions final : public PowerPort {
 public:
  // applicationWindow receives the display-off request; mainWindow is closed
  // by "$QUIT$".
  TWinPowerActions(HWND applicationWindow, HWND mainWindow)
      : applicationWindow_(applicationWindow), mainWindow_(mainWindow) {}

  bool EnableShutdownPrivilege() override { return qx::EnableShutdownPrivilege(); }
  void LogOff() override { ExitWindowsEx(EWX_LOGOFF, 0); }
  void Suspend() override { SetSystemPowerState(TRUE, FALSE); }
  void Hibernate() override { SetSystemPowerState(FALSE, FALSE); }
  void Reboot() override { ExitWindowsEx(EWX_REBOOT, 0); }
  void ShutDown() override { ExitWindowsEx(EWX_SHUTDOWN, 0); }
  void MonitorOff() override { SendMessageW(applicationWindow_, WM_SYSCOMMAND, SC_MONITORPOWER, 2); }
  // Posted, so that the normal closing path runs from the message loop rather
  // than inside the timer that fired this.
  void CloseMainWindow() override { PostMessageW(mainWindow_, WM_CLOSE, 0, 0); }

 private:
  HWND applicationWindow_;
  HWND mainWindow_;
};

}  // namespace qx
