// What the settings pages do while the dialog is open: the main hotkey box,
// the Windows-key hook, the start-up and "Send to" entries, clearing the
// history, the default settings, the digit-only edits, the boxes that depend
// on others, the file pickers, the pin image, the clipboard sniffer, the
// unknown-input hint, the Browser page's keyword lists and the help links.
#pragma once

#include <optional>

#include "settings/SettingsBridge.h"
#include "settings/win/SetupForm.h"

namespace qx {

// What the handlers ask of the running program, and the questions they put
// to the user.
struct SetupPagesHost : SetupFormHost {
  // Unregisters the main hotkey and registers it again with these modifier
  // bits and key; false when the system refused the combination.
  virtual bool RegisterMainHotkey(int modifiers, int key) = 0;
  virtual void StopKeyboardHooks() = 0;
  virtual void StartKeyboardHook(int mode, int twiceTimeMs) = 0;
  // The program's entry among the programs run at start-up.
  virtual void SetStartWithWindows(bool on) = 0;
  // The program's shortcut in the shell's "Send to" folder.
  virtual void SetSendToShortcut(bool on) = 0;
  // Joins the clipboard viewer chain (on) or leaves it (off).
  virtual void SetClipboardSniffer(bool on) = 0;
  virtual void ClearClipboardHistory() = 0;
  // Ends the command window's browser, when it has one.
  virtual void RemoveCommandWindowBrowser() = 0;
  // Deletes the browser's data folder; false when it is still there.
  virtual bool DeleteBrowserData() = 0;
  // Writes the settings file without its settings section and reads the
  // settings back, so that every setting takes its default.
  virtual void ResetSettingsToDefaults() = 0;
  // The launcher takes its look from the settings again.
  virtual void ApplyDesign() = 0;
  // The command window's pin image: whether the window exists, its own
  // picker, and showing the new picture (given the previous file).
  virtual bool CommandWindowExists() = 0;
  virtual std::optional<String> ChoosePinFile() = 0;
  virtual void ShowPinImage(const String& previousFile) = 0;

  // Yes/No question; true for Yes.
  virtual bool Confirm(const String& question) = 0;
  virtual void Inform(const String& text) = 0;
  // One line of text; nullopt on Cancel.
  virtual std::optional<String> AskText(const String& caption, const String& prompt, const String& value) = 0;
  // An existing file chosen with an open dialog of this filter
  // ("description|patterns"); nullopt on Cancel.
  virtual std::optional<String> PickFile(const String& filter) = 0;
};

// Gives the dialog's controls their handlers; the form's pages exist.
void WireSetupHandlers(TSetupForm& form, SetupPagesHost& host, SettingsBridgeHost& bridge);

// The system's dialogs behind the questions of SetupPagesHost.
bool SetupConfirm(HWND owner, const String& question);
void SetupInform(HWND owner, const String& text);
// The open dialog; the process's working folder is the start-up folder again
// afterwards.
std::optional<String> SetupPickFile(HWND owner, const String& filter);

// The hotkey box's text for a key and the modifier bits checked in the
// modifier list ("win+alt+control+shift+" and the key's name).
String MainHotkeyText(unsigned modifiers, int virtualKey);

}  // namespace qx
