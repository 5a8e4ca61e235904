// Lines beginning with a minus sign are commands to the program itself (open
// the settings on a page, add a keyword, show the version, write the report,
// open folders, quit ...); a companion table gives the hint for each.
#pragma once

#include "engine/Execute.h"
#include "engine/Report.h"
#include "store/ExeWord.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// The one-line hint of a dash command being typed; def for any other text.
String GetMinusCommandHint(StringView text, StringView def);

// Settings-dialog tasks, numbered as the menu entries number them.
enum class TSettingsTask {
  Settings = 0,
  About = 2,
  StartMenuImport = 3,
  CurrentKeyword = 4,
  ImportFile = 6,
  Export = 7,
};

// The launcher window as the dash commands drive it.
struct DashUiPort {
  virtual ~DashUiPort() = default;
  virtual void SelectAllInput() = 0;
  virtual void SetNewWord(const String& text, bool selectAll) = 0;
  virtual void OpenSettingsTask(TSettingsTask task) = 0;
  virtual void OpenSettingsItem(const TMyOpenSettingsItem& item) = 0;  // skin page, URL import
  // Opens the keyword editor on a new keyword; it is not added to the list here.
  virtual void AddNewKeyWord(const String& name, const String& command, const String& parameters) = 0;
  virtual void ShowIfInactive() = 0;
  virtual void SetDesign() = 0;
  virtual void SaveSettingsFile() = 0;
  // The settings file is opened in its editor once the program has shut down.
  virtual void OpenSettingsFileAfterShutdown() = 0;
  virtual void CloseMainWindow() = 0;
  // Adds a non-empty text to the notes; an empty one shows the notes window.
  virtual void OpenNotes(const String& text) = 0;
  // Pops up the main menu just inside the input line's top-left corner.
  virtual void PopupMainMenuAtInput() = 0;
  virtual void WriteReport() = 0;
};

struct DashOptions {
  String dataFolder;  // trailing separator
  String exeFolder;   // trailing separator
  bool highDpiBuild = false;
  bool bits32 = false;
};

class TDashCommands final : public DashCommandPort {
 public:
  // delay may be null: the menu then pops up at once.
  TDashCommands(TSettings& settings, DashUiPort& ui, OpenTargetPort& open, SchedulerPort* delay,
                DashOptions options);

  // True when at least one dash command acted; the line is then not executed.
  bool CheckMinusCommand(const String& line) override;

  // The text "-v" shows.
  String VersionLine() const;

 private:
  void SkinCommand(const String& rest);

  TSettings& settings_;
  DashUiPort& ui_;
  OpenTargetPort& open_;
  SchedulerPort* delay_;
  DashOptions options_;
  TMakerPages pages_;
};

}  // namespace qx
