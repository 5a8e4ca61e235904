// The launcher window as the command families see it: its handles and
// activation, messages, layout, and the dialogs and hosts it opens.
#pragma once

#include <functional>

#include "launcher/win/CommandFamilies.h"

namespace qx {

class TBrowserHost;
class TClipHistoryFile;
class TEngineWindow;
class TExecuteEngine;
class TForm;
class TIncognitoFolder;
class TIndexTriggers;
class TLauncherInput;
class TLauncherShowHide;
class TLauncherView;
class TMainFormLifecycle;
class TNotesHost;
class TSettingsHost;
class TWorkers;
struct OwnArguments;
struct TLauncherFlags;

class TLauncherWindow final : public TLauncherWindowHost {
 public:
  // The parts and steps of the launcher the command families reach through
  // this window. It is made before the window's handle: the parts made with
  // the handle are asked for when used.
  struct Parts {
    TMainFormLifecycle& lifecycle;  // the start and close steps
    TLauncherShowHide& showHide;    // showing, hiding and activation
    const TLauncherFlags& flags;    // whether the window is closing
    const OwnArguments& own;        // safe mode
    std::function<TEngineWindow&()> ui;       // made with the input line
    std::function<TLauncherView&()> view;     // made with the input line
    std::function<TLauncherInput&()> input;   // made with the input line
    std::function<TExecuteEngine&()> engine;  // made with the core
    std::function<TBrowserHost*()> browser;   // null until the core is made
    std::function<TIndexTriggers&()> indexTriggers;  // the index progress timer
    std::function<TNotesHost&()> notes;       // the notes and their window
    std::function<TSettingsHost&()> settings;  // the settings dialog
    std::function<void(const String&)> showToast;
    std::function<void()> saveSettings;
    // Applies a skin: (skin, startup, allowSetTop, sender).
    std::function<void(const String&, bool, bool, const String&)> setDesign;
    std::function<void(bool)> setAlarmTimerEnabled;
    std::function<void(const String&, const String&, const String&)> addNewKeyWord;  // name, command, parameters
    std::function<void()> popupMainMenuAtInput;  // the main menu under the input line
  };
  TLauncherWindow(TForm& window, Parts parts) : window_(window), parts_(std::move(parts)) {}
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
  TForm& window_;
  Parts parts_;
  TIncognitoFolder* incognito_ = nullptr;
  TWorkers* workers_ = nullptr;
  TClipHistoryFile* clipFile_ = nullptr;
};

}  // namespace qx
