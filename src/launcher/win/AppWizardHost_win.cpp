// The main window's side of the configuration wizard: the first-start run
// before the design is applied, and the design after a run from the settings
// dialog.
#include "cmdwindow/win/CmdForm.h"
#include "engine/Execute.h"
#include "launcher/win/LauncherView_win.h"
#include "launcher/win/MainFormLifecycle_win.h"
#include "launcher/win/SettingsHost_win.h"
#include "settings/win/WizardForm.h"
#include "store/GlobalLists.h"
#include "store/SettingsFile.h"
#include "ui/Dpi.h"
#include "ui/Form.h"

namespace qx {

namespace {

TWizardRun MainWizardRun(bool isSettings) {
  return TWizardRun{isSettings, IsScaledBuild(), ExeFolder, GetAppDataFolder()};
}

}  // namespace

String TMainFormLifecycle::OpenAppWizard() {
  const String skin = qx::OpenAppWizard(window_.Handle(), MainWizardRun(false), Settings);
  // A wizard closed without OK leaves the design to the settings: its answer
  // names no skin file.
  return skin == kWizardCancelled ? String() : skin;
}

TWizardRun TSettingsHost::WizardRun(bool isSettings) { return MainWizardRun(isSettings); }

void TSettingsHost::ApplyWizardDesign(const String& skin) {
  Settings.skinname.clear();
  parts_.lifecycle.ClearList();
  const bool commandWindowShown = CmdForm && CmdForm->Visible();
  if (CmdForm) CmdForm->ClearList();
  if (commandWindowShown) launcher_.list().HideCommandWindow();
  launcher_.view().SetDesign(skin, false, true, u"");
  ::SetForegroundWindow(launcher_.window());
  ::RedrawWindow(launcher_.window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  if (CmdForm && CmdForm->Visible())
    ::RedrawWindow(CmdForm->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace qx
