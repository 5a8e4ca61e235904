// The keyword list of the settings dialog's "Keywords" page: the texts of its
// rows and columns, its sort orders, and the editing actions of its menu (add,
// duplicate, delete, move, cut, copy, paste, enable and disable). The actions
// work directly on a keyword list and the keyword hotkeys; the list view, the
// filter bar and the keyword editor panel are ports.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "settings/KeywordFilter.h"
#include "store/ExeWord.h"
#include "store/KeywordList.h"
#include "store/Setup.h"
#include "store/Workers.h"
#include "support/Text.h"

namespace qx {

// --- Rows and columns --------------------------------------------------------------
struct TKeywordColumn {
  const char16_t* caption;
  int sortCode;      // the whole-list sort of SortList
  int widthPercent;  // share of the view's width; the last column takes the rest
};
constexpr int kKeywordColumnCount = 8;
const std::array<TKeywordColumn, kKeywordColumnCount>& KeywordColumns();

// The "More" column: "perm2 icon adm max hide min nohist one", each part only
// when it applies.
String KeywordFlagsText(const TExeWord& word);
// The "Hotkey" column: the hotkey text, empty when the keyword has none.
String KeywordHotkeyColumnText(const TExeWord& word);
// The eight column texts of a keyword's row.
std::array<String, kKeywordColumnCount> KeywordRowTexts(const TExeWord& word);
// The count label: "3 items. Hint: ...".
String ListCountText(int rows);
// The hint under the command fields: how to separate several commands.
String CommandHelpText(StringView separator);
// The column widths for a view whose usable client width is width.
std::array<int, kKeywordColumnCount> KeywordColumnWidths(int width);
// The whole-list sort code of a column caption; -1 for none.
int SortCodeForCaption(StringView caption);

// --- Sorting ---------------------------------------------------------------------------
// Both equal the marker: 0; only x: x after y; only y: x before y; otherwise
// ordinal, ignoring case.
int CompareFieldValues(StringView x, StringView y, StringView marker);
int CompareKeywordsByName(const TExeWord& a, const TExeWord& b);
// The comparison of sort code t (0 name, 1 tags, 2 hotkey, 3 command,
// 4 comment, 5 parameters, 6 start folder, 7 flags).
int CompareKeywords(int t, const TExeWord& a, const TExeWord& b);
// Reorders the list itself by sort code t; equal keywords keep their order.
void SortKeywordList(TKeywordList& list, int t);

// --- The keyword clipboard -------------------------------------------------------------
// Clones made by Cut or Copy. It outlives the dialog and is dropped once a
// cut has been pasted.
struct TKeywordClipboard {
  std::vector<std::unique_ptr<TExeWord>> words;
  bool isCut = false;
};
extern std::unique_ptr<TKeywordClipboard> KeywordClipboard;

// --- The launcher's keyword ------------------------------------------------------------
// The keyword name the launcher's input stands for: the first word of a fuzzy
// keyword match's name, else of the input ("-k name" gives name). Empty when
// the input is blank.
String CurrentWordName(StringView inputText, const TListObject* currentItem);

// --- Ports ------------------------------------------------------------------------------
// The list view and the filter bar above it.
struct KeywordRowsPort {
  virtual ~KeywordRowsPort() = default;
  virtual int RowCount() = 0;
  virtual TExeWord* RowWord(int row) = 0;
  virtual int FocusedRow() = 0;  // -1 for none
  virtual std::vector<int> SelectedRows() = 0;
  // Replaces every row, in one update of the view.
  virtual void SetRows(const std::vector<TExeWord*>& words) = 0;
  // One row at row (RowCount() appends).
  virtual void InsertRow(int row, TExeWord* word) = 0;
  // Selects and focuses only this row and scrolls it into view.
  virtual void SelectRow(int row) = 0;
  virtual void DeselectAll() = 0;
  // A keyword's look changed (enabled or disabled): draw the rows again.
  virtual void RepaintRows() = 0;
  virtual void SetCountText(const String& text) = 0;
  virtual String FilterEditText() = 0;
  virtual void SetFilterEditText(const String& text) = 0;
  // The edit's colour and the Clear button follow the filter.
  virtual void ShowFilterActive(bool active) = 0;
  virtual void SetPasteEnabled(bool enabled) = 0;
  // The hint under the keyword editor's command fields.
  virtual void SetCommandHelpText(const String& text) = 0;
};

// The keyword editor panel below the list.
struct KeywordEditorPort {
  virtual ~KeywordEditorPort() = default;
  // The panel shows this keyword; nullptr leaves it empty and disabled.
  virtual void ShowKeyword(TExeWord* word) = 0;
  // The user is to name a keyword just added: the panel's name field takes the focus.
  virtual void EditKeyword(TExeWord* word) = 0;
  // Keywords were enabled or disabled: the panel shows whether its keyword is.
  virtual void ShowDisabledState() = 0;
};

// --- The list and its actions ---------------------------------------------------------
class TKeywordListEditor final : private KeywordFilterViewPort {
 public:
  TKeywordListEditor(TKeywordList& list, HotkeyPort& hotkeys, KeywordRowsPort& view, KeywordEditorPort& editor,
                     const TSettings& settings);

  // Shows every keyword afresh (or the default filter) and empties the filter.
  void RedrawWordList() override;
  void SetListCount();

  // The filter bar: an empty text means the edit's text.
  void FilterList(StringView filterText, bool doFallback);
  void FilterEditKeyUp() { FilterList(u"", true); }
  void ClearFilterButtonClick();
  bool FilterActive() const { return filter_.FilterActive(); }

  void SortList(int t);
  void ColumnClick(int column);

  int GetIndexToInsert();
  // Adds a new keyword, or appends given (a keyword the launcher prepared).
  void Add1Click(std::unique_ptr<TExeWord> given = nullptr);
  void MakeCopy();
  void Delete();
  void MoveUp() { Move(-1); }
  void MoveDown() { Move(+1); }
  void Cut();
  void Copy();
  void Paste();
  void EnableDisable();

  // Selects the keyword the launcher's input names.
  void GetCurrentWord(StringView inputText, const TListObject* currentItem, bool checkDisable);
  // The row of a keyword in the view; -1 when it shows none.
  int FindKeywordRow(const TExeWord* word);

 private:
  // KeywordFilterViewPort, for the filter bar.
  String FilterEditText() override { return view_.FilterEditText(); }
  void ShowFilterActive(bool active) override { view_.ShowFilterActive(active); }
  void ShowRows(const std::vector<TExeWord*>& words) override;

  // The filtered view shows its subset again after keywords went or moved.
  void Refilter();
  void Move(int delta);
  void CopyToClipboard(bool isCut);
  // Adds the row of a keyword just put into the list and selects it.
  void ShowAddedKeyword(TExeWord* word, int focusedRow);
  void SelectKeyword(const TExeWord* word);

  TKeywordList& list_;
  HotkeyPort& hotkeys_;
  KeywordRowsPort& view_;
  KeywordEditorPort& editor_;
  const TSettings& settings_;
  TKeywordFilterBar filter_;
  int filteredSortColumn_ = -1;
  bool filteredSortAscending_ = true;
};

}  // namespace qx
