// The main window's start-up and shutdown steps as the window and the parts of
// the program that exist so far carry them out.
#pragma once

#include <optional>

#include "launcher/MainFormLifecycle.h"
#include "store/ClipHistory.h"

namespace qx {

class TClipboardViewer;
class TClipHistoryFile;
class TExecuteEngine;
class THotkeyManager;
class TIncognitoFolder;
class TMainForm;
class TTrayIcon;
class TWinHotkeyRegistrar;
class TWorkers;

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
  TMainFormLifecycle(TMainForm& form, TWinHotkeyRegistrar& hotkeyReg, THotkeyManager& hotkeys,
                     TClipboardViewer& clipViewer)
      : form_(form), hotkeyReg_(hotkeyReg), hotkeys_(hotkeys), clipViewer_(clipViewer) {}
  void Join(const TLifecycleParts& parts) { parts_ = parts; }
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

  TMainForm& form_;
  TWinHotkeyRegistrar& hotkeyReg_;
  THotkeyManager& hotkeys_;
  TClipboardViewer& clipViewer_;
  TLifecycleParts parts_;
  bool editIniAfterClose_ = false;
  // The clipboard history as it was when the lists were freed.
  std::optional<TClipSnapshot> clipAtClose_;
};

}  // namespace qx
