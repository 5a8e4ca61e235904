/*
 * Moves keywords between the program's list and exchange files, and keeps the rows a dialog page
 * shows while the user picks among them. Reading fills a TExchangeFile, whose keywords StartImport
 * takes over as row-owned candidates; export clones the listed keywords and writes the clones. A
 * Start method sets mode, layout and rows, the user changes the ticks, and Ok acts on the ticked
 * rows according to the mode. Export and removal rows point at keywords the list owns, so those
 * must stay alive while the page shows them. Finish empties the page after a completed Ok or a
 * Cancel.
 */
#include "settings/KeywordExchange.h"

#include <algorithm>

#include "engine/Substitute.h"
#include "settings/StartMenuImport.h"
#include "store/Lookup.h"
#include "store/SettingsFile.h"
#include "support/MyIniFiles.h"
#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {

namespace {


// Import candidates are freed here with their rows, while keywords reached through a row's word
// pointer stay with the list.
void ClearRows(std::vector<TImporterRow>& rows) { rows.clear(); }

}  // namespace

// --- The file -----------------------------------------------------------------------------

bool ExportKeywordFile(const String& fileName, const String& description,
                       const std::vector<const TExeWord*>& words, const TExportOptions& options) {
  // The writer takes a list; the copies keep the real keywords untouched.
  TKeywordList copies;
  for (const TExeWord* w : words) {
    auto c = std::make_unique<TExeWord>();
    c->Clone(*w);
    copies.Add(std::move(c));
  }
  TMemIniFile ini(fileName);
  // The constructor may have loaded a file already under this name; clearing keeps its old entries
  // out of the export.
  ini.Clear();
  ini.WriteString(u"main", u"description", description);
  WriteWords(ini, copies, true, options.tags, options.hotkeys, options.icons);
  ini.MyFlattenSections();
  return ini.UpdateFile();
}

void ReadKeywordFile(const String& fileName, TExchangeFile& out) {
  // Emptied first, so a caller that reuses out gets no keywords and no description when the file
  // fails to load, not the last file's contents.
  out.words.Clear();
  out.description.clear();
  TMemIniFile ini(fileName);
  if (!ini.LoadOk()) return;
  out.description = ini.ReadString(u"main", u"description", u"");
  ReadWords(ini, out.words, true);
}

TUrlImportStatus ReadKeywordUrl(const String& url, const String& dataFolder, ImportSourcePort& net,
                                TExchangeFile& out) {
  out.words.Clear();
  out.description.clear();
  if (IsBlank(url)) return TUrlImportStatus::NoUrl;
  const String address = net.EnrichLazyUrl(url);
  // Tested after completion, because the completed address is the one that gets fetched.
  if (!IsAllowedImportUrl(address)) return TUrlImportStatus::NotAllowed;
  const String file = dataFolder + kUrlImportFileName;
  if (FileExists(file)) DeleteFileAt(file);  // always a fresh copy
  // A leftover of an earlier run was deleted above, so FileExists here shows that this download
  // produced the file.
  const bool ok = net.DownloadToFile(address, file) && FileExists(file);
  if (ok) ReadKeywordFile(file, out);
  // Also runs after a failed download, which may leave a partial file behind.
  if (FileExists(file)) DeleteFileAt(file);
  // Ok speaks of the download alone: a file that could not be read as keywords also gives Ok, with
  // out.words empty.
  return ok ? TUrlImportStatus::Ok : TUrlImportStatus::DownloadFailed;
}

// --- Rows and conflicts -----------------------------------------------------------------------

String ImportRowText(const TExeWord& word, const TKeywordList& existing) {
  String text;
  // The star has to come first, because StartImport and HideExisting recognise an existing keyword
  // by a text that starts with it. An existing browser keyword named calc gives "* @ calc".
  if (MultiKeywordeExistCheck(existing, word.keywords)) text += u"* ";
  if (ContainsText(word.command, u"$BCLICK$") || ContainsText(word.command, u"$BCONNECT$")) text += u"@ ";
  return text + word.keywords;
}

String ImportRowDetail(const TExeWord& word) {
  String d = word.command;
  if (!word.parameters.empty()) d += u" " + word.parameters;
  if (word.runas) d += u"  [elevated]";
  // -1 stands for no hotkey, so key 0 still counts as one. A negative keymod is shown as no
  // modifiers, since the cast alone would turn it into a huge bit mask.
  if (word.key != -1) {
    const unsigned mods = word.keymod < 0 ? 0u : static_cast<unsigned>(word.keymod);
    d += u"  [hotkey " + HotKeyToText(mods, word.key) + u"]";
  }
  return d;
}

