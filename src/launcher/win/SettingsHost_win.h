// The main window's side of the settings dialog: what the dialog and its
// bridge ask of the running program, and the steps after the dialog closes.
#pragma once

#include <windows.h>

#include <functional>

#include "settings/win/SettingsDialog_win.h"

namespace qx {

class TClipboardViewer;
class THotkeyManager;
struct TLauncherSubsystemHost;
class TBrowserHost;
class TExecuteEngine;
class TLauncherInput;
class TLauncherShowHide;
class TLauncherView;
class TNotesHost;
struct DoExecuteArgs;
struct InputLineUiPort;
struct ListUiPort;

// The launcher window's parts the settings host reaches. Most are made after
// it, so each is asked for when it is used.
struct TSettingsHostLauncher {
  std::function<HWND()> window;
  std::function<TLauncherView&()> view;
  std::function<TLauncherInput&()> input;
  std::function<InputLineUiPort&()> inputLine;  // its text
  std::function<ListUiPort&()> list;            // the command window
  std::function<TExecuteEngine&()> engine;
  std::function<TNotesHost&()> notes;
  std::function<TBrowserHost*()> browser;  // null while there is none
  std::function<TLauncherShowHide&()> showHide;
  std::function<void()> saveSettings;
  std::function<bool(const DoExecuteArgs&)> execute;
};
class TWorkers;
struct HotkeyPort;
struct ImportSourcePort;
struct IndexSystemPort;
struct LifecyclePort;
struct ShellScanPort;

// What the dialog's steps reach besides the window.
struct TSettingsHostParts {
  LifecyclePort& lifecycle;
  TLauncherSubsystemHost& subsystems;  // the clipboard history
  THotkeyManager& hotkeys;
  HotkeyPort& keywordHotkeys;  // as a keyword import changes them
  ImportSourcePort& importSource;
  ShellScanPort& scan;
  IndexSystemPort& indexSystem;
  TClipboardViewer& clipViewer;
};

class TSettingsHost final : public SettingsDialogHost {
 public:
  TSettingsHost(TSettingsHostLauncher launcher, const TSettingsHostParts& parts)
      : launcher_(std::move(launcher)), parts_(parts) {}
  // The workers, made once the window exists and before any dialog can open;
  // they exist also in safe mode, where they start no worker of their own.
  void JoinWorkers(TWorkers& workers) { workers_ = &workers; }

  // Settings1Click: the dialog for a menu tag or a task given by text.
  void Open(TSettingsOpening opening);

  HWND OwnerWindow() override;
  void LeaveTopmost() override;
  String VersionText() override;
  bool ScaledBuild() override;
  void AfterSettingsDialog(bool centerChanged) override;
  HotkeyPort& KeywordHotkeys() override;
  String LauncherInputText() override;
  void OpenLink(TSetupLink link) override;
  int MonitorCount() override;
  std::optional<TNotesGeometry> NotesWindowGeometry() override;
  TNotes& Notes() override;
  void ResetStartPage(bool endBrowser) override;
  void StartIndexRefresh(bool force) override;
  bool IndexWorkerRunning() override;
  TTestScanJob TestScanJob(const TScanRow& row) override;

  bool RegisterMainHotkey(int modifiers, int key) override;
  void StopKeyboardHooks() override;
  void StartKeyboardHook(int mode, int twiceTimeMs) override;
  void SetStartWithWindows(bool on) override;
  void SetSendToShortcut(bool on) override;
  void SetClipboardSniffer(bool on) override;
  void ClearClipboardHistory() override;
  void RemoveCommandWindowBrowser() override;
  bool DeleteBrowserData() override;
  void ResetSettingsToDefaults() override;
  void ApplyDesign() override;
  bool CommandWindowExists() override;
  std::optional<String> ChoosePinFile() override;
  void ShowPinImage(const String& previousFile) override;
  bool Confirm(const String& question) override;
  void Inform(const String& text) override;
  std::optional<String> AskText(const String& caption, const String& prompt, const String& value) override;
  std::optional<String> PickFile(const String& filter) override;
  // The visual page (VisualHost_win.cpp).
  void PreviewDesign() override;
  void SetBlend(bool active) override;
  void ApplyNewSkin(const String& file) override;
  uint32_t ListTextColor() override;
  void ClearList() override;
  bool DownloadFile(const String& url, const String& file) override;
  TWizardRun WizardRun(bool isSettings) override;
  void ApplyWizardDesign(const String& skin) override;
  // The importer page.
  ImportSourcePort& ImportNet() override;
  String RunConfiguredImport() override;
  // The keyword editor panel.
  void RunKeywordTest(const TExeWord& word, bool elevated) override;
  bool AddOrUpdateKeywordHotkey(int key, int modifiers, TExeWord& word) override;
  void RemoveKeywordHotkey(TExeWord& word) override;
  UniqueIcon KeywordIcon(const String& name) override;
  String IndexedItemPath(const String& name) override;
  std::optional<DropPort::TShortcut> ReadShortcut(const String& path) override;
  void WriteSettingsNow() override;

 private:
  TSettingsHostLauncher launcher_;
  TSettingsHostParts parts_;
  TWorkers* workers_ = nullptr;
};

}  // namespace qx
