// Keyword exchange files (".qkw"): writing and reading them, the importer
// page's rows and its four modes (export, import, Start-menu import, removal of
// invalid keywords), conflict handling on import and the invalid-keyword scan.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "store/ExeWord.h"
#include "store/KeywordList.h"
#include "store/Workers.h"
#include "support/Text.h"

namespace qx {

inline constexpr char16_t kExchangeFileFilter[] = u"*.qkw|*.qkw";
inline constexpr char16_t kUrlImportFileName[] = u"impkeys.tmp";
inline constexpr char16_t kNoInvalidKeywordsText[] = u"No invalid keywords found.";

// --- The file ---------------------------------------------------------------------------
struct TExportOptions {
  bool tags = true;
  bool hotkeys = true;
  bool icons = true;
};
// Writes the keywords (in this order) and the description; false when the
// file could not be written. The permission level is never written.
[[nodiscard]] bool ExportKeywordFile(const String& fileName, const String& description,
                                     const std::vector<const TExeWord*>& words, const TExportOptions& options);

struct TExchangeFile {
  String description;
  TKeywordList words;  // file order, without permission levels
};
// A file that is no keyword exchange file gives no keywords.
void ReadKeywordFile(const String& fileName, TExchangeFile& out);

enum class TUrlImportStatus { Ok, NoUrl, NotAllowed, DownloadFailed };
// Only https addresses are fetched: the file carries commands the program runs.
inline constexpr char16_t kUrlNotAllowedText[] = u"Keywords are only imported from https:// addresses.";
inline constexpr char16_t kUrlDownloadFailedText[] = u"The keyword file could not be downloaded.";
// Completes the address, downloads it into the data folder's "impkeys.tmp",
// reads it and deletes the temporary file again in every case.
TUrlImportStatus ReadKeywordUrl(const String& url, const String& dataFolder, ImportSourcePort& net,
                                TExchangeFile& out);

// --- Import rows and conflicts ------------------------------------------------------------
// "* " when a keyword of one of the names exists, "@ " when the command talks
// to the browser page, then the names.
String ImportRowText(const TExeWord& word, const TKeywordList& existing);
// What the import will do, for the row's tool tip: the command, and an
// elevated start or a hotkey when the keyword asks for them.
String ImportRowDetail(const TExeWord& word);

enum class TImportAnswer { Yes, No, Ignore, NoToAll, YesToAll };
String ImportConflictQuestion(StringView importedNames, StringView existingNames);

// --- The invalid-keyword scan ---------------------------------------------------------------
// The command names a local file or folder that exists neither as file nor as
// folder. Commands that hold the separator, Windows settings addresses and
// anything that is no local path are never dead. A program path followed by
// arguments counts by its program path.
bool IsDeadKeyword(const TExeWord& word, StringView separator);
// Keywords whose local target exists neither as file nor as folder, in list order.
std::vector<TExeWord*> FindDeadKeywords(const TKeywordList& list, StringView separator);

// --- The importer page ----------------------------------------------------------------------
enum class TImporterMode { None, Export, Import, StartMenu, Invalid };

struct TImporterRow {
  String text;
  String second;  // second column
  String detail;  // import rows: what the keyword does
  bool checked = false;
  TExeWord* word = nullptr;         // export and removal: the real keyword
  std::unique_ptr<TExeWord> copy;   // import modes: the candidate, owned by its row
  TExeWord* Keyword() const { return copy ? copy.get() : word; }
};

// Control states of the page; pixel sizes at 96 DPI.
struct TImporterLayout {
  String caption;  // ImExLabel: "Export", "Import", "Import from Start-Menu", "Invalid keywords."
  String context;  // ImportContextLabel
  String okCaption;
  int panelHeight = 41;
  bool hideButtonVisible = false;
  bool separatorVisible = false;
  bool noteVisible = false;
  bool legendVisible = false;
  String legend;
  bool descriptionVisible = false;
  String description;
  bool optionsVisible = false;
  bool tagsOptionEnabled = false;
  bool hotkeysOptionEnabled = false;
  bool iconsOptionEnabled = false;
};
inline constexpr char16_t kImportLegend[] = u"* = Existing keyword, @ = Browser-integrated";

// What the page needs from the dialog and the rest of the program.
struct ImporterPort {
  virtual ~ImporterPort() = default;
  // The save dialog (filter kExchangeFileFilter); empty when cancelled.
  virtual String AskExportFileName() = 0;
  // The five-button question; closing the box counts as No.
  virtual TImportAnswer AskReplace(const String& question) = 0;
  virtual void AddHotkey(TExeWord& word) = 0;
  virtual void RemoveHotkey(TExeWord& word) = 0;
  // A keyword is about to be freed: whatever points at it lets go.
  virtual void KeywordRemoving(const TExeWord& word) {}
  // Start-menu candidates: completed from their file before the conflict
  // test, and pointed at a private shortcut copy before they are added.
  virtual void CompleteStartMenuCandidate(TExeWord& word) {}
  virtual void PrivatizeShortcut(TExeWord& word) {}
};

// What the dialog does after OK or Cancel.
enum class TImporterOutcome {
  Nothing,          // stay on the page (a cancelled save dialog)
  ShowKeywords,     // show the three tabs again and activate "Keywords"
  RedrawKeywords,   // the same, after RedrawWordList and selecting the first row
  CloseDialog,      // Cancel on a page opened only for an import or export
  ExportFailed,     // the file could not be written: tell the user, stay on the page
};

class TImporterPage {
 public:
  TImporterMode Mode() const { return mode_; }
  const TImporterLayout& Layout() const { return layout_; }
  // 154 (250 in Start-menu mode), at 96 DPI.
  int ColumnOffset() const { return columnOffset_; }
  std::vector<TImporterRow>& Rows() { return rows_; }
  const std::vector<TImporterRow>& Rows() const { return rows_; }
  void SetDescription(String text) { layout_.description = std::move(text); }
  // The "Don't export tags / hotkeys / icons" boxes.
  void SetDontExport(bool tags, bool hotkeys, bool icons) { dontExport_ = {tags, hotkeys, icons}; }

