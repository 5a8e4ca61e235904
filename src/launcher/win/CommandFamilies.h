// The internal command families, their Windows system sides and the adapters
// between them, owned in one place; the main window reaches them through one
// narrow host interface and drives them from its timers.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "engine/Alarms.h"
#include "engine/DashCommands.h"
#include "engine/DeferredPower.h"
#include "engine/EnginePorts.h"
#include "engine/Execute.h"
#include "engine/InfoVariables.h"
#include "engine/Interpreter.h"
#include "engine/Substitute.h"
#include "engine/SystemTokens.h"
#include "engine/WindowControl.h"
#include "launcher/FamilyInputLine.h"
#include "store/ClipHistory.h"
#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

class TBrowserHost;

// What the command families need from the launcher's main window, and
// nothing more. The command window is made right after the main window, before
// the message loop (the program closes when it cannot be made); a method that
// needs it and runs before it exists (from a message box's own loop at
// start-up) tells the user and does nothing else: it never pretends the action
// happened.
struct TLauncherWindowHost {
  virtual ~TLauncherWindowHost() = default;

  // --- Windows and state ---------------------------------------------------
  virtual HWND MainWindowHandle() = 0;
  // The application's hidden owner window (the main window where there is none).
  virtual HWND ApplicationWindowHandle() = 0;
  // The main window, the command window and the application window.
  virtual bool IsProgramWindow(HWND window) = 0;
  // The window that was in front before the launcher showed; nullptr once it
  // no longer exists.
  virtual HWND ForegroundBeforeShow() = 0;
  // The same without the existence check.
  virtual HWND StoredForegroundBeforeShow() = 0;
  // Remembers the window in front unless it is one of the program's own.
  virtual void RememberForegroundWindow() = 0;
  virtual bool IsAppActive() = 0;
  // The program is active and its active window is the main window.
  virtual bool MainWindowActive() = 0;
  // The program is closing down.
  virtual bool Closing() = 0;
  // Pending messages, guarded against re-entry.
  virtual void ProcessMessages() = 0;

  // --- Messages --------------------------------------------------------------
  virtual void ShowToast(const String& text) = 0;
  virtual void ShowMessage(const String& text) = 0;
  virtual void ShowError(const String& text) = 0;
  virtual void SetStatePanel() = 0;  // the state letters beside the input line
  virtual void UpdateBadges() = 0;   // the reminder badge beside the input icon

  // --- Visibility and layout -------------------------------------------------
  // Brings the launcher up when the program is not the active application.
  virtual void ShowIfInactive() = 0;
  virtual void ShowLauncher() = 0;
  virtual void HideDropDownList() = 0;
  virtual TRect LauncherBounds() = 0;  // the main window's outer rectangle
  virtual int LauncherClientWidth() = 0;
  virtual void SetLauncherPosition(int left, int top) = 0;
  // The window design again for the sender ("resize" from the geometry
  // commands; empty for a plain re-apply: no new skin, not at start-up,
  // stay-on-top allowed). listHeight -1 leaves the list's height to the design.
  virtual void ApplyDesign(const String& sender, int listHeight) = 0;
  virtual void DisplayList() = 0;
  virtual int ListBorderSize() = 0;
  virtual int ScaleDpi(int value) = 0;
  virtual bool CommandWindowExists() = 0;
  virtual bool CommandWindowVisible() = 0;
  virtual int CommandWindowClientHeight() = 0;  // -1 without a command window

  // --- Settings and the window's subsystems ------------------------------------
  virtual void SaveSettings() = 0;  // rewrites the settings file
  // The settings file is opened in its editor once the program has shut down.
  virtual void OpenSettingsFileAfterShutdown() = 0;
  // The keyboard hooks again, for the current gaming mode.
  virtual void StartConfiguredHooks() = 0;
  virtual void SetIncognitoMode(bool on, bool toast) = 0;
  // Shows or hides the picture pinned over the list (the user is told while
  // there is no command window).
  virtual void SetPinImage(bool boundsCheck, const String& previousFile) = 0;
  // The command window's picture dialog; nullopt when cancelled or when there
  // is no command window (the user is told).
  virtual std::optional<String> ChoosePinFile() = 0;
  // True when a refresh of the index is under way (started now or before).
  virtual bool StartIndexRefresh(bool force) = 0;
  virtual void EnableIndexProgressTimer() = 0;
  // The one-second alarm watch that calls TCommandFamilies::AlarmTimerFired.
  virtual void SetAlarmTimerEnabled(bool enabled) = 0;
  // The clipboard history and its file, with its message.
  virtual void ClearClipboardHistory() = 0;

