// The "Notes" page of the settings dialog: the notes window's colours, font
// and ClearType previewed on the window at once, its position reset, the
// folder monitor switched, and the notes file moved back to the data folder
// or to a file the user chooses.
#pragma once

#include <windows.h>

#include <optional>

#include "settings/Notes.h"
#include "settings/SettingsBridge.h"
#include "settings/win/SetupForm.h"

namespace qx {

// What the page asks of the running program.
struct NotesPageHost {
  virtual ~NotesPageHost() = default;
  // The program's notes (their window may not exist yet).
  virtual TNotes& Notes() = 0;
};

// The page's own dialogs; a cancelled one answers nullopt or Cancel.
struct NotesPageDialogs {
  virtual ~NotesPageDialogs() = default;
  virtual std::optional<int32_t> PickColor(HWND owner, int32_t color) = 0;
  virtual std::optional<TDialogFont> PickFont(HWND owner, const TDialogFont& font, int maxSize) = 0;
  // An existing text file, the open dialog starting in startFolder (empty:
  // the system's choice).
  virtual std::optional<String> OpenNotesFile(HWND owner, const String& startFolder) = 0;
  // What to do with the current notes and the chosen file.
  virtual TNotesLocationChoice AskLocationChoice(HWND owner) = 0;
  virtual void ShowMessage(HWND owner, const String& text) = 0;
};

// The system's dialogs.
NotesPageDialogs& SystemNotesPageDialogs();

class TNotesPage {
 public:
  TNotesPage(TSetupForm& form, SettingsControlsPort& controls, SettingsBridgeHost& bridge, NotesPageHost& host,
             NotesPageDialogs& dialogs = SystemNotesPageDialogs());
  TNotesPage(const TNotesPage&) = delete;
  TNotesPage& operator=(const TNotesPage&) = delete;

  // Sets the handlers of the page's controls.
  void Wire();

  // "Change": a file chosen, then what becomes of the notes.
  void ChangeLocation();

 private:
  // The dialog's values taken into the settings and shown on the notes window.
  void PreviewDesign();
  void PickColor(const char16_t* button);
  HWND Owner() const { return form_.Handle(); }

  TSetupForm& form_;
  SettingsControlsPort& controls_;
  SettingsBridgeHost& bridge_;
  NotesPageHost& host_;
  NotesPageDialogs& dialogs_;
};

}  // namespace qx
