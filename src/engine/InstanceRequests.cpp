/*
 * Turns requests from outside into launcher actions. HandleInstanceMessage sorts the private
 * messages; those that carry text or a path fetch it from the hand-off file, while a start-up call
 * takes it from the program's own arguments. Text then either runs silently without history or
 * lands in the input line.
 */
#include "engine/InstanceRequests.h"

#include "support/Messages.h"

namespace qx {

void ExecuteCommandFromExternal(InstanceRequestPort& port, bool startup, bool doExe, bool selectAll) {
  String text;
  if (!startup) {
    bool found = false;
    text = port.ReadHandOff(&found);
    // A message without its file carries nothing: the input line keeps what
    // the user is typing.
    if (!found) return;
  } else {
    const StringList args = port.ProgramArguments();
    const String first = args.empty() ? String() : args[0];
    // "-r" needs a text after it, else the request ends here; "-i" and "-I" go on even without
    // one.
    if (first == u"-r" && args.size() > 1 && !IsBlank(args[1])) {
      text = port.ParamsAfterSwitch(u"-r");
    } else if (first == u"-i") {
      text = port.ParamsAfterSwitch(u"-i");
      doExe = false;
    } else if (first == u"-I") {
      text = port.ParamsAfterSwitch(u"-I");
      doExe = false;
      selectAll = true;
    } else {
      return;
    }
  }

  // Here an empty text still replaces the input line, whereas below it ends the request.
  if (!doExe) {
    port.StopFocusTimer();
    port.SetNewWord(text, selectAll);
    port.ShowIfInactive();
    // No idle information may replace the handed text.
    port.StopTimeTimer();
    port.ClearInfoTextInInput();
    port.StopFocusTimer();
    if (selectAll) port.SelectAllInput();
    return;
  }
  if (text.empty()) return;
  DoExecuteArgs args;
  args.mycmdline = text;
  args.forcenohist = true;
  args.forcasync = true;
  args.forcenosound = true;
  port.Execute(args);
}

void GetSendToWord(InstanceRequestPort& port, bool startup) {
  String path;
  if (startup) {
    const StringList args = port.ProgramArguments();
    if (!args.empty()) path = args[0];
  } else {
    path = port.ReadHandOff(nullptr);
  }
  // An empty path covers both a missing file and a start without arguments.
  if (!path.empty() && port.PathExists(path)) port.GetDrag(path);
}

bool HandleInstanceMessage(InstanceRequestPort& port, unsigned message) {
  switch (message) {
    case WM_MYSENDTO:
      GetSendToWord(port, false);
      return true;
    case WM_MYOPEN:
      if (port.PopAtCursor()) port.SetPopUpPosition();
      // A launcher already visible is left as it is.
      if (!port.MainVisible()) port.ShowLauncher(kOutsideShowLockMs);
      return true;
    case WM_MYCOMMAND:
      ExecuteCommandFromExternal(port, false, true, false);
      return true;
    case WM_MYHIDE:
      port.CheckAutoHideLogic();
      return true;
    case WM_MYHOTOPEN:
      // The time test comes first because CheckAutoHideLogic may hide the launcher: within 70 ms
      // of a show or hide, nothing happens.
      if (port.MsSinceShowHide() > static_cast<unsigned>(kOutsideShowLockMs) && !port.CheckAutoHideLogic()) {
        if (port.PopAtCursor()) port.SetPopUpPosition();
        port.ShowLauncher(kOutsideShowLockMs);
      }
      return true;
    case WM_MYINPUT:
      ExecuteCommandFromExternal(port, false, false, false);
      return true;
    case WM_MYINPUTSEL:
      ExecuteCommandFromExternal(port, false, false, true);
      return true;
    default:
      return false;
  }
}

}  // namespace qx