String ImportConflictQuestion(StringView importedNames, StringView existingNames) {
  String q;
  // An exact comparison: "Calc" against "calc", or "calc" against "calc,c", gets the second
  // wording, which shows both texts.
  if (importedNames == existingNames)
    q = u"A keyword named \"" + String(existingNames) + u"\" already exists. Replace it?";
  else
    q = u"The keyword \"" + String(importedNames) + u"\" that you're importing already exists as \"" +
        String(existingNames) + u"\". Replace it?";
  return q + u"\r\n\r\n" +
         u"\"Yes\" Will replace the existing keyword with the imported keyword.\r\n"
         u"\"No\" will not import the keyword.\r\n"
         u"\"Ignore\" will add the imported keyword with the same name (as a duplicate).";
}

// --- The invalid-keyword scan -------------------------------------------------------------------

bool IsDeadKeyword(const TExeWord& word, StringView separator) {
  const String cmd = Trim(SubstituteParameters(ExpandPathVariables(word.command, false), u"", false));
  // An empty command must leave here, since cmd.front() below needs a character.
  if (cmd.empty() || IsWindowsSettingsUri(cmd) || !IsLocalPathLike(cmd)) return false;
  // Searching for an empty separator would succeed at position 0 and no command would ever count
  // as dead, hence the first test.
  if (!separator.empty() && cmd.find(separator) != npos) return false;
  if (cmd.front() == u'"') {
    // A quoted program path, perhaps followed by arguments.
    const size_t close = cmd.find(u'"', 1);
    // For "C:\x.exe" /s with its quotes, close is 9 and the 8 characters from position 1 give
    // C:\x.exe. Without a closing quote the whole rest is taken as the path.
    const String path = close == npos ? cmd.substr(1) : cmd.substr(1, close - 1);
    return !PathExists(path);
  }
  if (PathExists(cmd)) return false;
  // An unquoted program path followed by arguments: any existing stretch up
  // to a blank names the target.
  for (size_t p = cmd.find(u' '); p != npos; p = cmd.find(u' ', p + 1)) {
    const String head = TrimRight(StringView(cmd).substr(0, p));
    if (!head.empty() && PathExists(head)) return false;
  }
  return true;
}

std::vector<TExeWord*> FindDeadKeywords(const TKeywordList& list, StringView separator) {
  std::vector<TExeWord*> dead;
  for (const auto& w : list)
    if (IsDeadKeyword(*w, separator)) dead.push_back(w.get());
  return dead;
}

// --- The importer page ---------------------------------------------------------------------------

void TImporterPage::Begin(TImporterMode mode, int columnOffset) {
  // Clearing frees candidates left from an import that was not completed. The fresh layout also
  // disables the three export options, which AddExportRow relies on because it can switch them on
  // but not off.
  ClearRows(rows_);
  mode_ = mode;
  columnOffset_ = columnOffset;
  layout_ = TImporterLayout{};
}

void TImporterPage::LayoutImport(const String& text) {
  layout_.hideButtonVisible = layout_.separatorVisible = layout_.noteVisible = layout_.legendVisible = true;
  layout_.legend = kImportLegend;
  layout_.panelHeight = 41;
  layout_.context = text;
  layout_.okCaption = u"Import";
  layout_.descriptionVisible = false;
  layout_.description = text;
  layout_.optionsVisible = false;
}

void TImporterPage::LayoutExport() {
  layout_.hideButtonVisible = layout_.separatorVisible = layout_.noteVisible = layout_.legendVisible = false;
  layout_.panelHeight = 85;
  layout_.context = u"Select the keywords to export.";
  layout_.okCaption = u"Export";
  layout_.descriptionVisible = true;
  layout_.description.clear();
  layout_.optionsVisible = false;
}

void TImporterPage::AddExportRow(TExeWord* w, bool checked) {
  TImporterRow row;
  row.text = w->keywords;
  row.second = w->comment;
  row.checked = checked;
  row.word = w;
  // An option becomes available once one row has something it could leave out; unchecked rows
  // count too.
  if (!w->iconpath.empty()) layout_.iconsOptionEnabled = true;
  if (w->HasHotkey()) layout_.hotkeysOptionEnabled = true;
  if (!w->group.empty()) layout_.tagsOptionEnabled = true;
  rows_.push_back(std::move(row));
}

void TImporterPage::StartExport(const TKeywordList& list) {
  Begin(TImporterMode::Export, 154);
  layout_.caption = u"Export";
  LayoutExport();
  // Must follow LayoutExport, which switches the options off.
  layout_.optionsVisible = true;
  dontExport_ = {};
  for (const auto& w : list) AddExportRow(w.get(), true);
}