  // Export of every keyword (checked), or of the selected ones in row order:
  // checked, or every keyword unchecked when none is selected.
  void StartExport(const TKeywordList& list);
  void StartExportSelected(const TKeywordList& list, const std::vector<TExeWord*>& selected);
  // The keywords of an exchange file, checked unless a keyword of their names exists.
  void StartImport(TExchangeFile& file, const TKeywordList& existing);
  // Start-menu candidates (built elsewhere), rows given with their texts.
  void StartStartMenuImport(std::vector<TImporterRow> rows);
  // False (and nothing shown) when no keyword is invalid.
  bool StartInvalidScan(const TKeywordList& list, StringView separator);

  void SelectAll();
  void DeselectAll();
  void InvertSelection();
  // Drops the rows of keywords that exist already.
  void HideExisting();

  TImporterOutcome Ok(TKeywordList& list, ImporterPort& port);
  TImporterOutcome Cancel(bool externalCaller);

 private:
  void Begin(TImporterMode mode, int columnOffset);
  void LayoutImport(const String& text);
  void LayoutExport();
  void AddExportRow(TExeWord* w, bool checked);
  void ApplyImport(TKeywordList& list, ImporterPort& port);
  void Finish();

  TImporterMode mode_ = TImporterMode::None;
  TImporterLayout layout_;
  int columnOffset_ = 154;
  std::vector<TImporterRow> rows_;
  struct {
    bool tags = false, hotkeys = false, icons = false;
  } dontExport_;
};

// Row background: light, and on a dialog palette every even row shaded darker.
uint32_t ImporterRowColor(int index, uint32_t lightBG, int32_t darkmode);

}  // namespace qx
