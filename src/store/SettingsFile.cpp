#include "store/SettingsFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>

#include "store/Exclude.h"
#include "store/ItemLines.h"
#include "support/TextFile.h"

namespace qx {

namespace fs = std::filesystem;

bool FirstStart = false;

namespace {

std::atomic<AppDataLookupFn> g_appDataLookup{nullptr};
std::mutex g_dataFolderMutex;
std::optional<String> g_dataFolder;  // guarded by g_dataFolderMutex

std::function<TSetupWriteExtras()> g_extrasProvider;
std::atomic<bool> g_writeBusy{false};
bool g_lastSaveFailed = false;
// Settings files that existed but could not be read at start: writing this
// run's defaults over them would lose the user's keywords.
StringList g_unreadableFiles;
// The keywords of the settings file read at start, until they are built (main thread).
TLaterKeywords g_laterKeywords;

bool EndsWithSeparator(StringView s) { return !s.empty() && (s.back() == u'\\' || s.back() == u'/'); }

String WithSeparator(StringView folder) {
  String s(folder);
  if (!s.empty() && !EndsWithSeparator(s)) s += u'\\';
  return s;
}


// A settings file the user made read-only is never replaced (a replace by
// renaming would otherwise succeed on some file systems).
bool IsReadOnlyFile(const String& path) {
  std::error_code ec;
  const auto st = fs::status(ToFsPath(path), ec);
  return !ec && fs::is_regular_file(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

std::optional<fs::file_time_type> LastWriteTime(const String& path) {
  std::error_code ec;
  const auto t = fs::last_write_time(ToFsPath(path), ec);
  if (ec) return std::nullopt;
  return t;
}

// --- History and pinned sections -------------------------------------------

void ReadEntries(const TMemIniFile& ini, StringView section, TShellItemList& list) {
  ini.ForEachSectionValue(section, [&](StringView line) {
    const size_t eq = line.find(u'=');
    const StringView rest = eq == StringView::npos ? line : line.substr(eq + 1);
    if (rest.empty()) return;
    if (StartsWith(rest, u"<exet>")) {
      String name = GetTagValue(u"exe1", rest);
      auto item = ShellItemFromTags(rest);
      // A damaged line with neither an item nor a name would be an empty
      // entry, shown as a blank row and dropped by the next save.
      if (!item && name.empty()) return;
      list.Add(std::move(name), std::move(item));
    } else {
      list.Add(DecodeMultiLineValue(rest));
    }
  });
}

void WriteEntries(TMemIniFile& ini, StringView section, StringView prefix, const TShellItemList& list, int limit) {
  for (int i = 0; i < list.Count() && i < limit; ++i) {
    const String key = String(prefix) + IntToStr(i);
    if (const TMyShellItem* item = list.Objects(i))
      ini.WriteString(section, key, ShellItemToTags(item));
    else
      ini.WriteMultiLineString(section, key, list.Strings(i));
  }
}

// Copies a file over another one. The copy is written beside the target and
// then replaces it, so a failed copy never leaves a damaged target; it also
// replaces an existing target on every platform.
bool CopyReplacing(const String& from, const String& to) {
  const auto bytes = ReadFileBytes(from);
  return bytes && WriteFileAtomic(to, *bytes);
}

bool IsUnreadable(const String& path) {
  for (const auto& p : g_unreadableFiles)
    if (SameText(p, path)) return true;
  return false;
}

}  // namespace

// ===========================================================================
// Data folder

void SetAppDataLookup(AppDataLookupFn fn) { g_appDataLookup = fn; }

String ChooseDataFolder(const String& exeFolder, const String& appData) {
  const String exe = WithSeparator(exeFolder);
  if (appData.empty() || FileExists(exe + kSettingsFileName)) return exe;
  const String folder = WithSeparator(appData) + u"Quorelix\\";
  if (!DirectoryExists(folder)) ForceDirectories(folder);
  return folder;
}

String GetAppDataFolder() {
  std::lock_guard<std::mutex> lock(g_dataFolderMutex);
  if (!g_dataFolder) {
    const AppDataLookupFn lookup = g_appDataLookup.load();
    g_dataFolder = ChooseDataFolder(ExeFolder, lookup ? lookup() : String());
  }
  return *g_dataFolder;
}

void ResetAppDataFolder() {
  std::lock_guard<std::mutex> lock(g_dataFolderMutex);
  g_dataFolder.reset();
}

String GetIncognitoFolder() { return GetAppDataFolder() + u"incognito"; }

// ===========================================================================
// Keyword sections

void ReadWords(TMemIniFile& ini, TKeywordList& list, bool isImport) {
  StringList names;
  ini.ReadSections(names);
  // Collected first and put into list at the end: inserting each flattened
  // section at the front of a long list one by one would cost a move of the
  // whole list per keyword.
  std::deque<std::unique_ptr<TExeWord>> front;
  std::vector<std::unique_ptr<TExeWord>> back;
  for (const auto& name : names) {
    if (name.empty() || (name[0] != u'W' && name[0] != u'w')) continue;
    // By name, so this is the last section of the name still in the store.
    auto w = std::make_unique<TExeWord>();
    w->keywords = ini.ReadString(name, u"keywords", u"");
    w->command = ini.ReadString(name, u"command", u"");
    w->path = ini.ReadString(name, u"path", u"");
    w->open = ini.ReadInteger(name, u"open", 0);
    w->comment = ini.ReadString(name, u"comment", u"");
    w->parameters = ini.ReadString(name, u"param", u"");
    w->runas = ini.ReadBool(name, u"runas", false);
    w->addtohistory = ini.ReadBool(name, u"hist", true);
    w->key = ini.ReadInteger(name, u"key", -1);
    w->keymod = ini.ReadInteger(name, u"keymod", -1);
    w->iconpath = ini.ReadString(name, u"iconpath", u"");
    w->iconidx = ini.ReadInteger(name, u"iconidx", 0);
    w->onlyone = ini.ReadBool(name, u"one", false);
    w->disabled = ini.ReadBool(name, u"disabled", false);
    if (!isImport) w->permissionlevel = ini.ReadInteger(name, u"plevel", -1);
    w->group = ini.ReadString(name, u"group", u"");
    if (w->group.find(u' ') != String::npos) w->group = ReplaceAll(Trim(w->group), u" ", u"-");
    const String tags = ini.ReadString(name, u"tags", u"");
    if (!tags.empty()) w->group = Trim(tags);

    if (name == u"W" || name == u"w")
      front.push_front(std::move(w));
    else
      back.push_back(std::move(w));
    // Uncovers the previous section of the same name for the next turn.
    ini.EraseSection(name);
  }
  for (size_t i = 0; i < front.size(); ++i) list.Insert(static_cast<int>(i), std::move(front[i]));
  for (auto& w : back) list.Add(std::move(w));
}

std::vector<TKeywordHotkey> ReadWordHotkeys(const TMemIniFile& ini) {
  // ReadWords' turns: flattened "[W]" sections go to the front, each before
  // the ones taken earlier; the others follow in turn order.
  struct Turn {
    uint32_t section;
    bool front;
  };
  std::vector<Turn> turns;
  size_t fronts = 0;
  for (const uint32_t section : ini.SectionsInReadingTurns()) {
    const StringView name = ini.SectionNameAt(section);
    if (name.empty() || (name[0] != u'W' && name[0] != u'w')) continue;
    const bool front = name == u"W" || name == u"w";
    fronts += front ? 1 : 0;
    turns.push_back({section, front});
  }
  const auto integer = [&](uint32_t section, StringView ident, int32_t def) {
    const auto value = ini.ValueAt(section, ident);
    return value ? IniInteger(*value, def) : def;
  };
  std::vector<TKeywordHotkey> hotkeys;
  size_t frontTaken = 0, backTaken = 0;
  for (const Turn& turn : turns) {
    const size_t index = turn.front ? fronts - 1 - frontTaken++ : fronts + backTaken++;
    const int32_t key = integer(turn.section, u"key", -1);
    // As the hotkey manager takes them: enabled keywords with a key.
    if (key == -1 || integer(turn.section, u"disabled", 0) != 0) continue;
    hotkeys.push_back({static_cast<int>(index), key, integer(turn.section, u"keymod", -1)});
  }
  std::sort(hotkeys.begin(), hotkeys.end(),
            [](const TKeywordHotkey& a, const TKeywordHotkey& b) { return a.index < b.index; });
  return hotkeys;
}

void WriteWords(TCustomIniFile& ini, const TKeywordList& list, bool isExport, bool includeTags,
                bool includeHotkeys, bool includeIcons) {
  for (int i = 0; i < list.Count(); ++i) {
    const TExeWord& w = *list[i];
    const String sec = u"W" + IntToStr(i);
    ini.WriteString(sec, u"keywords", w.keywords);
    ini.WriteString(sec, u"command", w.command);
    if (!w.path.empty()) ini.WriteString(sec, u"path", w.path);
    if (w.open != 0) ini.WriteInteger(sec, u"open", w.open);
    if (!w.comment.empty()) ini.WriteString(sec, u"comment", w.comment);
    if (!w.parameters.empty()) ini.WriteString(sec, u"param", w.parameters);
    if (w.runas) ini.WriteBool(sec, u"runas", true);
    if (!w.addtohistory) ini.WriteBool(sec, u"hist", false);
    if (w.key != -1 && includeHotkeys) ini.WriteInteger(sec, u"key", w.key);
    if (w.keymod != -1 && includeHotkeys) ini.WriteInteger(sec, u"keymod", w.keymod);
    if (!w.group.empty() && includeTags) ini.WriteString(sec, u"tags", w.group);
    if (!w.iconpath.empty() && includeIcons) {
      ini.WriteString(sec, u"iconpath", w.iconpath);
      ini.WriteInteger(sec, u"iconidx", w.iconidx);
    }
    if (w.onlyone) ini.WriteBool(sec, u"one", true);
    if (w.disabled) ini.WriteBool(sec, u"disabled", true);
    if (w.permissionlevel != -1 && !isExport) ini.WriteInteger(sec, u"plevel", w.permissionlevel);
  }
}

String EncodeLineBreaks(StringView text, bool encode) {
  if (!encode) return ReplaceAll(text, u"{BR}", u"\r\n");
  return ReplaceAll(ReplaceAll(ReplaceAll(text, u"\r\n", u"{BR}"), u"\n", u"{BR}"), u"\r", u"{BR}");
}

// ===========================================================================
// Reading and writing the file

String RecoveryMessage(const String& dataFolder) {
  return u"Now this is a bit odd.. Quorelix could not locate the settings file \"quorelix.ini\". This means all "
         u"previous settings/keywords/history will be lost.\r\nHowever a backup was found at the following "
         u"location, should your quorelix.ini have been accidently deleted or corrupted: \r\n\r\n" +
         dataFolder + kSettingsBackupName +
         u"\r\n\r\nClick \"Restore\" to restore backup.\r\nClick \"Ignore\" to continue (with default "
         u"settings).\r\nClick \"Open folder\" to open folder with backup and exit Quorelix.";
}

void ReadLaterKeywords(TLaterKeywords& later, TKeywordList& list) {
  if (!later.ini) return;
  if (!later.defaultsFile.empty()) {
    TMemIniFile defaults(later.defaultsFile);
    ReadWords(defaults, list, false);
  }
  ReadWords(*later.ini, list, false);
  later.ini.reset();
  later.defaultsFile.clear();
}

std::optional<std::vector<TKeywordHotkey>> LaterKeywordHotkeys(const TLaterKeywords& later) {
  if (!later.ini) return std::vector<TKeywordHotkey>{};
  if (!later.defaultsFile.empty()) return std::nullopt;
  return ReadWordHotkeys(*later.ini);
}

String DamagedSettingsMessage(const String& file, const String& keptAs) {
  return u"Quorelix could not read its settings file \"" + file + u"\": it holds no settings. The file was kept as \"" +
         keptAs + u"\", and Quorelix started without it.";
}

namespace {

// Moves a settings file that holds no settings to a free name beside it ("quorelix.ini.damaged",
// then "quorelix.ini.damaged2", ...), so that nothing written later replaces it. The new name, or
// empty when it could not be moved.
String KeepDamagedFile(const String& file) {
  for (int n = 1; n < 1000; ++n) {
    const String kept = file + u".damaged" + (n == 1 ? String() : IntToStr(n));
    if (FileExists(kept)) continue;
    return RenameFile(file, kept) ? kept : String();
  }
  return {};
}

// Loads the settings file that exists at file into ini. False when it held no settings and was
// kept aside (the start then goes on as without a settings file). A file that cannot be read, or a
// damaged one that cannot be moved, leaves ini empty and is protected from this run's saves.
bool LoadSettingsFile(const String& file, TMemIniFile& ini, TReadSettingsResult& result) {
  ini.Rename(file, true);
  if (ini.LoadOk() && ini.LoadedKind() == TMemIniFile::TLoadedKind::NotSettings) {
    ini.Clear();
    ini.Rename(u"", false);
    result.damagedKeptAs = KeepDamagedFile(file);
    if (!result.damagedKeptAs.empty()) return false;
  }
  result.unreadable = !ini.LoadOk() || ini.FileName().empty();
  if (result.unreadable && !IsUnreadable(file)) g_unreadableFiles.push_back(file);
  return true;
}

}  // namespace

TReadSettingsResult ReadSettingsFrom(const TSettingsTarget& target, bool onlysetup, const TSettingsReadUi& ui,
                                     TLaterKeywords* later) {
  TReadSettingsResult result;
  const String file = target.dataFolder + kSettingsFileName;
  const String backup = target.dataFolder + kSettingsBackupName;
  auto held = std::make_unique<TMemIniFile>(u"");
  TMemIniFile& ini = *held;
  const bool loaded = FileExists(file) && LoadSettingsFile(file, ini, result);
  if (!loaded && FileExists(backup)) {
    const TRecoveryChoice choice =
        ui.askRecovery ? ui.askRecovery(kRecoveryCaption, RecoveryMessage(target.dataFolder)) : TRecoveryChoice::Ignore;
    switch (choice) {
      case TRecoveryChoice::OpenFolder:
        if (ui.openFolder) ui.openFolder(target.dataFolder);
        result.exitRequested = true;
        return result;
      case TRecoveryChoice::Restore:
        // Should the copy fail, the backup itself is read; the next save
        // writes the settings file again.
        ini.Rename(CopyReplacing(backup, file) ? file : backup, true);
        break;
      case TRecoveryChoice::Ignore:
        result.firstStart = true;
        break;
    }
  } else if (!loaded) {
    result.firstStart = true;
  }

  if (!onlysetup) {
    SettingsVersion = ini.ReadInteger(kSetupSection, u"version", 0);
    if (!result.firstStart && SettingsVersion < 20000) MigrationBackup(target.dataFolder, kMigrationVersion);
    ReadEntries(ini, u"History", target.history);
    ReadEntries(ini, u"Pinned", target.pinned);
  }
  ReadSetup(ini, target.setup);
  if (!onlysetup) {
    // The keyword sections are read last: they alone may wait.
    TLaterKeywords now;
    TLaterKeywords& keywords = later ? *later : now;
    keywords.defaultsFile = result.firstStart ? target.exeFolder + kDefaultKeywordsName : String();
    keywords.ini = std::move(held);
    if (!later) ReadLaterKeywords(now, target.keywords);
  }
  return result;
}

TSaveResult WriteSettingsTo(const TSettingsTarget& target, bool def, const TSetupWriteExtras& extras) {
  TSaveResult result;
  const String file = target.dataFolder + kSettingsFileName;
  auto fail = [&](String message) {
    result.status = TSaveStatus::Failed;
    result.message = std::move(message);
    result.firstFailure = !g_lastSaveFailed;
    g_lastSaveFailed = true;
    return result;
  };
  if (IsUnreadable(file))
    return fail(u"Quorelix could not read its settings file \"" + file +
                u"\" when it started, so it does not overwrite it and your changes are not saved. Close "
                u"Quorelix, check the file and start Quorelix again.");

  auto ini = TMemIniFile::CreateFast(u"");
  ini->Clear();
  WriteWords(*ini, target.keywords, false, true, true, true);
  if (target.setup.savehistory && !target.history.IsEmpty())
    WriteEntries(*ini, u"History", u"H", target.history, target.setup.maxhistory);
  if (!target.pinned.IsEmpty()) WriteEntries(*ini, u"Pinned", u"P", target.pinned, target.pinned.Count());
  if (!def) WriteSetup(*ini, target.setup, extras);
  ini->Rename(file, false);
  ini->MyFlattenSections();

  if (g_writeBusy.exchange(true)) {
    result.status = TSaveStatus::Busy;
    return result;
  }
  const bool saved = !IsReadOnlyFile(file) && ini->UpdateFile();
  g_writeBusy = false;
  if (!saved)
    return fail(u"Quorelix could not save its settings file \"" + file +
                u"\". The folder may be read-only or the disk full. The previous file was kept; your changes "
                u"stay in memory and Quorelix tries again at the next save.");
  g_lastSaveFailed = false;
  return result;
}

TReadSettingsResult ReadSettings(bool onlysetup, const TSettingsReadUi& ui, bool keywordsLater) {
  const TSettingsTarget target{GetAppDataFolder(), ExeFolder, KeywordList, HistoryList, PinnedList, Settings};
  const TReadSettingsResult result = ReadSettingsFrom(target, onlysetup, ui, keywordsLater ? &g_laterKeywords : nullptr);
  FirstStart = result.firstStart;
  // The lists, completion and the index scan hide what the user excluded
  // from the first entry on.
  RebuildExcludeItems();
  return result;
}

void ReadPendingKeywords() { ReadLaterKeywords(g_laterKeywords, KeywordList); }

bool KeywordsPending() { return g_laterKeywords.Pending(); }

std::optional<std::vector<TKeywordHotkey>> PendingKeywordHotkeys() { return LaterKeywordHotkeys(g_laterKeywords); }

TSaveResult WriteSettings(bool def) {
  ReadPendingKeywords();
  const TSettingsTarget target{GetAppDataFolder(), ExeFolder, KeywordList, HistoryList, PinnedList, Settings};
  return WriteSettingsTo(target, def, g_extrasProvider ? g_extrasProvider() : TSetupWriteExtras{});
}

void SetSetupExtrasProvider(std::function<TSetupWriteExtras()> provider) { g_extrasProvider = std::move(provider); }

// ===========================================================================
// Backups

bool MigrationBackup(const String& dataFolder, StringView version) {
  const String file = dataFolder + kSettingsFileName;
  if (!FileExists(file)) return false;
  return CopyReplacing(file, file + u".migrate.backup." + String(version));
}

namespace {

// A backup is due when it is missing, or when it is more than 2 days older
// than its file and the program has been closed more than 5 times.
bool BackupIsDue(const String& file, const String& backup, int32_t shutdowns) {
  if (!FileExists(backup)) return true;
  const auto fileTime = LastWriteTime(file);
  const auto backupTime = LastWriteTime(backup);
  if (!fileTime || !backupTime) return false;
  return *fileTime - *backupTime > std::chrono::hours(48) && shutdowns > 5;
}

}  // namespace

void BackupDataFiles(const String& dataFolder, bool force, const TBackupOptions& options) {
  if (!force && !options.backup) return;
  const String file = dataFolder + kSettingsFileName;
  const String backup = dataFolder + kSettingsBackupName;
  if (FileExists(file) && (force || BackupIsDue(file, backup, options.shutdowns))) CopyReplacing(file, backup);

  if (options.notesFile.empty() || !FileExists(options.notesFile)) return;
  const String notesBackup = dataFolder + kNotesBackupName;
  const bool memoOk = !options.notesMemoLines || *options.notesMemoLines > 3;
  if (force || (BackupIsDue(options.notesFile, notesBackup, options.shutdowns) && memoOk))
    CopyReplacing(options.notesFile, notesBackup);
}

}  // namespace qx