// A selected pointer is looked up in the list before it is used, so one whose keyword is gone
// gives no row. The fallback to the whole list tests selected itself, so a selection of which
// nothing is found leaves the page without rows.
void TImporterPage::StartExportSelected(const TKeywordList& list, const std::vector<TExeWord*>& selected) {
  Begin(TImporterMode::Export, 154);
  layout_.caption = u"Export";
  LayoutExport();
  layout_.optionsVisible = true;
  dontExport_ = {};
  if (selected.empty()) {
    for (const auto& w : list) AddExportRow(w.get(), false);
    return;
  }
  // Row order: the view may be sorted or filtered differently from the list.
  for (TExeWord* w : selected)
    if (list.IndexOf(w) >= 0) AddExportRow(w, true);
}

// Takes ownership of the keywords, leaving file.words empty; the description is copied and stays
// in file.
void TImporterPage::StartImport(TExchangeFile& file, const TKeywordList& existing) {
  Begin(TImporterMode::Import, 154);
  LayoutImport(file.description);
  layout_.caption = u"Import";
  // Taken from the back (taking the front moves the whole rest every time)
  // and laid out in file order.
  std::vector<std::unique_ptr<TExeWord>> words(static_cast<size_t>(file.words.Count()));
  // The decrement sits in the test, so three words are visited as 2, 1, 0 and the unsigned index
  // is not used after it wraps.
  for (size_t i = words.size(); i-- > 0;) words[i] = file.words.Extract(static_cast<int>(i));
  rows_.reserve(words.size());
  for (auto& word : words) {
    TImporterRow row;
    row.copy = std::move(word);
    row.text = ImportRowText(*row.copy, existing);
    row.second = row.copy->comment;
    row.detail = ImportRowDetail(*row.copy);
    // Reads the mark instead of repeating the lookup, so text must be set before this line.
    row.checked = !StartsWith(row.text, u"* ");
    rows_.push_back(std::move(row));
  }
}

void TImporterPage::StartStartMenuImport(std::vector<TImporterRow> rows) {
  Begin(TImporterMode::StartMenu, 250);
  // Comes first, as it supplies the Import button caption and sets texts and visibilities that the
  // lines below override.
  LayoutImport(u"");
  layout_.caption = u"Import from Start-Menu";
  // The page's own texts; its rows are programs, not keywords from a file,
  // so neither "Hide Existing" nor the trust note applies.
  layout_.context = kStartMenuContext;
  layout_.legend = kStartMenuLegend;
  layout_.hideButtonVisible = layout_.separatorVisible = layout_.noteVisible = false;
  layout_.descriptionVisible = false;
  layout_.panelHeight = 41;
  rows_ = std::move(rows);
}

bool TImporterPage::StartInvalidScan(const TKeywordList& list, StringView separator) {
  // Scanned before Begin, so a false result leaves the page's mode, rows and layout as they were.
  const std::vector<TExeWord*> dead = FindDeadKeywords(list, separator);
  if (dead.empty()) return false;
  Begin(TImporterMode::Invalid, 154);
  layout_.caption = u"Invalid keywords.";
  layout_.context = u"Mark those that should be removed.";
  layout_.okCaption = u"Remove";
  layout_.panelHeight = 41;
  for (TExeWord* w : dead) {
    TImporterRow row;
    row.text = w->keywords;
    row.second = w->comment;
    // Left for the user to mark: a drive that is only absent for now would
    // otherwise lose its keywords with one click.
    row.checked = false;
    row.word = w;
    rows_.push_back(std::move(row));
  }
  return true;
}

void TImporterPage::SelectAll() {
  for (auto& r : rows_) r.checked = true;
}
void TImporterPage::DeselectAll() {
  for (auto& r : rows_) r.checked = false;
}
void TImporterPage::InvertSelection() {
  for (auto& r : rows_) r.checked = !r.checked;
}

void TImporterPage::HideExisting() {
  // Goes by the mark made when the rows were built, not by the list's present state. Candidates
  // are freed with the erased rows.
  std::erase_if(rows_, [](const TImporterRow& r) { return StartsWith(r.text, u"* "); });
}

