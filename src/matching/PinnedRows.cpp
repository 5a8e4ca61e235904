// Pinned rows of the result list and keywords made from dropped files.
#include "matching/PinnedRows.h"

#include "store/Lookup.h"
#include "support/tools.h"

namespace qx {

namespace {

// Pinned entries carry shell items only; any other kind of object pins the text alone.
const TListObject* PinnableObject(const TListObject* obj) {
  // A null object gives null too, since dynamic_cast passes null through, so callers need no test
  // of their own.
  return dynamic_cast<const TMyShellItem*>(obj);
}

}  // namespace

TPinnedRows::TPinnedRows(const PinnedRowsData& data, PinnedRowsPort& port)
    : data_(data), port_(port) {}

// When this holds, row 0 counts as the pinned header and pinned entry i sits at row i + 1. The row
// and index conversions below rest on that offset.
bool TPinnedRows::BothHeaders() const {
  return data_.settings->comboheaders && data_.settings->pinnedheader;
}

// With 3 entries the last row is 3 under a header and 2 without one. An empty list without header
// gives -1, which RefreshPinnedSelect ignores.
int TPinnedRows::LastPinnedRow() const {
  const int count = data_.pinned->Count();
  return BothHeaders() ? count : count - 1;
}

// The result is not range-checked: the header row gives -1, and rows below the pinned ones give an
// index of Count() or more. Compare it with the count before using it.
int TPinnedRows::SelectedPinnedIndex() {
  const int row = port_.SelectedRow();
  return BothHeaders() ? row - 1 : row;
}

bool TPinnedRows::IsPinnedRowSelected() {
  if (!port_.CommandWindowExists() || !port_.PinnedShown() || port_.SelectedRow() < 0) return false;
  const int i = SelectedPinnedIndex();
  return i >= 0 && i < data_.pinned->Count();
}

void TPinnedRows::RefreshPinnedSelect(int row) {
  // The list is refreshed even when the row is its last one, so that a row
  // moved to the end or unpinned there never leaves a stale list behind.
  if (!port_.CommandWindowVisible() || row < 0) return;
  port_.RefreshList();
  // The row count is read after the refresh, because rebuilding the list can change it.
  if (row < port_.ListRowCount() && port_.ListCanFocus()) port_.FocusListAndSelect(row);
}

void TPinnedRows::TogglePinCurrent(bool fromMenu) {
  // A call from elsewhere than the menu drops a flag left by an earlier menu use, so it acts on
  // the selected row.
  if (!fromMenu) PinFromInputMenu = false;

  if (PinFromInputMenu) {
    String text = Trim(port_.InputText());
    const TListObject* obj = data_.currentItem->get();
    // A fuzzy item is only a wrapper. A keyword inside it is pinned by its default keyword without
    // an object, while a shell item inside it is pinned with the typed text.
    if (auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(obj)) {
      if (auto* word = dynamic_cast<const TExeWord*>(fuzzy->obj.get())) {
        text = Trim(word->DefaultKeyword());
        obj = nullptr;
      } else if (auto* shell = dynamic_cast<const TMyShellItem*>(fuzzy->obj.get())) {
        obj = shell;
      }
    }
    switch (AddToPinned(*data_.pinned, text, PinnableObject(obj), false)) {
      case kPinAdded: port_.Toast(u"Pinned: " + text); break;
      case kPinRemoved: port_.Toast(u"Unpinned: " + text); break;
      case kPinAlreadyPinned: port_.Toast(u"Already pinned"); break;
      default: break;
    }
    return;
  }

  const int row = port_.SelectedRow();
  if (row < 0 || row >= port_.ListRowCount()) return;
  const String text = port_.RowText(row);
  if (IsHeaderRow(text)) return;
  // This must be asked before AddToPinned, which can change the count that the answer depends on.
  const bool allowRemove = IsPinnedRowSelected();
  switch (AddToPinned(*data_.pinned, text, PinnableObject(port_.RowObject(row)), allowRemove)) {
    case kPinAdded:
      port_.Toast(u"Pinned: " + text);
      // The count already includes the new entry here, so LastPinnedRow is the row of the entry
      // just added.
      if (port_.PinnedShown()) RefreshPinnedSelect(LastPinnedRow());
      break;
    case kPinRemoved:
      port_.Toast(u"Unpinned: " + text);
      // The count is already one lower. Under a header with 3 entries, unpinning row 2 (index 1 <
      // 2) keeps row 2, now the next entry; unpinning row 3 (index 2) selects row 2 instead. With
      // nothing left, the search is reset.
      if (SelectedPinnedIndex() < data_.pinned->Count()) RefreshPinnedSelect(row);
      else if (data_.pinned->IsEmpty()) port_.ResetCurrentSearch(true);
      else RefreshPinnedSelect(row - 1);
      break;
    case kPinAlreadyPinned:
      port_.Toast(u"Already pinned");
      break;
    default:
      break;
  }
}

void TPinnedRows::MoveSelectedPinned(bool up, int posi) {
  if (!port_.CommandWindowExists()) return;
  const int row = port_.SelectedRow();
  if (row < 0 || row >= port_.ListRowCount()) return;
  const String text = port_.RowText(row);
  if (up) {
    const int result = MovePinned(*data_.pinned, text, true, posi);
    // An entry that went to the top is followed to the first pinned row; other moves follow it by
    // one row. kPinNotMoved leaves list and selection alone.
    if (result == kPinMovedTop) RefreshPinnedSelect(FirstPinnedRow());
    else if (result != kPinNotMoved) RefreshPinnedSelect(row - 1);
    return;
  }
  if (!IsPinnedRowSelected()) return;
  const int result = MovePinned(*data_.pinned, text, false, posi);
  if (result == kPinMovedBottom) RefreshPinnedSelect(LastPinnedRow());
  else if (result != kPinNotMoved) RefreshPinnedSelect(row + 1);
}

// --- Dropped files ------------------------------------------------------------------

String DefaultKeywordFromPath(StringView name) {
  if (name.find_first_of(u":/\\") != StringView::npos) return kNewKeywordName;
  String out;
  for (char16_t c : name)
    if (c != u' ') out += c;
  return LowerCase(out);
}

namespace {

// The file name of a path without folder and extension.
String BareFileName(StringView path) {
  // "C:\docs\report.final.pdf" gives "report.final". A leading dot is no extension, so ".profile"
  // stays whole, and a path ending in a separator gives an empty name.
  const size_t slash = path.find_last_of(u"\\/:");
  StringView name = slash == StringView::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind(u'.');
  if (dot != StringView::npos && dot > 0) name = name.substr(0, dot);
  return String(name);
}

}  // namespace

std::unique_ptr<TExeWord> KeywordFromDroppedFile(const String& s, ShortcutReader& reader) {
  auto word = std::make_unique<TExeWord>();
  const String bare = BareFileName(s);
  // The bare name holds no ":", "/" or "\", so the keyword comes from the name itself: "My
  // Tool.exe" gives "mytool", while the comment keeps "My Tool".
  word->keywords = DefaultKeywordFromPath(bare);
  word->comment = bare;
  if (!EndsWith(UpperCase(s), u".LNK")) {
    word->command = s;
    return word;
  }
  const std::optional<ShortcutReader::TShortcut> link = reader.ReadShortcut(s);
  if (!link) return nullptr;
  word->command = link->target;
  word->path = link->workdir;
  word->parameters = link->arguments;
  return word;
}

bool GetDrag(const String& s, TEditorDrop target, DropPort& port) {
  // The same file dropped on the fields skips this branch and becomes an ordinary keyword with the
  // file as its command.
  if (EndsWith(UpperCase(s), u".QKW") && target == TEditorDrop::KeywordList) {
    port.ImportKeywordFile(s);
    port.RestoreStartFolder();
    return false;
  }
  const std::unique_ptr<TExeWord> word = KeywordFromDroppedFile(s, port);
  // A shortcut that cannot be loaded changes nothing in the editor, yet still answers true.
  if (!word) return true;
  // The names are filled in only while the field still holds the placeholder name, so a keyword
  // the user typed is kept.
  if (target == TEditorDrop::Fields)
    port.FillEditorFields(*word, port.EditorKeywordsField() == kNewKeywordName);
  else
    port.AddKeywordToDialog(*word);
  return true;
}

}  // namespace qx
