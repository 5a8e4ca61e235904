// Requests from outside the running instance: the private window messages a
// second start, the keyboard hook or other programs send, the hand-off file
// that carries their text, and the instance's own "-r", "-i" and "-I".
#pragma once

#include "engine/Execute.h"
#include "support/Text.h"

namespace qx {

// The main window as the request handlers use it.
struct InstanceRequestPort {
  virtual ~InstanceRequestPort() = default;
  // The hand-off file's line, the file deleted; found tells a missing file apart.
  virtual String ReadHandOff(bool* found) = 0;
  virtual StringList ProgramArguments() = 0;  // this start's arguments, unquoted
  // The raw command line after the switch and one blank.
  virtual String ParamsAfterSwitch(StringView sw) = 0;
  virtual void Execute(const DoExecuteArgs& args) = 0;

  virtual void StopFocusTimer() = 0;
  virtual void StopTimeTimer() = 0;
  virtual void ClearInfoTextInInput() = 0;
  virtual void SetNewWord(const String& text, bool selectAll) = 0;
  virtual void SelectAllInput() = 0;
  virtual void ShowIfInactive() = 0;  // shows the launcher, keeping its text

  virtual bool PathExists(const String& path) = 0;
  virtual void GetDrag(const String& path) = 0;  // offers the path as a new keyword

  virtual bool PopAtCursor() = 0;  // the setting "popatcursor"
  virtual void SetPopUpPosition() = 0;
  virtual bool MainVisible() = 0;
  virtual void ShowLauncher(int lockMs) = 0;
  // Hides the launcher when the hotkey-hides rule allows it; true when it did.
  virtual bool CheckAutoHideLogic() = 0;
  virtual unsigned MsSinceShowHide() = 0;
};

// Lock time of a show asked for from outside.
constexpr int kOutsideShowLockMs = 70;

// Obtains one text (the hand-off file, or at start-up the own arguments) and
// executes it or puts it into the input line. A request without text to carry
// (no hand-off file, no matching argument) leaves everything as it is.
void ExecuteCommandFromExternal(InstanceRequestPort& port, bool startup, bool doExe, bool selectAll);
// Obtains one path and offers it as a new keyword when it names something that exists.
void GetSendToWord(InstanceRequestPort& port, bool startup);
// Handles one of the private messages; false for any other message.
bool HandleInstanceMessage(InstanceRequestPort& port, unsigned message);

}  // namespace qx
