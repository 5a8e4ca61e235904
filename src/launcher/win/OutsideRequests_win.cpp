/*
 * Carries out requests from outside by forwarding each step to the launcher part that owns it:
 * timers to the view, dropped paths to the input, visibility and placing to the show/hide object.
 * It keeps only references and the run callback, so those parts must outlive it. The order of the
 * steps is up to the caller.
 */
#include "launcher/win/OutsideRequests_win.h"

#include "launcher/win/LauncherInput_win.h"
#include "launcher/win/LauncherShowHide_win.h"
#include "launcher/win/LauncherView_win.h"
#include "launcher/win/ProgramEntry.h"
#include "store/HandOff.h"
#include "store/SettingsFile.h"
#include "launcher/win/SystemFolders.h"
#include "support/tools.h"
#include "support/win/tools_win.h"

namespace qx {

// found may be null. Otherwise it receives the presence flag, which is false unless
// ReadHandOffFile sets it; the text is returned either way.
String TOutsideRequests::ReadHandOff(bool* found) {
  bool present = false;
  const String text = ReadHandOffFile(HandOffPath(TempFolder()), &present);
  if (found) *found = present;
  return text;
}

// The qx:: is needed: inside the class the bare name means this method, which would call itself
// without end.
StringList TOutsideRequests::ProgramArguments() { return qx::ProgramArguments(); }

String TOutsideRequests::ParamsAfterSwitch(StringView sw) { return GetParamsAfterSwitch(sw); }

void TOutsideRequests::StopFocusTimer() { view_.StopFocusTimer(); }

void TOutsideRequests::StopTimeTimer() { view_.StopTimeTimer(); }

// Lowers only the flag; the text in the line is not changed here.
void TOutsideRequests::ClearInfoTextInInput() { input_.Line().State().InfoTextInInput = false; }

void TOutsideRequests::ShowIfInactive() { showHide_.ShowIfInactive(); }

bool TOutsideRequests::PathExists(const String& path) { return qx::PathExists(path); }

void TOutsideRequests::GetDrag(const String& path) {
  // A file handed over by a second start is read as a dropped one.
  input_.Drops().Receive(path);
}

bool TOutsideRequests::PopAtCursor() { return Settings.popatcursor; }

void TOutsideRequests::SetPopUpPosition() { showHide_.SetPopUpPosition(); }

bool TOutsideRequests::MainVisible() { return showHide_.LauncherVisible(); }

bool TOutsideRequests::CheckAutoHideLogic() { return showHide_.CheckAutoHideLogic(); }

unsigned TOutsideRequests::MsSinceShowHide() { return showHide_.MsSinceShowHide(); }

}  // namespace qx
