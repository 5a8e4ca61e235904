/*
 * Checks power commands that are stored first and carried out later. The interpreter only
 * remembers a token such as $MONITOR$; when the timer fires, TDeferredPower takes the stored
 * command and calls the power port, here a fake that logs each call. The first test skips the
 * storing and gives command lines straight to the function that runs them.
 */
#include "engine/DeferredPower.h"

#include <gtest/gtest.h>

#include "engine/TokenFakes.h"

using namespace qx;

namespace {

struct FakePower : PowerPort {
  std::vector<std::string> log;
  bool EnableShutdownPrivilege() override {
    log.push_back("privilege");
    return false;  // the actions go on regardless
  }
  void LogOff() override { log.push_back("logoff"); }
  void Suspend() override { log.push_back("suspend"); }
  void Hibernate() override { log.push_back("hibernate"); }
  void Reboot() override { log.push_back("reboot"); }
  void ShutDown() override { log.push_back("shutdown"); }
  void MonitorOff() override { log.push_back("monitor-off"); }
  void CloseMainWindow() override { log.push_back("close"); }
};

using Log = std::vector<std::string>;

}  // namespace

// The place of a token in the line does not matter: "$MONITOR$ $LOGOFF$" logs off before it turns
// the monitor off.
TEST(DeferredPower, RunsTheTokensInTheirFixedOrder) {
  struct Case {
    const char16_t* command;
    bool ran;
    Log log;
  } cases[] = {
      {u"$MONITOR$ $LOGOFF$", true, {"logoff", "monitor-off"}},
      {u"$SIGNOUT$", true, {"logoff"}},
      {u"$HIBERNATE$$STANDBY$", true, {"privilege", "suspend", "privilege", "hibernate"}},
      {u"$SHUTDOWN$ $RESTART$", true, {"privilege", "reboot", "privilege", "shutdown"}},
      {u"$QUIT$", true, {"close"}},
      {u"$quit$", true, {"close"}},
      {u"$LOCK$ notepad", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.command));
    // A new fake for each case, so no log carries over.
    FakePower power;
    EXPECT_EQ(CheckDoInternalCMDAfter(c.command, power), c.ran);
    // The privilege is requested again before each suspend, hibernate, reboot and shutdown, but
    // not for logging off, the monitor or closing.
    EXPECT_EQ(power.log, c.log);
  }
}

TEST(DeferredPower, StoredByTheInterpreterAndRunWhenTheTimerFires) {
  qxtest::RecordingInterpreterUi ui;
  InterpreterPorts ports;
  ports.ui = &ui;
  TInternalCommands interpreter(qxtest::WithDecliningFamilies(ports));
  FakePower power;
  TDeferredPower deferred(interpreter, power);

  bool noaddhistory = false, noaftercommand = false;
  const TExeWord keyword;
  // The after-command step (hiding, sound) still runs for the keyword.
  EXPECT_TRUE(interpreter.CheckDoInternalCMD(u"$monitor$", u"", noaddhistory, noaftercommand, false, &keyword,
                                             false));
  // Cleared means the after-command step is not suppressed, although the power action itself is
  // still to come.
  EXPECT_FALSE(noaftercommand);
  EXPECT_TRUE(power.log.empty());
  EXPECT_TRUE(interpreter.DeferredCommandWaiting());

  // While the program closes nothing runs and the command stays stored.
  EXPECT_FALSE(deferred.AfterTimerFired(true));
  EXPECT_TRUE(interpreter.DeferredCommandWaiting());

  // The refused call above used nothing up, so this one still finds the command.
  EXPECT_TRUE(deferred.AfterTimerFired(false));
  EXPECT_EQ(power.log, Log{"monitor-off"});
  EXPECT_FALSE(interpreter.DeferredCommandWaiting());
  // Running a command also removes it, so a second firing does nothing and the log keeps its
  // single entry.
  EXPECT_FALSE(deferred.AfterTimerFired(false));
  EXPECT_EQ(power.log.size(), 1u);
}

TEST(DeferredPower, ASecondCommandBeforeTheTimerReplacesTheFirst) {
  qxtest::RecordingInterpreterUi ui;
  InterpreterPorts ports;
  ports.ui = &ui;
  TInternalCommands interpreter(qxtest::WithDecliningFamilies(ports));
  FakePower power;
  TDeferredPower deferred(interpreter, power);
  bool noaddhistory = false, noaftercommand = false;
  const TExeWord keyword;
  interpreter.CheckDoInternalCMD(u"$SHUTDOWN$", u"", noaddhistory, noaftercommand, false, &keyword, false);
  interpreter.CheckDoInternalCMD(u"$MONITOR$", u"", noaddhistory, noaftercommand, false, &keyword, false);
  deferred.AfterTimerFired(false);
  // There is one slot and not a queue: the shutdown is dropped, without even its privilege
  // request.
  EXPECT_EQ(power.log, Log{"monitor-off"});
}
