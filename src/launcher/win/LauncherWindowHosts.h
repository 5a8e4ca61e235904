// What the command families need from the launcher's main window, and
// nothing more, in one small interface per job. The command window is made
// right after the main window, before the message loop (the program closes
// when it cannot be made); a method that needs it and runs before it exists
// (from a message box's own loop at start-up) tells the user and does nothing
// else: it never pretends the action happened.
#pragma once

#include <windows.h>

#include <optional>

#include "engine/DashCommands.h"
#include "engine/WindowControl.h"
#include "support/Text.h"

namespace qx {

// The launcher's windows, its activation state and its closing.
struct TLauncherStateHost {
  virtual ~TLauncherStateHost() = default;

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
  // The normal closing path of the launcher.
  virtual void CloseMainWindow() = 0;
};

// The messages the launcher shows, and the marks beside its input line.
struct TLauncherMessageHost {
  virtual ~TLauncherMessageHost() = default;

  virtual void ShowToast(const String& text) = 0;
  virtual void ShowMessage(const String& text) = 0;
  virtual void ShowError(const String& text) = 0;
  virtual void SetStatePanel() = 0;  // the state letters beside the input line
  virtual void UpdateBadges() = 0;   // the reminder badge beside the input icon
};

// The main window's visibility, place, size and design.
struct TLauncherLayoutHost {
  virtual ~TLauncherLayoutHost() = default;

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
  virtual int ScaleDpi(int value) = 0;
};

// The command window under the launcher: its list and the picture pinned
// over it.
struct TCommandWindowHost {
  virtual ~TCommandWindowHost() = default;

  virtual bool CommandWindowExists() = 0;
  virtual bool CommandWindowVisible() = 0;
  virtual int CommandWindowClientHeight() = 0;  // -1 without a command window
  virtual void DisplayList() = 0;
  virtual int ListBorderSize() = 0;
  // Shows or hides the picture pinned over the list (the user is told while
  // there is no command window).
  virtual void SetPinImage(bool boundsCheck, const String& previousFile) = 0;
  // The command window's picture dialog; nullopt when cancelled or when there
  // is no command window (the user is told).
  virtual std::optional<String> ChoosePinFile() = 0;
};

// The settings file and the window's subsystems: hooks, private mode, the
// index, the alarm watch and the clipboard history.
struct TLauncherSubsystemHost {
  virtual ~TLauncherSubsystemHost() = default;

  virtual void SaveSettings() = 0;  // rewrites the settings file
  // The settings file is opened in its editor once the program has shut down.
  virtual void OpenSettingsFileAfterShutdown() = 0;
  // The keyboard hooks again, for the current gaming mode.
  virtual void StartConfiguredHooks() = 0;
  virtual void SetIncognitoMode(bool on, bool toast) = 0;
  // True when a refresh of the index is under way (started now or before).
  virtual bool StartIndexRefresh(bool force) = 0;
  virtual void EnableIndexProgressTimer() = 0;
  // The one-second alarm watch that calls TCommandFamilies::AlarmTimerFired.
  virtual void SetAlarmTimerEnabled(bool enabled) = 0;
  // The clipboard history and its file, with its message.
  virtual void ClearClipboardHistory() = 0;
};

// The dialogs and other windows the launcher opens.
struct TLauncherDialogHost {
  virtual ~TLauncherDialogHost() = default;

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
};

// The launcher window as the command families see it: one reference per job.
struct TLauncherWindowHosts {
  TLauncherStateHost& state;
  TLauncherMessageHost& messages;
  TLauncherLayoutHost& layout;
  TCommandWindowHost& commandWindow;
  TLauncherSubsystemHost& subsystems;
  TLauncherDialogHost& dialogs;
};

}  // namespace qx