  // --- Dialogs and other windows ------------------------------------------------
  // The settings dialog on a task.
  virtual void OpenSettingsTask(TSettingsTask task) = 0;
  virtual void OpenSettingsItem(const TMyOpenSettingsItem& item) = 0;
  // The keyword editor on a new keyword; it is not added to the list here.
  virtual void AddNewKeyWord(const String& name, const String& command, const String& parameters) = 0;
  // Adds a non-empty text to the notes; an empty one shows the notes window.
  virtual void OpenNotes(const String& text) = 0;
  // The notes file, and the notes window's line count while it exists (the
  // data backup's rule reads both).
  virtual String NotesLocation() = 0;
  virtual std::optional<int> NotesMemoLines() = 0;
  // The edit window with no text, focus on; keepText keeps what it holds.
  virtual void ShowEditWindow(bool keepText) = 0;
  // The main menu just inside the input line's top-left corner.
  virtual void PopupMainMenuAtInput() = 0;
  // The normal closing path of the launcher.
  virtual void CloseMainWindow() = 0;
};

struct TCommandFamilyOptions {
  TSettings* settings = &Settings;
  const TClipList* clipHistory = &ClipHistory;
  String dataFolder;   // trailing separator
  String exeFolder;    // trailing separator
  String startFolder;  // the folder the program was started in, trailing separator
  bool highDpiBuild = false;
  bool bits32 = false;
  // Pops the main menu up a moment after a dash command; may be null.
  SchedulerPort* menuDelay = nullptr;
  // Stand-ins for the session, power and system actions; null: the real ones.
  // Tests always give both, since none of these may run for real there.
  PowerPort* power = nullptr;
  SystemActionsPort* systemActions = nullptr;
  // The internal browser the browser commands steer; required.
  TBrowserHost* browser = nullptr;
};

class TCommandFamilies;

// The interpreter, the engine and the families, built and joined in the one
// order that works. Members are destroyed engine first, families last.
struct TCommandCore {
  std::unique_ptr<TCommandFamilies> families;
  std::unique_ptr<TInternalCommands> interpreter;
  std::unique_ptr<TExecuteEngine> engine;
};

class TCommandFamilies {
 public:
  // The only way to build the families. The interpreter takes its ports when
  // it is built and the engine takes the dash, sound and macro ports, while
  // the families need the engine's launch routine and the interpreter's
  // stored power command; so the order is: families, interpreter (with the
  // families' ports), engine (base plus the families' ports and the
  // interpreter), then the families are joined to both. The window's handles
  // must exist. base.internal, dash, sound, macros and paste are filled
  // here; every other port of base is required.
  static TCommandCore Assemble(TLauncherWindowHost& host, TFamilyInputLine& input,
                               const TCommandFamilyOptions& options, const ExecuteData& data, ExecutePorts base);

  ~TCommandFamilies();
  TCommandFamilies(const TCommandFamilies&) = delete;
  TCommandFamilies& operator=(const TCommandFamilies&) = delete;

  // The ports the families fill.
  InterpreterPorts Interpreter() const;
  const SubstitutePorts& Substitute() const;

  // Program-wide installs, once at start-up: the user's date names, the
  // version source, the substitution ports and the process priority. They are
  // undone when the families go.
  void InstallProgramWide();

  // --- Timer entry points ------------------------------------------------------
  // The 210 ms one-shot after-command timer, once it has disabled itself:
  // runs the stored power or logoff command unless the program is closing.
  bool AfterCommandTimerFired(bool appClosing);
  // The one-second alarm watch.
  void AlarmTimerFired();
  // The information line's text from the setting "infosyntax".
  String InfoLineText();

  // The families, for the main window's menu entries.
  TWindowControl& WindowControl();
  // Typing and pasting into the window in front (the page's typed parameter).
  TextMacroPort& Macros();

 private:
  struct Impl;
  TCommandFamilies(TLauncherWindowHost& host, TFamilyInputLine& input, const TCommandFamilyOptions& options);
  void Connect(TExecuteEngine& engine, TInternalCommands& interpreter);

  std::unique_ptr<Impl> impl_;
};

}  // namespace qx
