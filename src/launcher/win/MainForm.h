// The launcher's main window: the input window that other programs find by
// its class "TMainform" and title "Quorelix". It runs lines through the
// command engine and answers the requests of a second start.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "engine/CalcFront.h"
#include "engine/Execute.h"
#include "engine/Hotkeys.h"
#include "engine/InstanceRequests.h"
#include "engine/win/Hotkeys_win.h"
#include "engine/win/ShellLaunch.h"
#include "engine/win/TimerScheduler.h"
#include "cmdwindow/BrowserHost.h"
#include "cmdwindow/win/BrowserSite_win.h"
#include "cmdwindow/win/PermissionPrompt_win.h"
#include "launcher/win/PageLauncher_win.h"
#include "launcher/MainFormLifecycle.h"
#include "launcher/ProgramEntry.h"
#include "launcher/ShowHideRules.h"
#include "launcher/win/CommandFamilies.h"
#include "launcher/win/EngineWindow_win.h"
#include "launcher/win/HotkeyResponder_win.h"
#include "launcher/win/LauncherShowHide_win.h"
#include "launcher/win/OutsideRequests_win.h"
#include "launcher/win/IconWarmer_win.h"
#include "launcher/win/ImportSource_win.h"
#include "launcher/win/SettingsHost_win.h"
#include "launcher/win/IndexTriggers_win.h"
#include "launcher/win/LauncherInput_win.h"
#include "launcher/win/LauncherMouse_win.h"
#include "launcher/win/LauncherView_win.h"
#include "launcher/win/LauncherWindow_win.h"
#include "launcher/win/MainFormLifecycle_win.h"
#include "launcher/win/Menus_win.h"
#include "launcher/win/NotesHost_win.h"
#include "launcher/win/ToastPanel_win.h"
#include "launcher/win/TrayIcon_win.h"
#include "store/ClipHistory.h"
#include "store/Incognito.h"
#include "store/Workers.h"
#include "store/win/ClipboardViewer_win.h"
#include "store/win/Workers_win.h"
#include "support/win/MyShellCtrls.h"
#include "ui/Form.h"

namespace qx {

class TMainForm : public TForm {
 public:
  explicit TMainForm(const OwnArguments& own);
  ~TMainForm() override;

  // Creates the window. Creating the handle runs MyInit first; false, with
  // no window, when reading the settings asked to end the program.
  bool Create();
  // The user chose to end the program while the settings were read.
  bool ExitRequested() const { return exitRequested_; }
  // A "-s" start with auto-hide: the window stays hidden until asked for.
  bool StartHidden() const { return showHide_.StartHidden(); }
  // The window shows (or stays hidden on a hidden start): the rest of the
  // start, which its first look does not need, runs now, and the window
  // takes the title other programs find it by.
  void Started();
  // The command window exists (and has listed the empty line): the
  // instance's own start-up commands, unless in safe mode.
  void CommandWindowCreated();
  // For the program tests, which drive the running launcher from inside.
  TLauncherShowHide& ShowHide() { return showHide_; }
  TLauncherInput& Input() { return *input_; }
  HWND WordEdit() const { return wordEdit_; }
  TSettingsHost& SettingsDialog() { return settingsHost_; }
  TIndexTriggers& IndexTriggers() { return indexTriggers_; }
  // Runs a line at once (see TExecuteEngine::DoExecute).
  bool DoExecute(const DoExecuteArgs& args);

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnCreate() override;

 private:
  // Early initialisation that must run before the create handler: the
  // program-wide lists, the settings and the safe-mode overrides.
  void MyInit();
  void FormCreate();
  // Writes "quorelix.ini"; tells the user once when it cannot be saved.
  void SaveSettings();
  // The keyword editor on a new keyword ("new..." without a name); the
  // keyword joins the list in the editor.
  void AddNewKeyWord(const String& name, const String& command, const String& parameters);
  // The instance's own "-r", "-i" or "-I" text, then the start-up keywords.
  void FireStartUpKeys();
  // A short message over the title line.
  void ShowToast(const String& msg);
  // Applies newskin (or "skinname" again) to the launcher; sender "resize"
  // while the user drags its edge.
  void SetDesign(const String& newskin, bool startup, bool allowsettop, const String& sender);
  // Runs a top-level request once no execution or multi-command line is under
  // way, so that none starts in the middle of another.
  void RunTopLevel(std::function<void()> job);
  // The alarm watch: while on, the alarms are looked at every second.
  void SetAlarmTimerEnabled(bool enabled);