// Rows are handled in order against the growing list, so a name that occurs twice in the file
// conflicts the second time with the keyword added a moment earlier. Afterwards no row holds a
// candidate: it was added, copied into the existing keyword or dropped.
void TImporterPage::ApplyImport(TKeywordList& list, ImporterPort& port) {
  enum class Remembered { None, Yes, No, Ignore, NoToAll, YesToAll };
  // Lives across rows. YesToAll and NoToAll silence later questions, while a Yes or Ignore is
  // replaced by the answer to the next conflict.
  Remembered a = Remembered::None;
  for (auto& row : rows_) {
    if (!row.checked || !row.copy) {
      row.copy.reset();
      continue;
    }
    // Must precede the lookup, which uses the candidate's names.
    if (mode_ == TImporterMode::StartMenu) port.CompleteStartMenuCandidate(*row.copy);
    TExeWord* e = MultiKeywordeExistCheck(list, row.copy->keywords);
    if (e && a != Remembered::YesToAll && a != Remembered::NoToAll) {
      switch (port.AskReplace(ImportConflictQuestion(row.copy->keywords, e->keywords))) {
        case TImportAnswer::Yes: a = Remembered::Yes; break;
        case TImportAnswer::No: a = Remembered::No; break;
        case TImportAnswer::Ignore: a = Remembered::Ignore; break;
        case TImportAnswer::NoToAll: a = Remembered::NoToAll; break;
        case TImportAnswer::YesToAll: a = Remembered::YesToAll; break;
      }
    }
    // A plain No is tested without e, so it has to be reset here or it would drop the next row
    // even without a conflict. NoToAll is kept but needs e, so new names still come in.
    if (a == Remembered::No || (e && a == Remembered::NoToAll)) {
      row.copy.reset();
      if (a == Remembered::No) a = Remembered::None;
      continue;
    }
    // An earlier Yes may still stand when a row without conflict arrives; !e sends that row to Add
    // all the same. Ignore also ends here, with e set, and adds a duplicate.
    if (!e || (a != Remembered::Yes && a != Remembered::YesToAll)) {
      // Done after the No branch, so a declined candidate gets no private shortcut.
      if (mode_ == TImporterMode::StartMenu) port.PrivatizeShortcut(*row.copy);
      TExeWord* added = list.Add(std::move(row.copy));
      // row.copy is null after the move, hence the pointer returned by the list.
      port.AddHotkey(*added);
    } else {
      if (mode_ == TImporterMode::StartMenu) port.PrivatizeShortcut(*row.copy);
      // The old hotkey is removed while e still carries it. Assign then overwrites e in place, and
      // the hotkey added last is the imported one.
      port.RemoveHotkey(*e);
      list.Assign(*e, *row.copy);
      port.AddHotkey(*e);
      row.copy.reset();
    }
  }
}

void TImporterPage::Finish() {
  ClearRows(rows_);
  // The layout is left standing; with mode None a further Ok does nothing.
  mode_ = TImporterMode::None;
}

TImporterOutcome TImporterPage::Ok(TKeywordList& list, ImporterPort& port) {
  switch (mode_) {
    case TImporterMode::None:
      return TImporterOutcome::Nothing;
    case TImporterMode::Export: {
      const String fileName = port.AskExportFileName();
      if (fileName.empty()) return TImporterOutcome::Nothing;
      std::vector<const TExeWord*> words;
      for (const auto& r : rows_)
        if (r.checked && r.word) words.push_back(r.word);
      const TExportOptions options{!dontExport_.tags, !dontExport_.hotkeys, !dontExport_.icons};
      // A failed write, like a cancelled save dialog, returns before Finish, so rows, ticks and
      // description are still there for another try.
      if (!ExportKeywordFile(fileName, layout_.description, words, options)) return TImporterOutcome::ExportFailed;
      Finish();
      return TImporterOutcome::ShowKeywords;
    }
    case TImporterMode::Import:
    case TImporterMode::StartMenu:
      ApplyImport(list, port);
      Finish();
      return TImporterOutcome::RedrawKeywords;
    case TImporterMode::Invalid:
      for (const auto& r : rows_) {
        if (!r.checked || !r.word) continue;
        // Looked up afresh because deletions shift positions: once the keyword at 2 is gone, the
        // one from 5 sits at 4.
        const int i = list.IndexOf(r.word);
        if (i < 0) continue;
        // Both calls need the living keyword, so they come before Delete. The row's pointer
        // dangles afterwards and is not read again before Finish drops the rows.
        port.RemoveHotkey(*r.word);
        port.KeywordRemoving(*r.word);
        list.Delete(i);
      }
      Finish();
      return TImporterOutcome::RedrawKeywords;
  }
  return TImporterOutcome::Nothing;
}

TImporterOutcome TImporterPage::Cancel(bool externalCaller) {
  Finish();  // frees the import candidates with their rows
  return externalCaller ? TImporterOutcome::CloseDialog : TImporterOutcome::ShowKeywords;
}

uint32_t ImporterRowColor(int index, uint32_t lightBG, int32_t darkmode) {
  // Rows 0, 2, 4 and so on get the shade; with darkmode 0 or below the background is the same for
  // every row.
  if (darkmode > 0 && index % 2 == 0) return ContrastShade(lightBG, -27);
  return lightBG;
}

}  // namespace qx
