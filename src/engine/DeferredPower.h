// Power and logoff commands run after the keyword that holds them has
// finished: the interpreter stores the command, the main window's one-shot
// after-command timer hands it here 210 ms later.
#pragma once

#include "engine/Interpreter.h"
#include "support/Text.h"

namespace qx {

// The session and power actions. Tests fake it: nothing here may run for real
// in a test (under Wine a log-off ends the whole session).
struct PowerPort {
  virtual ~PowerPort() = default;
  // Enables the process's shutdown privilege; true when the adjustment succeeded.
  virtual bool EnableShutdownPrivilege() = 0;
  virtual void LogOff() = 0;
  virtual void Suspend() = 0;
  virtual void Hibernate() = 0;
  virtual void Reboot() = 0;
  virtual void ShutDown() = 0;
  virtual void MonitorOff() = 0;
  virtual void CloseMainWindow() = 0;  // the normal closing path of the launcher
};

// Runs the power and logoff tokens found in the command, in one fixed order
// (log off, standby, hibernate, restart, shut down, monitor off, quit); true
// when any ran. The results of the system calls are not looked at.
bool CheckDoInternalCMDAfter(const String& mycmdline, PowerPort& power);

// The after-command timer's handler: the stored command is taken (and so
// forgotten) and run, unless the program is closing, when it stays stored.
class TDeferredPower {
 public:
  TDeferredPower(TInternalCommands& interpreter, PowerPort& power) : interpreter_(interpreter), power_(power) {}
  // Called once the one-shot timer has disabled itself; true when a command ran.
  bool AfterTimerFired(bool appClosing);

 private:
  TInternalCommands& interpreter_;
  PowerPort& power_;
};

}  // namespace qx
