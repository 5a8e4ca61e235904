// The main window's side of the settings dialog's visual page: the design
// previewed while the dialog is open and a skin loaded from it.
#include "cmdwindow/win/CmdForm.h"
#include "skin/Skin.h"
#include "launcher/win/LauncherInput_win.h"
#include "launcher/win/LauncherView_win.h"
#include "launcher/win/SettingsHost_win.h"
#include "support/win/InternetStream.h"

namespace qx {

// The dialog stays in front: the preview leaves the topmost band alone.
void TSettingsHost::PreviewDesign() { launcher_.view().SetDesign(u"", false, false, u""); }

void TSettingsHost::SetBlend(bool active) { launcher_.view().SetBlend(active); }

void TSettingsHost::ApplyNewSkin(const String& file) {
  if (CmdForm && CmdForm->Visible()) CmdForm->Hide();
  launcher_.view().SetDesign(file, false, true, u"");
  ::SetForegroundWindow(launcher_.window());
  launcher_.view().RepaintCustomElements();
}

uint32_t TSettingsHost::ListTextColor() { return SkinState.listTextColor; }

void TSettingsHost::ClearList() { launcher_.input().List().ClearList(); }

bool TSettingsHost::DownloadFile(const String& url, const String& file) { return DownloadToFile(file, url); }

}  // namespace qx
