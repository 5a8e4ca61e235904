// The launcher window as the command families see it, one class per job:
// its windows and activation, its messages, its layout, the command window,
// its settings file and subsystems, and the dialogs it opens. Each takes only
// what its job uses; the parts made with the window and after it are asked
// for when used.
#pragma once

#include <functional>

#include "engine/Execute.h"
#include "launcher/win/LauncherWindowHosts.h"

namespace qx {

class TBrowserHost;
class TClipHistoryFile;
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

// The main window's handles, the window in front before it showed, whether
// the program is active, and the window's closing.
class TLauncherState final : public TLauncherStateHost {
 public:
  struct Parts {
    TLauncherShowHide& showHide;  // the program's own windows and the window in front
    const TLauncherFlags& flags;  // whether the window is closing
    std::function<LauncherStateUiPort&()> launcherState;  // the launcher shown, hidden or closed
    std::function<DesktopUiPort&()> desktop;  // the desktop: message loop, windows, clipboard
  };
  TLauncherState(TForm& window, Parts parts) : window_(window), parts_(std::move(parts)) {}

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
  void CloseMainWindow() override;

 private:
  TForm& window_;
  Parts parts_;
};

// The toast, the message in the input line and the marks beside it.
class TLauncherMessages final : public TLauncherMessageHost {
 public:
  struct Parts {
    std::function<MessageUiPort&()> messages;  // message boxes over the launcher
    std::function<TLauncherView&()> view;  // made with the input line
    std::function<void(const String&)> showToast;
  };
  explicit TLauncherMessages(Parts parts) : parts_(std::move(parts)) {}

  void ShowToast(const String& text) override;
  void ShowMessage(const String& text) override;
  void ShowError(const String& text) override;
  void SetStatePanel() override;
  void UpdateBadges() override;

 private:
  Parts parts_;
};

// Showing the launcher, its rectangle and place, and its design.
class TLauncherLayout final : public TLauncherLayoutHost {
 public:
  struct Parts {
    TLauncherShowHide& showHide;              // showing when inactive
    std::function<LauncherStateUiPort&()> launcherState;  // the launcher shown, hidden or closed
    std::function<TExecuteEngine&()> engine;  // made with the core
    // Applies a skin: (skin, startup, allowSetTop, sender).
    std::function<void(const String&, bool, bool, const String&)> setDesign;
  };
  TLauncherLayout(TForm& window, Parts parts) : window_(window), parts_(std::move(parts)) {}

  void ShowIfInactive() override;
  void ShowLauncher() override;
  void HideDropDownList() override;
  TRect LauncherBounds() override;
  int LauncherClientWidth() override;
  void SetLauncherPosition(int left, int top) override;
  void ApplyDesign(const String& sender, int listHeight) override;
  int ScaleDpi(int value) override;

 private:
  TForm& window_;
  Parts parts_;
};

// The command window as the launcher reaches it: whether it exists and
// shows, its height, its list and its pinned picture.
class TLauncherCommandWindow final : public TCommandWindowHost {
 public:
  struct Parts {
    std::function<ListUiPort&()> list;  // the list and the command window
    std::function<void(const String&)> showToast;
  };
  explicit TLauncherCommandWindow(Parts parts) : parts_(std::move(parts)) {}

  bool CommandWindowExists() override;
  bool CommandWindowVisible() override;
  int CommandWindowClientHeight() override;
  void DisplayList() override;
  int ListBorderSize() override;
  void SetPinImage(bool boundsCheck, const String& previousFile) override;
  std::optional<String> ChoosePinFile() override;

 private:
  Parts parts_;
};

// The settings file, the keyboard hooks, private mode, the index refresh,
// the alarm watch and the clipboard history.
class TLauncherSubsystems final : public TLauncherSubsystemHost {
 public:
  struct Parts {
    TMainFormLifecycle& lifecycle;  // the hooks and the close's steps
    const OwnArguments& own;        // safe mode
    std::function<InputLineUiPort&()> inputLine;  // the input line as the engine drives it
    std::function<MessageUiPort&()> messages;  // message boxes over the launcher
    std::function<TLauncherView&()> view;   // made with the input line
    std::function<TBrowserHost*()> browser;  // null until the core is made
    std::function<TIndexTriggers&()> indexTriggers;  // the index progress timer
    std::function<void(const String&)> showToast;
    std::function<void()> saveSettings;
    std::function<void(bool)> setAlarmTimerEnabled;
  };
  explicit TLauncherSubsystems(Parts parts) : parts_(std::move(parts)) {}
  // The private-data folder, the workers and the clipboard history file,
  // made once the window exists.
  void Join(TIncognitoFolder* incognito, TWorkers* workers, TClipHistoryFile* clipFile) {
    incognito_ = incognito;
    workers_ = workers;
    clipFile_ = clipFile;
  }

  void SaveSettings() override;
  void OpenSettingsFileAfterShutdown() override;
  void StartConfiguredHooks() override;
  void SetIncognitoMode(bool on, bool toast) override;
  bool StartIndexRefresh(bool force) override;
  void EnableIndexProgressTimer() override;
  void SetAlarmTimerEnabled(bool enabled) override;
  void ClearClipboardHistory() override;

 private:
  Parts parts_;
  TIncognitoFolder* incognito_ = nullptr;
  TWorkers* workers_ = nullptr;
  TClipHistoryFile* clipFile_ = nullptr;
};

// The settings dialog, the keyword editor, the notes, the edit window and
// the main menu.
class TLauncherDialogs final : public TLauncherDialogHost {
 public:
  struct Parts {
    std::function<TLauncherView&()> view;     // loads a skin without the dialog
    std::function<TLauncherInput&()> input;   // the edit window; made with the input line
    std::function<TNotesHost&()> notes;       // the notes and their window
    std::function<TSettingsHost&()> settings;  // the settings dialog
    std::function<void(const String&, const String&, const String&)> addNewKeyWord;  // name, command, parameters
    std::function<void()> popupMainMenuAtInput;  // the main menu under the input line
  };
  explicit TLauncherDialogs(Parts parts) : parts_(std::move(parts)) {}

  void OpenSettingsTask(TSettingsTask task) override;
  void OpenSettingsItem(const TMyOpenSettingsItem& item) override;
  void AddNewKeyWord(const String& name, const String& command, const String& parameters) override;
  void OpenNotes(const String& text) override;
  String NotesLocation() override;
  std::optional<int> NotesMemoLines() override;
  void ShowEditWindow(bool keepText) override;
  void PopupMainMenuAtInput() override;

 private:
  Parts parts_;
};

}  // namespace qx
