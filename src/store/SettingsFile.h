// The settings file "quorelix.ini" (keywords, history, pinned entries and the
// settings), the data folder that holds it, its backups and its recovery.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "store/GlobalLists.h"
#include "store/KeywordList.h"
#include "store/Setup.h"
#include "support/MyIniFiles.h"
#include "support/Text.h"

namespace qx {

inline constexpr char16_t kSettingsFileName[] = u"quorelix.ini";
inline constexpr char16_t kSettingsBackupName[] = u"quorelix.ini.bak";
inline constexpr char16_t kNotesBackupName[] = u"notes.txt.bak";
inline constexpr char16_t kDefaultKeywordsName[] = u"default.qkw";
// Version text of the copy made before an old settings file is rewritten.
inline constexpr char16_t kMigrationVersion[] = u"20404";

// --- Data folder -----------------------------------------------------------
// The user's roaming application-data folder, empty when it cannot be
// determined. The Windows layer installs the shell's answer at start-up
// (InstallWindowsDataFolderLookup); until then there is none.
using AppDataLookupFn = String (*)();
void SetAppDataLookup(AppDataLookupFn fn);

// The rule: the program's folder when "quorelix.ini" lies there (portable use)
// or when appData is empty; otherwise appData + "Quorelix", created when
// missing. Both folders may end with a separator or not; the result ends with one.
String ChooseDataFolder(const String& exeFolder, const String& appData);
// The data folder of this run: decided once from ExeFolder, then remembered.
String GetAppDataFolder();
// Forgets the remembered folder (tests, or a program folder set late).
void ResetAppDataFolder();
// The internal browser's private-mode data: the data folder + "incognito".
String GetIncognitoFolder();

// --- The file's parts -------------------------------------------------------
// Appends the keyword sections of ini (those named "W..." or "w...") to list
// and erases them from ini. Flattened "[W]" sections come back in file order
// and go in front of what list held; other names are appended in file order.
// Imported keywords (isImport) keep no permission level.
void ReadWords(TMemIniFile& ini, TKeywordList& list, bool isImport);
// The own hotkey of a keyword that ReadWords would put at position index of an
// empty list (enabled keywords with a key only, in list order).
struct TKeywordHotkey {
  int index = 0;
  int32_t key = -1;
  int32_t keymod = -1;
};
// The hotkeys of ini's keyword sections, read as ReadWords reads them but
// without building the keywords or changing ini.
std::vector<TKeywordHotkey> ReadWordHotkeys(const TMemIniFile& ini);
// Writes list as sections "W0", "W1", ... with only the keys that differ from
// a new keyword's values (and the chosen optional parts).
void WriteWords(TCustomIniFile& ini, const TKeywordList& list, bool isExport, bool includeTags,
                bool includeHotkeys, bool includeIcons);

// The "{BR}" codec of stored one-line texts (clipboard entries, grabbed text).
String EncodeLineBreaks(StringView text, bool encode);

// --- Reading and writing ----------------------------------------------------
enum class TRecoveryChoice { Restore, Ignore, OpenFolder };

// What reading needs from the user interface: the recovery question (a warning
// with the buttons "Restore", "Ignore" and "Open folder") and opening a folder.
struct TSettingsReadUi {
  std::function<TRecoveryChoice(const String& caption, const String& text)> askRecovery;
  std::function<void(const String& folder)> openFolder;
};
inline constexpr char16_t kRecoveryCaption[] = u"Quorelix settings file problem";
String RecoveryMessage(const String& dataFolder);

// Where the file lives and what it fills.
struct TSettingsTarget {
  String dataFolder;  // ends with a separator
  String exeFolder;   // ends with a separator; holds "default.qkw"
  TKeywordList& keywords;
  TShellItemList& history;
  TShellItemList& pinned;
  TSettings& setup;
};

struct TReadSettingsResult {
  bool firstStart = false;     // no settings file, and no backup restored
  bool exitRequested = false;  // the user chose "Open folder": end the program now
  // The file exists but could not be read: it is protected from being
  // overwritten by this run's defaults (see WriteSettings).
  bool unreadable = false;
  // The file held no settings (no section, or not text): it was moved to this name and the start
  // went on as without a settings file. Empty otherwise.
  String damagedKeptAs;
};
String DamagedSettingsMessage(const String& file, const String& keptAs);

// The keyword sections of a settings file read without them: the file as it
// was read, kept until the keywords are built from it.
struct TLaterKeywords {
  std::unique_ptr<TMemIniFile> ini;  // none when nothing is pending
  String defaultsFile;               // read first when not empty (a first start)
  bool Pending() const { return ini != nullptr; }
};
// Builds the pending keywords into list, as the reading would have done, and
// lets the file go; nothing when none are pending.
void ReadLaterKeywords(TLaterKeywords& later, TKeywordList& list);
// The hotkeys the pending keywords will have in an empty list, without
// building them; none when the list will hold other keywords first (the
// default keywords of a first start).
std::optional<std::vector<TKeywordHotkey>> LaterKeywordHotkeys(const TLaterKeywords& later);

// Reads the settings file into target; with onlysetup only the settings.
// With later the keywords are left in it instead, to be built with
// ReadLaterKeywords; everything else is read as without it.
TReadSettingsResult ReadSettingsFrom(const TSettingsTarget& target, bool onlysetup, const TSettingsReadUi& ui,
                                     TLaterKeywords* later = nullptr);

enum class TSaveStatus { Saved, Busy, Failed };
struct TSaveResult {
  TSaveStatus status = TSaveStatus::Saved;
  // For a failure: a message for the user, and whether it is the first
  // failure since the last successful save (so that it is shown only once).
  String message;
  bool firstFailure = false;
  bool ok() const { return status == TSaveStatus::Saved; }
};

// Rewrites the whole file from memory (without section "Setup" when def is
// set, which resets every setting at the next read). The new file replaces the
// old one only when it was written completely; otherwise the old one stays.
[[nodiscard]] TSaveResult WriteSettingsTo(const TSettingsTarget& target, bool def,
                                          const TSetupWriteExtras& extras = {});

// The program's own entry points: the global lists and settings, the data
// folder of this run and FirstStart.
extern bool FirstStart;
// With keywordsLater the keywords are built only by ReadPendingKeywords (the
// writer calls it too, so that no save loses them).
TReadSettingsResult ReadSettings(bool onlysetup, const TSettingsReadUi& ui, bool keywordsLater = false);
// Builds the keywords a ReadSettings left for later into the keyword list, once.
void ReadPendingKeywords();
bool KeywordsPending();
// LaterKeywordHotkeys of the keywords a ReadSettings left for later.
std::optional<std::vector<TKeywordHotkey>> PendingKeywordHotkeys();
[[nodiscard]] TSaveResult WriteSettings(bool def);
// Supplies what the settings writer takes from the running program (window
// position, folders to index); installed by the main window.
void SetSetupExtrasProvider(std::function<TSetupWriteExtras()> provider);

// --- Backups ----------------------------------------------------------------
// Copies "quorelix.ini" to "quorelix.ini" + ".migrate.backup." + version.
bool MigrationBackup(const String& dataFolder, StringView version);

struct TBackupOptions {
  bool backup = true;          // the setting "backup"
  int32_t shutdowns = 0;       // the setting "shutdowns"
  String notesFile;            // the notes file, empty when unknown
  // Lines of the notes window's memo while that window exists.
  std::optional<int> notesMemoLines;
};
// Backups of the settings and the notes files; nothing unless force or the
// backup setting. Without force a backup is renewed only when it is missing,
// or more than 2 days older than its file after more than 5 program exits.
void BackupDataFiles(const String& dataFolder, bool force, const TBackupOptions& options);

}  // namespace qx
