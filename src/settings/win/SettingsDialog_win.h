// Opening the settings dialog for one task: create it, fill it from the
// settings, show it modally, take the settings back and free it. What the
// main window does around that (topmost windows, the design, the hotkey, the
// settings file) is its host's.
#pragma once

#include "settings/win/ImporterPage_win.h"
#include <memory>
#include <optional>

#include "settings/SettingsBridge.h"
#include "settings/win/IndexingPage_win.h"
#include "settings/win/KeywordEditor_win.h"
#include "settings/win/KeywordPage_win.h"
#include "settings/win/NotesPage_win.h"
#include "settings/win/SetupForm.h"
#include "settings/win/SetupHandlers_win.h"
#include "settings/win/VisualPage_win.h"
#include "settings/win/WizardForm.h"

namespace qx {

// The task of one opening: a menu tag (0 "Settings...", 1 and 4 the keyword
// page, 2 "About", 3 and 5-7 the importer's tasks) or a task given by text.
struct TSettingsOpening {
  int tag = 0;
  String task;   // "skin", "importurl", ... (a dash command's request)
  String param;
  // A keyword to add (a new keyword, a dropped file): the keyword page's
  // editor takes it, and the dialog owns it until then.
  std::unique_ptr<TExeWord> word;
};

struct SettingsDialogHost : SetupPagesHost,
                            SettingsBridgeHost,
                            IndexingPageHost,
                            VisualPageHost,
                            NotesPageHost,
                            AppWizardHost,
                            ImporterHost,
                            KeywordEditorHost {
  virtual HWND OwnerWindow() = 0;
  // Before the dialog: the program's windows stop being topmost.
  void LeaveTopmost() override = 0;
  // The program's version text ("major.minor.release.build").
  virtual String VersionText() = 0;
  bool ScaledBuild() override = 0;
  // After the dialog (also when it was not shown): the main window's steps.
  virtual void AfterSettingsDialog(bool centerChanged) = 0;
  // The keyword hotkeys, which the keyword list registers and withdraws at once.
  HotkeyPort& KeywordHotkeys() override = 0;
  // The launcher's input line, whose keyword the keyword page selects.
  virtual String LauncherInputText() = 0;
  void Inform(const String& text) override = 0;
  std::optional<String> AskText(const String& caption, const String& prompt, const String& value) override = 0;
};

// The first line and the end of the "About" text.
String AboutText(const String& version, bool scaled, bool bits32);

// The whole opening cycle. An open dialog is brought to the front instead;
// a keyword handed over goes into it.
void OpenSettingsDialog(TSettingsOpening opening, SettingsDialogHost& host);

}  // namespace qx
