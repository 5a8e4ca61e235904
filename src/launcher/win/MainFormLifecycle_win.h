// The main window's start-up and shutdown steps as the window and the parts of
// the program that exist so far carry them out.
#pragma once

#include <functional>
#include <optional>

#include "launcher/MainFormLifecycle.h"
#include "store/ClipHistory.h"

namespace qx {

class TClipboardViewer;
class TAfterCommandUi;
class TClipHistoryFile;
class TExecuteEngine;
class TForm;
class THotkeyManager;
class TIncognitoFolder;
class TLauncherShowHide;
class TLauncherView;
class TNotesHost;
class TTrayIcon;
class TWinHotkeyRegistrar;
class TWorkers;
struct DesktopUiPort;
struct InputLineUiPort;
struct InstanceRequestPort;
struct ListUiPort;
struct OwnArguments;

// What the main window makes once its handle exists.
struct TLifecycleParts {
  TTrayIcon* tray = nullptr;
  TIncognitoFolder* incognito = nullptr;
  TWorkers* workers = nullptr;
  TClipHistoryFile* clipFile = nullptr;
  TExecuteEngine* engine = nullptr;
};

class TMainFormLifecycle : public LifecyclePort {
 public:
  // What the steps reach besides the window, made before the window's
  // handle: the parts made with the handle are asked for when used.
  struct Parts {
    TWinHotkeyRegistrar& hotkeyReg;  // the main hotkey
    THotkeyManager& hotkeys;         // the keywords' hotkeys
    TClipboardViewer& clipViewer;    // the clipboard chain
    TLauncherShowHide& showHide;     // showing, hiding, the launcher's place
    const OwnArguments& own;         // safe mode
    // Made with the input line: the text at start, whether the command
    // window exists, the cursor and waiting messages, the after-command
    // pause told when the timers stop.
    std::function<InputLineUiPort&()> inputLine;
    std::function<ListUiPort&()> list;
    std::function<DesktopUiPort&()> desktop;
    std::function<TAfterCommandUi&()> afterCommand;
    std::function<TLauncherView&()> view;                 // made with the input line
    std::function<TNotesHost&()> notes;                   // the notes and their window
    std::function<InstanceRequestPort&()> outsideRequests;  // made after the core
    std::function<void()> saveSettings;
    // Applies a skin: (skin, startup, allowSetTop, sender).
    std::function<void(const String&, bool, bool, const String&)> setDesign;
    std::function<void(bool)> setAlarmTimerEnabled;
  };
  TMainFormLifecycle(TForm& window, Parts parts) : window_(window), parts_(std::move(parts)) {}
  void Join(const TLifecycleParts& parts) { joined_ = parts; }
  // "Edit the settings file" asks for the file once the program has ended.
  void RequestEditIniAfterClose() { editIniAfterClose_ = true; }

  void StopAllHooks() override;
  void StartHook(int mode, int twiceTimeMs) override;

  void SeedRandom() override;
  void SetInputText(const String& text) override;
  void RememberForegroundWindow() override;
  void SetHintHidePause(int ms) override;
  void ParseScanDirsAndTags() override;
  void ReadKeywords() override;
  String OpenAppWizard() override;
  void SetDoubleBuffering(int drawmode) override;
  void SetMainPriority(int priority) override;
  void ParseSourceOrders() override;
  void SetPopUpPosition() override;
  void SetWindowPosition(int left, int top) override;
  void AddTrayIcon() override;
  void PrepareInputLine() override;  // done with the window
  void SetDesign(const String& skinText) override;
  bool RegisterMainHotkey(int modifiers, int key) override;
  void ShowWarning(const String& text, const String& caption) override;
  void RegisterAllHotkeys() override;
  void SetArrowCursor() override;
  void SuppressFirstShow() override;
  void ManageShowHide(bool show, bool forceKeepInput, int lockMs) override;
  void LoadDefaultIcon() override;
  void CenterLauncher() override;
  void GetWindowPosition(int& left, int& top) override;
  void GetDesktopSize(int& width, int& height) override;
  // The workers; each refuses in safe mode.
  void StartIconCacher() override;
  bool IndexHasSources() override;
  void LoadScanCache() override;
  void StartIndexRefresh(bool force) override;
  void StartInternetImport() override;
  // Clipboard capture and its history file "c.dat".
  void JoinClipboardChain() override;
  void ClearClipHistory() override;
  void ReadClipBoard() override;
  bool AlarmPending() override;
  void EnableAlarmTimer() override;
  void OfferSendToWord() override;

  bool SettingsDialogExists() override;
  void CancelUwpRefresh() override;
  void StopTimers() override;
  bool WaitForWorkers() override;
  bool CommandWindowExists() override;
  void ClearList() override;
  void CloseCommandWindow() override;
  void WriteSettings() override;
  void BackupDataFiles() override;
  void SaveNotes() override;
  void FreeStoredLists() override;
  void SaveScanCache() override;
  void CleanUpHotkeys() override;
  void FreeRemainingLists() override;
  void RemoveTrayIcon() override;
  void UnregisterMainHotkey() override;
  void FreeTitleHint() override;
  bool EditIniRequested() override;
  void OpenIniFile() override;
  void FreeAlphaWindow() override;
  void WriteClipBoard() override;
  void FreeClipHistory() override;
  void Terminate() override;

 private:
  // Pumps messages until the clipboard saver has ended, at most limitMs.
  void WaitForClipSaver(int limitMs);

  TForm& window_;
  Parts parts_;
  TLifecycleParts joined_;
  bool editIniAfterClose_ = false;
  // The clipboard history as it was when the lists were freed.
  std::optional<TClipSnapshot> clipAtClose_;
};

}  // namespace qx
