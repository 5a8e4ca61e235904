// The program's start: the single-instance decision, the hand-off to a
// running instance, and the running instance's windows and message loop.
#pragma once

#include <windows.h>

#include <memory>

#include "launcher/ProgramEntry.h"
#include "store/SettingsFile.h"
#include "support/Text.h"
#include "ui/Com.h"

namespace qx {

class TCmdForm;
class TMainForm;

int QuorelixMain(HINSTANCE instance);

// What the running instance asks of the system at start-up that a start
// inside another program (a test of the whole launcher) answers itself.
struct TInstanceEdges {
  // The user's roaming application-data folder, where the data folder lies
  // unless the settings file sits beside the program; null asks the shell.
  AppDataLookupFn roamingAppData = nullptr;
};

// The running instance's windows and program-wide state: construction runs
// the start-up steps up to a main window ready for the message loop, and
// destruction takes them down once the loop has ended.
class TRunningInstance {
 public:
  TRunningInstance(HINSTANCE instance, const OwnArguments& own, const TInstanceEdges& edges = {});
  ~TRunningInstance();
  TRunningInstance(const TRunningInstance&) = delete;
  TRunningInstance& operator=(const TRunningInstance&) = delete;

  // Start-up built the windows: the message loop runs next.
  bool Running() const { return cmd_ != nullptr; }
  // The message loop, until the program closes; its exit code.
  int Run();
  // The exit code of a start-up that ended the program before the loop.
  int ExitCode() const;
  // The main window; null when reading the settings ended the program.
  TMainForm* Main() const { return main_.get(); }

 private:
  ComApartment ole_;  // first in, last out: every window lives inside it
  bool commandWindowFailed_ = false;
  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TCmdForm> cmd_;
};

// This process's program arguments after the program path, unquoted by the
// tools unit's argument rules.
StringList ProgramArguments();

}  // namespace qx
