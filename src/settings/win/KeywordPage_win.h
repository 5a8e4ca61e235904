// The "Keywords" page of the settings dialog: the filter bar and the keyword
// list view with its context menu and keys; the keyword editor panel below the
// list is KeywordEditor_win. The list's logic is TKeywordListEditor; this unit
// gives it the real controls.
#pragma once

#include <memory>

#include "settings/KeywordRows.h"
#include "settings/win/SetupForm.h"
#include "ui/Edit.h"
#include "ui/ListView.h"

namespace qx {

// Creates the page's controls on the page, named as the dialog knows them.
void CreateKeywordPage(TSetupForm& form, HWND page);
// Places them over the page's client area; the list's columns follow its
// width, and the list gives the editor panel its room while the panel shows.
void LayoutKeywordPage(TSetupForm& form);

// The context menu's commands.
enum class TKeywordCommand {
  Add = 1,
  Delete,
  MoveUp,
  MoveDown,
  Cut,
  Copy,
  Paste,
  Duplicate,
  EnableDisable,
  SortAll,
  // The importer page's start actions.
  ExportAll,
  ExportSelected,
  ImportFile,
  ImportUrl,
  ImportStartMenu,
  ScanInvalid,
};

class TImporterView;

class TKeywordPage final : private KeywordRowsPort {
 public:
  TKeywordPage(TSetupForm& form, TKeywordList& list, HotkeyPort& hotkeys, KeywordEditorPort& editor,
               const TSettings& settings);
  ~TKeywordPage() override;

  // Fills the list (RedrawWordList) and wires the page's controls.
  void Open();
  TKeywordListEditor& Editor() { return editor_; }
  // Runs a command of the context menu, as its entry or its key would.
  void Run(TKeywordCommand command);
  bool PasteEnabled() const { return pasteEnabled_; }
  // The page that the export, import and scan entries start.
  void SetImporter(TImporterView* importer) { importer_ = importer; }
  // After an import or a removal: every keyword shown again, the first selected.
  void RedrawAndSelectFirst();
  // Selects word alone and scrolls it into view; a filter that could hide it ends.
  void RevealKeyword(TExeWord* word);

 private:
  // KeywordRowsPort over the real controls.
  int RowCount() override;
  TExeWord* RowWord(int row) override;
  int FocusedRow() override;
  std::vector<int> SelectedRows() override;
  void SetRows(const std::vector<TExeWord*>& words) override;
  void InsertRow(int row, TExeWord* word) override;
  void SelectRow(int row) override;
  void DeselectAll() override;
  void RepaintRows() override;
  void SetCountText(const String& text) override;
  String FilterEditText() override;
  void SetFilterEditText(const String& text) override;
  void ShowFilterActive(bool active) override;
  void SetPasteEnabled(bool enabled) override;
  void SetCommandHelpText(const String& text) override;

  void ShowListMenu(POINT pt);
  void RunExchange(TKeywordCommand command);
  void ListKeyDown(WORD key);
  void ShowFilterMenu(POINT pt);
  void FilterItemClick(const String& caption);

  TSetupForm& form_;
  TListView* view_ = nullptr;
  TEdit* filterEdit_ = nullptr;
  TKeywordListEditor editor_;
  bool pasteEnabled_ = false;
  bool blockSpace_ = false;  // Ctrl+Space went down: its space character opens the filter menu
  TImporterView* importer_ = nullptr;
};

}  // namespace qx