  void CreateInputLine();
  static LRESULT CALLBACK WordEditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR ref);
  void OnTrayIcon(LPARAM notification);
  // Builds the command families and the workers once the window exists.
  void CreateCore();
  // The internal browser, before the engine that opens pages in it.
  void CreateBrowser();
  void CreateWorkers();
  // The clipboard changed: records the text and starts the saver.
  void ClipboardChanged();
  // WM_CLOSE: the close runs from the main loop, never inside a nested pump.
  void CloseFromMainLoop();

  OwnArguments own_;
  bool exitRequested_ = false;
  bool firstStart_ = false;
  TStartArguments startArgs_;

  HWND wordEdit_ = nullptr;
  std::unique_ptr<TLauncherInput> input_;
  std::unique_ptr<TLauncherMouse> mouse_;
  std::unique_ptr<TLauncherView> view_;
  std::unique_ptr<TEngineWindow> engineUi_;
  std::unique_ptr<TOutsideRequests> outsideRequests_;
  std::unique_ptr<THotkeyResponder> hotkeyResponder_;
  std::unique_ptr<TLauncherMenus> menus_;

  // From here on, each member is made in the constructor's initialiser list
  // (MainForm.cpp), in the order declared, from members above it only; the
  // parts made with the window and after it are asked for when used.
  TLauncherFlags flags_;
  TLauncherShowHide showHide_;
  TWinHotkeyRegistrar hotkeyReg_;
  THotkeyManager hotkeyMgr_;
  TClipboardViewer clipViewer_;
  std::unique_ptr<TWinTrayIcon> trayPort_;
  std::unique_ptr<TTrayIcon> tray_;
  TToast toast_;
  TMainFormLifecycle lifecycle_;

  TWinShell shell_;
  TCalculatorFront calculator_;
  std::unique_ptr<TCmdBrowserSite> browserSite_;
  std::unique_ptr<TPageLauncher> pageLauncher_;
  std::unique_ptr<TWinPermissionPrompt> permissionDialog_;
  std::unique_ptr<TBrowserHost> browserHost_;
  TTimerScheduler multiScheduler_;
  TTimerScheduler delays_;  // later steps on the main thread, any number pending at once
  // The launcher window as the command families see it, one part per job.
  TLauncherState launcherState_;
  TLauncherMessages launcherMessages_;
  TLauncherLayout launcherLayout_;
  TLauncherCommandWindow launcherCommandWindow_;
  TLauncherSubsystems launcherSubsystems_;
  TLauncherDialogs launcherDialogs_;
  TCommandCore core_;

  // These are reached from the worker threads through plain pointers and
  // references (TWorkers' task, TIndexPorts, the icon, import and clip ports);
  // the close's bounded waits for the workers are all that keeps them alive.
  TWinWorkerHost workerHost_;
  TWinShellScanPort scanPort_;
  TWinIndexSystem indexSystem_;
  TWinImportSource importSource_;
  std::unique_ptr<TIconWarmer> iconWarmer_;
  std::unique_ptr<TClipHistoryFile> clipFile_;
  std::unique_ptr<TClipHistorySaver> clipSaver_;
  std::unique_ptr<TWorkers> workers_;
  // The private browser-data folder and its deleting thread.
  std::unique_ptr<TIncognitoFolder> incognitoFolder_;
  TIndexTriggers indexTriggers_;
  TSettingsHost settingsHost_;
  TNotesHost notesHost_;
};

}  // namespace qx
