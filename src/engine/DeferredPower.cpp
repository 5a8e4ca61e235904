#include "engine/DeferredPower.h"

namespace qx {

bool CheckDoInternalCMDAfter(const String& mycmdline, PowerPort& power) {
  // The stored text is upper-cased already; a caller's own text may not be.
  const String text = UpperAZ(mycmdline);
  auto holds = [&text](StringView token) { return text.find(token) != String::npos; };
  bool ran = false;
  if (holds(u"$LOGOFF$") || holds(u"$SIGNOUT$")) {
    power.LogOff();
    ran = true;
  }
  // Each goes on whether the privilege could be enabled or not: the system
  // call then fails on its own, quietly.
  if (holds(u"$STANDBY$")) {
    power.EnableShutdownPrivilege();
    power.Suspend();
    ran = true;
  }
  if (holds(u"$HIBERNATE$")) {
    power.EnableShutdownPrivilege();
    power.Hibernate();
    ran = true;
  }
  if (holds(u"$RESTART$")) {
    power.EnableShutdownPrivilege();
    power.Reboot();
    ran = true;
  }
  if (holds(u"$SHUTDOWN$")) {
    power.EnableShutdownPrivilege();
    power.ShutDown();
    ran = true;
  }
  if (holds(u"$MONITOR$")) {
    power.MonitorOff();
    ran = true;
  }
  if (holds(u"$QUIT$")) {
    power.CloseMainWindow();
    ran = true;
  }
  return ran;
}

bool TDeferredPower::AfterTimerFired(bool appClosing) {
  if (appClosing) return false;
  const String command = interpreter_.TakePendingPowerCommand();
  if (command.empty()) return false;
  return CheckDoInternalCMDAfter(command, power_);
}

}  // namespace qx
