// The main window's side of the settings dialog: what the dialog and its
// bridge ask of the running program, and the steps after the dialog closes.
#pragma once

#include "settings/win/SettingsDialog_win.h"

namespace qx {

class TMainForm;

class TSettingsHost final : public SettingsDialogHost {
 public:
  explicit TSettingsHost(TMainForm& form) : form_(form) {}

  // Settings1Click: the dialog for a menu tag or a task given by text.
  void Open(const TSettingsOpening& opening);

  HWND OwnerWindow() override;
  void LeaveTopmost() override;
  String VersionText() override;
  bool ScaledBuild() override;
  void Unavailable(const String& what) override;
  void AfterSettingsDialog(bool centerChanged) override;
  void OpenLink(TSetupLink link) override;
  int MonitorCount() override;
  std::optional<TNotesGeometry> NotesWindowGeometry() override;
  void ResetStartPage(bool endBrowser) override;
  void SetHelpShortcut(bool shiftF1) override;
  void SetMenuChecks(bool autoHide, bool stayOnTop, bool lockWindow) override;
  TWizardRun WizardRun(bool isSettings) override;
  void ApplyWizardDesign(const String& skin) override;

 private:
  TMainForm& form_;
};

}  // namespace qx
