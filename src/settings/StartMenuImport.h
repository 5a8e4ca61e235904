// Turning the programs of the Start menus and the packaged apps into keyword
// candidates for the importer page, and completing them when they are imported.
#pragma once

#include <vector>

#include "settings/KeywordExchange.h"
#include "store/ExeWord.h"
#include "store/KeywordList.h"
#include "support/Text.h"

namespace qx {

inline constexpr char16_t kStartMenuContext[] = u"Select the items to make into keywords.";
inline constexpr char16_t kStartMenuLegend[] = u"* = are already found as a keyword";
inline constexpr char16_t kPackagedAppColumn[] = u"Microsoft Store App (UWP App)";
inline constexpr char16_t kPackagedAppsFolderName[] = u"Apps";
inline constexpr char16_t kUwpImportsFolderName[] = u"UWPImports";

struct TStartMenuEntry {
  String name;
  bool folder = false;
};

// What a shortcut points at.
struct TShortcutInfo {
  String target;   // path of its item list; empty for a target that is no file
  String workdir;
  String args;
};

// The shell and file-system services the scan needs; the Windows layer
// implements them, tests pass a fake tree.
struct StartMenuPort {
  virtual ~StartMenuPort() = default;
  virtual String UserStartMenu() = 0;
  virtual String CommonStartMenu() = 0;
  // Every entry of the folder (files and sub-folders, "." and ".." included or not).
  virtual std::vector<TStartMenuEntry> ListFolder(const String& folder) = 0;
  // Loads and resolves a shortcut without any user interface; false when it
  // cannot be loaded. allowInstallerRepair lets advertised shortcuts be repaired.
  virtual bool ReadShortcut(const String& path, bool allowInstallerRepair, TShortcutInfo& out) = 0;
  // Rebuilds (or with removeAll deletes) the packaged-app folder.
  virtual void RefreshPackagedApps(const String& appsFolder, bool removeAll) = 0;
  virtual void PumpMessages() = 0;
  virtual void SetBusy(bool busy) = 0;
  virtual bool FileExists(const String& path) = 0;
  virtual bool EnsureFolder(const String& path) = 0;
  virtual bool CopyFileReplacing(const String& from, const String& to) = 0;
};

// "new..." for a text with ":", "/" or "\"; else the text without blanks, lower-cased.
String KeywordNameFromFileName(StringView text);

// Adds the ".lnk" and ".exe" files (extension case as written) of folder, and
// of its sub-folders when subdirs, to list unless it holds them (ignoring case).
void ScanStartMenuFolder(StartMenuPort& port, const String& folder, bool subdirs, StringList& list);

class TStartMenuImport {
 public:
  // dataFolder with a trailing backslash.
  TStartMenuImport(StartMenuPort& port, String dataFolder);

  String AppsFolder() const { return dataFolder_ + kPackagedAppsFolderName; }

  // Scans both Start menus and the packaged-app folder and returns the
  // candidate rows in display order; existing is the keyword list.
  std::vector<TImporterRow> ImportfromwindowsstartmenuStart(const TKeywordList& existing);

  // Order of the scanned paths: entries deep inside the Start menus (and the
  // packaged apps) first, then by their path relative to the roots.
  bool CompareStartMenuPaths(const String& a, const String& b) const;
  // Makes a candidate of one path and appends its row unless it is refused.
  void AddStartMenuCandidate(const String& p, std::vector<TImporterRow>& rows, const TKeywordList& existing);

  // Completes a candidate from the file its keywords field names.
  void ResolveLinkIntoKeyword(TExeWord& word);
  // Points a keyword made from a packaged app at a private copy of its shortcut.
  void CopyUwpLinkToImports(TExeWord& word);
  // After OK or Cancel: the packaged-app folder goes unless it is indexed.
  void Cleanup(bool indexuwp);

  // Sets the roots without a scan (the scan looks them up itself).
  void SetRoots(String user, String common) {
    userRoot_ = std::move(user);
    commonRoot_ = std::move(common);
  }

 private:
  String RelativePath(const String& p) const;
  bool InAppsFolder(const String& p) const;

  StartMenuPort& port_;
  String dataFolder_;
  String userRoot_, commonRoot_;
};

// Ties the candidates' completion into the importer page's OK.
class TStartMenuImporterPort : public ImporterPort {
 public:
  TStartMenuImporterPort(ImporterPort& inner, TStartMenuImport& import) : inner_(inner), import_(import) {}
  String AskExportFileName() override { return inner_.AskExportFileName(); }
  TImportAnswer AskReplace(const String& q) override { return inner_.AskReplace(q); }
  void AddHotkey(TExeWord& w) override { inner_.AddHotkey(w); }
  void RemoveHotkey(TExeWord& w) override { inner_.RemoveHotkey(w); }
  void KeywordRemoving(const TExeWord& w) override { inner_.KeywordRemoving(w); }
  void CompleteStartMenuCandidate(TExeWord& w) override { import_.ResolveLinkIntoKeyword(w); }
  void PrivatizeShortcut(TExeWord& w) override { import_.CopyUwpLinkToImports(w); }

 private:
  ImporterPort& inner_;
  TStartMenuImport& import_;
};

}  // namespace qx
