/*
 * Builds the row texts and sort orders of a keyword list and carries out the editing actions on
 * it. An action changes the keyword list first, tells the hotkey port where needed, and then has
 * the view rebuilt, because the rows are plain pointers to keywords the list owns. Two kinds of
 * order exist: without a filter a sort rearranges the stored list, with a filter just the rows on
 * show. Row numbers and list indexes can therefore differ, and the actions translate between them
 * through the keyword pointer. Cut, copy and paste pass clones through a clipboard shared by the
 * whole program.
 */
#include "settings/KeywordRows.h"

#include <algorithm>

#include "store/GlobalLists.h"
#include "store/Lookup.h"
#include "support/tools.h"

namespace qx {

// Null until the first Cut or Copy, and null again after a cut has been pasted; Paste takes null
// as nothing to do.
std::unique_ptr<TKeywordClipboard> KeywordClipboard;

// --- Rows and columns --------------------------------------------------------------

const std::array<TKeywordColumn, kKeywordColumnCount>& KeywordColumns() {
  // The order here must match KeywordRowTexts, since a filtered sort uses the column number as an
  // index into those texts. The second value is a case of CompareKeywords, not a position: column
  // 1, "Comment", has sort code 4.
  static const std::array<TKeywordColumn, kKeywordColumnCount> columns = {{
      {u"Keywords", 0, 14},
      {u"Comment", 4, 26},
      {u"Command", 3, 14},
      {u"Parameters", 5, 10},
      {u"Start in", 6, 9},
      {u"Hotkey", 2, 10},
      {u"Tags", 1, 6},
      {u"More", 7, 0},
  }};
  return columns;
}

String KeywordFlagsText(const TExeWord& w) {
  String s;
  // A permission level of -1 adds no part. Level 2 with runas set, open 3 and addtohistory off
  // gives "perm2 adm hide nohist"; the parts each end in a blank, and Trim drops the last one.
  if (w.permissionlevel != -1) s += u"perm" + IntToStr(w.permissionlevel) + u" ";
  if (!w.iconpath.empty()) s += u"icon ";
  if (w.runas) s += u"adm ";
  if (w.open == 2) s += u"max ";
  if (w.open == 3) s += u"hide ";
  if (w.open == 1) s += u"min ";
  if (!w.addtohistory) s += u"nohist ";
  if (w.onlyone) s += u"one ";
  return Trim(s);
}

String KeywordHotkeyColumnText(const TExeWord& w) {
  String text = w.HotkeyText();
  // HotkeyText spells a missing hotkey as "None". The cell stays blank, while CompareKeywords
  // still works on the raw text and treats "none" as its marker.
  return text == u"None" ? String() : text;
}

std::array<String, kKeywordColumnCount> KeywordRowTexts(const TExeWord& w) {
  return {w.keywords, w.comment, w.command, w.parameters, w.path, KeywordHotkeyColumnText(w), w.group,
          KeywordFlagsText(w)};
}

String CommandHelpText(StringView separator) {
  return u"Hint: Separate more commands using " + String(separator);
}

String ListCountText(int rows) {
  return IntToStr(rows) + u" item" + (rows == 1 ? u"" : u"s") + u". Hint: Right-click/ctrl+space for filters.";
}

std::array<int, kKeywordColumnCount> KeywordColumnWidths(int width) {
  std::array<int, kKeywordColumnCount> widths{};
  int used = 0;
  for (int i = 0; i < kKeywordColumnCount - 1; ++i) {
    // Integer division rounds down, and the lost pixels end up in the last column. For width 250,
    // "Start in" gets 250 * 9 / 100 = 22, the first seven columns take 222 and "More" gets 28.
    widths[size_t(i)] = width * KeywordColumns()[size_t(i)].widthPercent / 100;
    used += widths[size_t(i)];
  }
  widths[kKeywordColumnCount - 1] = std::max(0, width - used);
  return widths;
}

int SortCodeForCaption(StringView caption) {
  for (const TKeywordColumn& c : KeywordColumns())
    if (caption == c.caption) return c.sortCode;
  return -1;
}

// --- Sorting ---------------------------------------------------------------------------

int CompareFieldValues(StringView x, StringView y, StringView marker) {
  // The marker test is exact, so callers that lower-case the values must pass a lower-case marker
  // too.
  const bool xm = x == marker, ym = y == marker;
  if (xm && ym) return 0;
  if (xm) return 1;
  if (ym) return -1;
  return CompareText(x, y);
}

int CompareKeywordsByName(const TExeWord& a, const TExeWord& b) {
  const String x = LowerCase(a.keywords), y = LowerCase(b.keywords);
  // Names starting with "?" go after the others, so "?abc" follows "zeta"; within either group the
  // order is plain text order.
  const bool xq = StartsWith(x, u"?"), yq = StartsWith(y, u"?");
  if (xq != yq) return xq ? 1 : -1;
  return CompareText(x, y);
}

namespace {

// Empty fields last, ties by name.
int CompareFieldThenName(StringView x, StringView y, const TExeWord& a, const TExeWord& b) {
  const int r = CompareFieldValues(LowerCase(x), LowerCase(y), u"");
  return r != 0 ? r : CompareKeywordsByName(a, b);
}

}  // namespace

int CompareKeywords(int t, const TExeWord& a, const TExeWord& b) {
  switch (t) {
    case 1: return CompareFieldThenName(a.group, b.group, a, b);
    // The marker is "none" because the texts are lower-cased first; keywords without a hotkey
    // gather at the end.
    case 2: return CompareFieldValues(LowerCase(a.HotkeyText()), LowerCase(b.HotkeyText()), u"none");
    case 3: return CompareFieldThenName(a.command, b.command, a, b);
    case 4: return CompareFieldThenName(a.comment, b.comment, a, b);
    case 5: return CompareFieldThenName(a.parameters, b.parameters, a, b);
    case 6: return CompareFieldThenName(a.path, b.path, a, b);
    // The flags compare as text, so "adm" comes before "icon". Both temporary strings live until
    // the call returns, which keeps the views passed to it valid.
    case 7: return CompareFieldThenName(KeywordFlagsText(a), KeywordFlagsText(b), a, b);
    default: return CompareKeywordsByName(a, b);
  }
}

// Takes the keywords out of the list, sorts them and hands them back. The objects themselves are
// not copied, so pointers to them stay good, but the list is empty in between.
void SortKeywordList(TKeywordList& list, int t) {
  // Stable: the hotkey order has no tie-break, and a sort must not scramble
  // the stored order of keywords it finds equal.
  std::vector<std::unique_ptr<TExeWord>> words;
  words.reserve(size_t(list.Count()));
  while (!list.IsEmpty()) words.push_back(list.Extract(list.Count() - 1));
  // Extraction ran from the end, so the vector is backwards; without this reversal the stable sort
  // would keep equal keywords in reversed order.
  std::reverse(words.begin(), words.end());
  std::stable_sort(words.begin(), words.end(),
                   [t](const auto& a, const auto& b) { return CompareKeywords(t, *a, *b) < 0; });
  for (auto& w : words) list.Add(std::move(w));
}

// --- The launcher's keyword ------------------------------------------------------------

String CurrentWordName(StringView inputText, const TListObject* currentItem) {
  const String input = Trim(inputText);
  // Blank input wins over the selected item: even a fuzzy keyword match then gives no name.
  if (input.empty()) return {};
  if (const auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(currentItem);
      fuzzy && dynamic_cast<const TExeWord*>(fuzzy->obj.get()))
    return FirstWord(fuzzy->name);
  StringView s = input;
  if (StartsText(u"-k", s)) {
    const size_t blank = s.find(u' ');
    // Skips the switch up to the first blank: "-k mail hello" leaves "mail hello", whose first
    // word is "mail". Without a blank the text is used as it stands.
    if (blank != StringView::npos) s = s.substr(blank + 1);
  }
  return FirstWord(s);
}

// --- The list and its actions ---------------------------------------------------------

TKeywordListEditor::TKeywordListEditor(TKeywordList& list, HotkeyPort& hotkeys, KeywordRowsPort& view,
                                       KeywordEditorPort& editor, const TSettings& settings)
    : list_(list), hotkeys_(hotkeys), view_(view), editor_(editor), settings_(settings),
      filter_(list, *this) {
  view_.SetPasteEnabled(false);
}

// Ends any filter before showing rows, and rebuilds the tag list from the current keywords. The
// filter edit is left empty even when the default filter applies, which is how Refilter recognises
// that case.
void TKeywordListEditor::RedrawWordList() {
  filter_.Reset();
  view_.SetFilterEditText(u"");
  view_.ShowFilterActive(false);
  view_.SetCommandHelpText(CommandHelpText(settings_.separator));
  RebuildTagList(list_, TagList);
  if (!settings_.defaultfilter.empty()) {
    filter_.FilterList(settings_.defaultfilter, false);
    return;
  }
  std::vector<TExeWord*> words;
  words.reserve(size_t(list_.Count()));
  for (const auto& w : list_) words.push_back(w.get());
  view_.SetRows(words);
  SetListCount();
}

// Counts the rows on show, not the stored keywords, so it must run after the rows have been set.
void TKeywordListEditor::SetListCount() { view_.SetCountText(ListCountText(view_.RowCount())); }

void TKeywordListEditor::ShowRows(const std::vector<TExeWord*>& words) {
  view_.SetRows(words);
  SetListCount();
}

void TKeywordListEditor::FilterList(StringView filterText, bool doFallback) {
  filter_.FilterList(filterText, doFallback);
}

void TKeywordListEditor::ClearFilterButtonClick() { filter_.ClearFilterButtonClick(); }

// The subset is made again from the filter text; when the edit is empty the
// view came from the default filter, which the full redraw applies again.
void TKeywordListEditor::Refilter() {
  if (IsBlank(view_.FilterEditText())) RedrawWordList();
  else filter_.FilterList(u"", true);
}

// Compares pointers, not names, so two keywords with the same name are told apart.
int TKeywordListEditor::FindKeywordRow(const TExeWord* word) {
  for (int r = 0; r < view_.RowCount(); ++r)
    if (view_.RowWord(r) == word) return r;
  return -1;
}

void TKeywordListEditor::SelectKeyword(const TExeWord* word) {
  const int row = FindKeywordRow(word);
  if (row >= 0) view_.SelectRow(row);
}

// --- Sorting ---

void TKeywordListEditor::SortList(int t) {
  // With a filter, t is a column number; without one it is a sort code. ColumnClick picks the
  // right kind, and other callers must do the same. Repeating a filtered sort on the same column
  // flips its direction.
  if (FilterActive()) {
    if (t == filteredSortColumn_) {
      filteredSortAscending_ = !filteredSortAscending_;
    } else {
      filteredSortColumn_ = t;
      filteredSortAscending_ = true;
    }
    if (t < 0 || t >= kKeywordColumnCount) return;
    std::vector<TExeWord*> rows;
    for (int r = 0; r < view_.RowCount(); ++r) rows.push_back(view_.RowWord(r));
    const bool ascending = filteredSortAscending_;
    std::stable_sort(rows.begin(), rows.end(), [t, ascending](TExeWord* a, TExeWord* b) {
      const int c = CompareText(KeywordRowTexts(*a)[size_t(t)], KeywordRowTexts(*b)[size_t(t)]);
      // Descending swaps the test instead of reversing the result, so rows with equal texts keep
      // their present order in both directions.
      return ascending ? c < 0 : c > 0;
    });
    view_.SetRows(rows);
    return;
  }
  // This changes the stored order itself, and the redraw then shows it with the first row
  // selected.
  SortKeywordList(list_, t);
  RedrawWordList();
  if (view_.RowCount() > 0) view_.SelectRow(0);
}

void TKeywordListEditor::ColumnClick(int column) {
  if (column < 0 || column >= kKeywordColumnCount) return;
  // Column 3, "Parameters", is passed on as 3 under a filter but as sort code 5 without one.
  SortList(FilterActive() ? column : SortCodeForCaption(KeywordColumns()[size_t(column)].caption));
}

// --- Adding ---

int TKeywordListEditor::GetIndexToInsert() {
  const int focused = view_.FocusedRow();
  if (focused < 0) return -1;
  // A filtered row number says nothing about the list position, so it is looked up through the
  // keyword. The result is -1 when no row has the focus.
  if (FilterActive()) return list_.IndexOf(view_.RowWord(focused));
  return focused;
}

void TKeywordListEditor::ShowAddedKeyword(TExeWord* word, int focusedRow) {
  if (FilterActive()) {
    // The row is put in directly instead of running the filter again, since a new keyword need not
    // match the filter and would then vanish at once.
    view_.InsertRow(focusedRow < 0 ? view_.RowCount() : focusedRow + 1, word);
    view_.DeselectAll();
    SetListCount();
  } else {
    RedrawWordList();
  }
  SelectKeyword(word);
}

void TKeywordListEditor::Add1Click(std::unique_ptr<TExeWord> given) {
  // Read before the list changes, because a redraw may move the focus.
  const int focused = view_.FocusedRow();
  const bool prepared = given != nullptr;
  TExeWord* word = nullptr;
  if (prepared) {
    word = list_.Add(std::move(given));
  } else {
    const int i = GetIndexToInsert();
    auto fresh = MakeNewKeyword(u"", u"", u"");
    // Goes below the focused keyword. Among five keywords, index 2 inserts at 3; index 4, the
    // last, appends, as does having no focus.
    word = (i < 0 || i >= list_.Count() - 1) ? list_.Add(std::move(fresh)) : list_.Insert(i + 1, std::move(fresh));
  }
  ShowAddedKeyword(word, prepared ? -1 : focused);
  if (prepared) editor_.ShowKeyword(word);
  else editor_.EditKeyword(word);
}

void TKeywordListEditor::MakeCopy() {
  const int i = GetIndexToInsert();
  // Also guards the RowWord call below, because an index of -1 covers the case of no focused row.
  if (i < 0 || i >= list_.Count()) return;
  const int focused = view_.FocusedRow();
  auto clone = std::make_unique<TExeWord>();
  clone->Clone(*view_.RowWord(focused));
  clone->keywords = u"copy_" + clone->keywords;
  TExeWord* word = list_.Insert(i + 1, std::move(clone));
  // Done after the insert, so the hotkey port is given the object the list owns.
  hotkeys_.AddHotkey(*word);
  ShowAddedKeyword(word, focused);
  editor_.ShowKeyword(word);
}

// --- Deleting ---

void TKeywordListEditor::Delete() {
  const std::vector<int> rows = view_.SelectedRows();
  if (rows.empty()) return;
  const int focused = view_.FocusedRow();
  std::vector<TExeWord*> doomed;
  // Pointers are gathered first because each deletion shifts the list indexes behind it.
  for (int r : rows) doomed.push_back(view_.RowWord(r));
  for (TExeWord* w : doomed) {
    const int i = list_.IndexOf(w);
    if (i < 0) continue;
    // Must come before the list's Delete, which frees the keyword.
    hotkeys_.RemoveHotkey(*w);
    list_.Delete(i);
  }
  // The rows still point at the freed keywords until the view is rebuilt.
  if (FilterActive()) Refilter();
  else RedrawWordList();
  if (view_.RowCount() > 0) {
    // Keeps the selection near the old place: with focus on row 4 of five and rows 3 and 4
    // deleted, three remain and row 2 is selected.
    const int row = std::min(std::max(focused, 0), view_.RowCount() - 1);
    view_.SelectRow(row);
    editor_.ShowKeyword(view_.RowWord(row));
  } else {
    editor_.ShowKeyword(nullptr);
  }
}

// --- Moving ---

void TKeywordListEditor::Move(int delta) {
  const std::vector<int> rows = view_.SelectedRows();
  if (rows.empty()) return;
  TExeWord* word = nullptr;
  if (FilterActive()) {
    const int r = view_.FocusedRow() >= 0 ? view_.FocusedRow() : rows.front();
    const int other = r + delta;
    if (other < 0 || other >= view_.RowCount()) return;
    word = view_.RowWord(r);
    // Under a filter the keyword takes the list position of its visible neighbour, so one step can
    // pass several hidden keywords: from list index 2 to 7 if those two are adjacent rows.
    const int to = std::clamp(list_.IndexOf(view_.RowWord(other)), 0, list_.Count() - 1);
    list_.Move(list_.IndexOf(word), to);
    Refilter();
  } else {
    word = view_.RowWord(rows.front());
    const int c = list_.IndexOf(word);
    // The clamp leaves the first keyword at 0 when moved up and the last at the end when moved
    // down. Of several selected rows, the first one moves.
    list_.Move(c, std::clamp(c + delta, 0, list_.Count() - 1));
    RedrawWordList();
  }
  // By the keyword rather than by index: a default filter shows a subset.
  SelectKeyword(word);
}

// --- Cut, copy, paste ---

void TKeywordListEditor::CopyToClipboard(bool isCut) {
  const std::vector<int> rows = view_.SelectedRows();
  if (rows.empty()) return;
  if (!KeywordClipboard) KeywordClipboard = std::make_unique<TKeywordClipboard>();
  KeywordClipboard->words.clear();
  for (int r : rows) {
    // Clones, not pointers, because Cut deletes the originals right after this and the list may
    // change before the paste.
    auto clone = std::make_unique<TExeWord>();
    clone->Clone(*view_.RowWord(r));
    KeywordClipboard->words.push_back(std::move(clone));
  }
  KeywordClipboard->isCut = isCut;
  view_.SetPasteEnabled(true);
}

void TKeywordListEditor::Copy() { CopyToClipboard(false); }

void TKeywordListEditor::Cut() {
  if (view_.SelectedRows().empty()) return;
  CopyToClipboard(true);
  Delete();
}

void TKeywordListEditor::Paste() {
  if (!KeywordClipboard) return;
  const bool isCut = KeywordClipboard->isCut;
  const int focused = view_.FocusedRow();
  TExeWord* first = nullptr;
  const auto& words = KeywordClipboard->words;
  // Runs backwards because, without a filter, every clone goes in at the same focused row and
  // pushes the earlier ones down: A and B pasted at row 2 insert B, then A, and end as A at 2 and
  // B at 3.
  for (auto it = words.rbegin(); it != words.rend(); ++it) {
    auto clone = std::make_unique<TExeWord>();
    clone->Clone(**it);
    // A cut keeps its name, as the original is gone; a copy of "mail" becomes "copy_mail".
    if (!isCut) clone->keywords = u"copy_" + clone->keywords;
    const int i = GetIndexToInsert();
    TExeWord* added = (i < 0 || i >= list_.Count()) ? list_.Add(std::move(clone)) : list_.Insert(i, std::move(clone));
    hotkeys_.AddHotkey(*added);
    first = added;  // the last one made is the clone of the first entry
  }
  if (FilterActive()) {
    if (first) view_.InsertRow(focused < 0 ? view_.RowCount() : focused, first);
    view_.DeselectAll();
    SetListCount();
  } else {
    RedrawWordList();
  }
  const int row = first ? FindKeywordRow(first) : -1;
  if (view_.RowCount() > 0) view_.SelectRow(row >= 0 ? row : 0);
  // The pasted keyword is named in the editor.
  if (first) editor_.EditKeyword(first);
  if (isCut) {
    // Comes last because the loop reads the clones through a reference into the clipboard. A copy
    // stays and can be pasted again.
    KeywordClipboard.reset();
    view_.SetPasteEnabled(false);
  }
}

// --- Enable / disable ---

void TKeywordListEditor::EnableDisable() {
  const std::vector<int> rows = view_.SelectedRows();
  if (rows.empty()) return;
  for (int r : rows) {
    TExeWord& w = *view_.RowWord(r);
    // Flips each selected keyword by itself, so a mixed selection stays mixed. The flag is written
    // directly on the keyword, hence the explicit Changed call on the list.
    w.disabled = !w.disabled;
    list_.Changed();
    if (w.disabled) hotkeys_.RemoveHotkey(w);
    else hotkeys_.AddHotkey(w);
  }
  editor_.ShowDisabledState();
  view_.RepaintRows();
}

// --- The launcher's keyword ---

void TKeywordListEditor::GetCurrentWord(StringView inputText, const TListObject* currentItem, bool checkDisable) {
  const String name = CurrentWordName(inputText, currentItem);
  if (name.empty()) return;
  // When no keyword is found the present selection stays; a keyword found but not among the rows
  // on show leaves it alone too.
  if (const TExeWord* word = FindKeywordByName(list_, name, checkDisable)) SelectKeyword(word);
}

}  // namespace qx
