// The launcher window as the command families see it: its handles and
// activation, messages, layout, and the dialogs and hosts it opens.
#pragma once

#include "launcher/win/CommandFamilies.h"

namespace qx {

class TClipHistoryFile;
class TIncognitoFolder;
class TMainForm;
class TMainFormLifecycle;
class TWorkers;

class TLauncherWindow final : public TLauncherWindowHost {
 public:
  TLauncherWindow(TMainForm& form, TMainFormLifecycle& lifecycle) : form_(form), lifecycle_(lifecycle) {}
  // The private-data folder, the workers and the clipboard history file,
  // made once the window exists.
  void Join(TIncognitoFolder* incognito, TWorkers* workers, TClipHistoryFile* clipFile) {
    incognito_ = incognito;
    workers_ = workers;
    clipFile_ = clipFile;
  }

  HWND MainWindowHandle() override;
  HWND ApplicationWindowHandle() override;
  bool IsProgramWindow(HWND window) override;
  HWND ForegroundBeforeShow() override;
  HWND StoredForegroundBeforeShow() override;
  void RememberForegroundWindow() override;
  bool IsAppActive() override;
  bool MainWindowActive() override;
  bool Closing() override;
  void ProcessMessages() override;

  void ShowToast(const String& text) override;
  void ShowMessage(const String& text) override;
  void ShowError(const String& text) override;
  void SetStatePanel() override;
  void UpdateBadges() override;

  void ShowIfInactive() override;
  void ShowLauncher() override;
  void HideDropDownList() override;
  TRect LauncherBounds() override;
  int LauncherClientWidth() override;
  void SetLauncherPosition(int left, int top) override;
  void ApplyDesign(const String& sender, int listHeight) override;
  void DisplayList() override;
  int ListBorderSize() override;
  int ScaleDpi(int value) override;
  bool CommandWindowExists() override;
  bool CommandWindowVisible() override;
  int CommandWindowClientHeight() override;

  void SaveSettings() override;
  void OpenSettingsFileAfterShutdown() override;
  void StartConfiguredHooks() override;
  void SetIncognitoMode(bool on, bool toast) override;
  void SetPinImage(bool boundsCheck, const String& previousFile) override;
  std::optional<String> ChoosePinFile() override;
  bool StartIndexRefresh(bool force) override;
  void EnableIndexProgressTimer() override;
  void SetAlarmTimerEnabled(bool enabled) override;
  void ClearClipboardHistory() override;

  void OpenSettingsTask(TSettingsTask task) override;
  void OpenSettingsItem(const TMyOpenSettingsItem& item) override;
  void AddNewKeyWord(const String& name, const String& command, const String& parameters) override;
  void OpenNotes(const String& text) override;
  String NotesLocation() override;
  std::optional<int> NotesMemoLines() override;
  void ShowEditWindow(bool keepText) override;
  void PopupMainMenuAtInput() override;
  void CloseMainWindow() override;

 private:
  TMainForm& form_;
  TMainFormLifecycle& lifecycle_;
  TIncognitoFolder* incognito_ = nullptr;
  TWorkers* workers_ = nullptr;
  TClipHistoryFile* clipFile_ = nullptr;
};

}  // namespace qx
