/*
 * Builds, places and drives the keyword list page of the settings dialog: a filter bar, the list
 * view and the editor panel below it. CreateKeywordPage must run before a TKeywordPage is made,
 * because the constructor looks the controls up by name; Open then wires them and fills the list.
 * Clicks, keys and menu choices go to the TKeywordListEditor, which answers through the
 * KeywordRowsPort methods here, and these change the view. Each row carries the bare pointer of
 * its TExeWord as item data, so rows and keywords are matched by address. Export, import and scan
 * commands go to the importer instead.
 */
#include "settings/win/KeywordPage_win.h"

#include "settings/win/ImporterPage_win.h"
#include "settings/win/KeywordEditor_win.h"

#include <algorithm>

#include "settings/KeywordFilter.h"
#include "settings/SetupFrame.h"
#include "settings/win/SetupPaletteDraw_win.h"
#include "ui/Button.h"
#include "ui/Dpi.h"
#include "ui/Label.h"
#include "ui/PopupMenu.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// Control ids count up from here in the order CreateKeywordPage makes the controls: the strip gets
// 1100, the filter edit 1101.
constexpr int kFirstId = 1100;
// These sizes are unscaled; the layout passes them through S() before use.
constexpr int kPanelHeight = 32;
constexpr int kEditHeight = 23;
constexpr int kFilterEditWidth = 240;
constexpr int kClearWidth = 60;
constexpr int kNewWidth = 70;
constexpr int kGap = 4;
// The first id of the filter menu's entries (one per catalogue line).
constexpr UINT kFilterItemId = 100;

int S(int v) { return ScaleDpi(v); }

// A strip the filter bar's controls sit on; they are the page's children, so
// that their notifications reach the dialog.
class TPanelStrip final : public TControl {
 protected:
  const wchar_t* ClassName() const override { return L"STATIC"; }
  DWORD KindStyle() const override { return WS_CLIPSIBLINGS; }
  // At the bottom of the z-order, and clipped by its siblings, the strip does not paint over the
  // controls that share its area.
  void AfterCreate() override {
    ::SetWindowPos(Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
};

// A label whose text sits in the middle of its height.
class TCentredLabel final : public TLabel {
 protected:
  DWORD KindStyle() const override { return SS_LEFT | SS_CENTERIMAGE | SS_NOTIFY | SS_ENDELLIPSIS; }
};

// One entry drives both the context menu and the keyboard: the shortcut text is shown beside the
// caption and also parsed by ListKeyDown, so changing the text changes the key. An empty shortcut
// means the command has no key.
struct TListEntry {
  TKeywordCommand command;
  const char16_t* caption;
  const char16_t* shortcut;
};
// The entries stand in menu order. ShowListMenu puts a separator before SortAll and before
// ExportAll, so moving either entry moves its separator too.
constexpr TListEntry kListEntries[] = {
    {TKeywordCommand::Add, u"Add", u"Ins"},
    {TKeywordCommand::Delete, u"Delete", u"Del"},
    {TKeywordCommand::MoveUp, u"Move Up", u"F5"},
    {TKeywordCommand::MoveDown, u"Move Down", u"F6"},
    {TKeywordCommand::Cut, u"Cut", u"Ctrl+X"},
    {TKeywordCommand::Copy, u"Copy", u"Ctrl+C"},
    {TKeywordCommand::Paste, u"Paste", u"Ctrl+V"},
    {TKeywordCommand::Duplicate, u"Make a Copy (Duplicate)", u"Ctrl+D"},
    {TKeywordCommand::EnableDisable, u"Enable / Disable", u"Ctrl+E"},
    {TKeywordCommand::SortAll, u"Sort All Alphabetically", u""},
    {TKeywordCommand::ExportAll, u"Export Keywords...", u""},
    {TKeywordCommand::ExportSelected, u"Export Currently Selected Keyword(s)...", u""},
    {TKeywordCommand::ImportFile, u"Import Keywords from File...", u""},
    {TKeywordCommand::ImportUrl, u"Import Keywords from URL...", u""},
    {TKeywordCommand::ImportStartMenu, u"Import from Windows Start-Menu...", u""},
    {TKeywordCommand::ScanInvalid, u"Scan for Invalid Keywords...", u""},
};

}  // namespace

// --- Creation and layout -----------------------------------------------------------

void CreateKeywordPage(TSetupForm& form, HWND page) {
  int id = kFirstId;
  // WM_GETFONT yields null when the dialog uses the system font; the controls then keep their own
  // default.
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(form.Handle(), WM_GETFONT, 0, 0));
  auto make = [&](const String& name, auto control, const String& text) -> auto& {
    control->Create(page, id++, 0, 0, 10, 10);
    if (font) control->SetFont(font);
    control->SetText(text);
    // The form keeps the control from here on; the code below works with the reference that Keep
    // returns.
    return form.Keep(name, std::move(control));
  };
  make(u"FilterPanel", std::make_unique<TPanelStrip>(), u"");
  auto& filter = make(u"FilterEdit", std::make_unique<TEdit>(), u"");
  ::SendMessageW(filter.Handle(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Filter list..."));
  auto& clear = make(u"ClearFilterButton", std::make_unique<TButton>(), u"Clear");
  clear.SetEnabled(false);
  make(u"FilterLabel", std::make_unique<TCentredLabel>(), u"");
  auto& add = make(u"NewKeywordButton", std::make_unique<TButton>(), u"+ New");
  form.SetHint(add, u"New keyword (Insert)");
  auto& view = make(u"KeyWordListView", std::make_unique<TListView>(), u"");
  view.SetMultiSelect(true);
  view.SetGridLines(true);
  // 80 is only a starting width; LayoutKeywordPage shares out the real one.
  for (const TKeywordColumn& c : KeywordColumns()) view.AddColumn(c.caption, S(80));
  CreateKeywordEditorControls(form, page);
}

void LayoutKeywordPage(TSetupForm& form) {
  auto* view = form.ControlAs<TListView>(u"KeyWordListView");
  // A layout may be asked for before the page's controls exist; there is nothing to place then.
  if (!view || !view->HandleAllocated()) return;
  HWND page = ::GetParent(view->Handle());
  RECT c{};
  ::GetClientRect(page, &c);
  const int w = int(c.right), h = int(c.bottom);
  const int m = S(kGap);
  const int panelH = S(kPanelHeight), editH = S(kEditHeight);
  const int editTop = (panelH - editH) / 2;  // centred in the panel

  // Negative sizes become 0, which happens when the page is too narrow or too low for everything
  // on it.
  auto place = [&](StringView name, int x, int y, int cw, int ch) {
    if (TControl* control = form.Control(name)) control->SetBounds(x, y, std::max(0, cw), std::max(0, ch));
  };
  place(u"FilterPanel", 0, 0, w, panelH);
  int x = m;
  place(u"FilterEdit", x, editTop, S(kFilterEditWidth), editH);
  x += S(kFilterEditWidth) + m;
  place(u"ClearFilterButton", x, editTop, S(kClearWidth), editH);
  x += S(kClearWidth) + m;
  // The button hangs on the right edge and the label takes what is left between. At 96 dpi and a
  // page width of 600, the edit starts at 4, Clear at 248, the label at 312 and New at 528, so the
  // label is 528 - 4 - 312 = 212 wide.
  const int newLeft = w - S(2) - S(kNewWidth);
  place(u"NewKeywordButton", newLeft, editTop, S(kNewWidth), editH);
  place(u"FilterLabel", x, editTop, newLeft - m - x, editH);

  const TControl* editor = form.Control(u"KeyWordGroupBox");
  // A hidden editor panel counts as height 0, which gives its room to the list.
  const int editorH = editor && editor->Visible() ? KeywordEditorHeight() : 0;
  // With the panel shown, the list gives up one more gap, and the panel sits half a gap above the
  // page's bottom. At 96 dpi that leaves 2 pixels above the panel and 2 below it.
  place(u"KeyWordListView", m, panelH, w - 2 * m, h - panelH - editorH - (editorH ? m : 0));
  if (editorH) LayoutKeywordEditor(form, m, h - editorH - m / 2, w - 2 * m, editorH);

  // The columns share the width, laid out again only when the width changed
  // (a column the user widened stays so otherwise); a horizontal scroll bar
  // costs room.
  RECT lc{};
  ::GetClientRect(view->Handle(), &lc);
  // The client width leaves out a vertical scroll bar, so one that appears or goes also counts as
  // a change at the next layout. The last width is kept in the form, since this function has no
  // state of its own.
  if (int(lc.right) == form.ListWidth()) return;
  form.ListWidth() = int(lc.right);
  int width = int(lc.right);
  if (view->HasHorizontalScrollBar()) width -= 2 * ::GetSystemMetrics(SM_CXVSCROLL);
  const auto widths = KeywordColumnWidths(std::max(0, width));
  for (int i = 0; i < kKeywordColumnCount; ++i) view->SetColumnWidth(i, widths[size_t(i)]);
}

// --- The page ----------------------------------------------------------------------------

TKeywordPage::TKeywordPage(TSetupForm& form, TKeywordList& list, HotkeyPort& hotkeys, KeywordEditorPort& editor,
                           const TSettings& settings)
    : form_(form),
      view_(form.ControlAs<TListView>(u"KeyWordListView")),
      filterEdit_(form.ControlAs<TEdit>(u"FilterEdit")),
      editor_(list, hotkeys, *this, editor, settings) {}

// Clears the handlers that Open installed, because their lambdas hold this page's address.
TKeywordPage::~TKeywordPage() {
  // The controls outlive the page: nothing may call into it any more.
  form_.OnRevealKeyword = nullptr;
  if (view_) {
    view_->OnKeyDown = nullptr;
    view_->OnContextMenu = nullptr;
    view_->OnColumnClick = nullptr;
    view_->OnRowTextColor = nullptr;
  }
  if (filterEdit_) {
    filterEdit_->OnKeyDown = nullptr;
    filterEdit_->OnKeyPress = nullptr;
    filterEdit_->OnKeyUp = nullptr;
    filterEdit_->OnContextMenu = nullptr;
  }
  for (const char16_t* name : {u"ClearFilterButton", u"NewKeywordButton"})
    if (auto* b = form_.ControlAs<TButton>(name)) b->OnClick = nullptr;
}

// Handlers are set before the first fill, so the rows are drawn with the grey of disabled keywords
// from the start. Without the list or the filter edit nothing is wired.
void TKeywordPage::Open() {
  if (!view_ || !filterEdit_) return;
  view_->OnKeyDown = [this](WORD key) { ListKeyDown(key); };
  view_->OnContextMenu = [this](POINT pt) { ShowListMenu(pt); };
  view_->OnColumnClick = [this](int column) { editor_.ColumnClick(column); };
  // Disabled keywords are written in grey.
  view_->OnRowTextColor = [this](int row) -> std::optional<COLORREF> {
    const TExeWord* w = RowWord(row);
    if (w && w->disabled) return ::GetSysColor(COLOR_GRAYTEXT);
    return std::nullopt;
  };
  if (auto* clear = form_.ControlAs<TButton>(u"ClearFilterButton"))
    clear->OnClick = [this] { editor_.ClearFilterButtonClick(); };
  if (auto* add = form_.ControlAs<TButton>(u"NewKeywordButton")) add->OnClick = [this] { Run(TKeywordCommand::Add); };

  // Ctrl+Space opens the filter menu at the caret: the key goes down first,
  // then its space character comes, which must not reach the edit.
  filterEdit_->OnKeyDown = [this](WPARAM key) {
    // Ctrl must be down alone. Excluding Alt also excludes AltGr, which Windows reports as
    // Ctrl+Alt.
    const bool ctrlOnly = (::GetKeyState(VK_CONTROL) & 0x8000) && !(::GetKeyState(VK_MENU) & 0x8000) &&
                          !(::GetKeyState(VK_SHIFT) & 0x8000) && !(::GetKeyState(VK_LWIN) & 0x8000) &&
                          !(::GetKeyState(VK_RWIN) & 0x8000);
    // Set anew on each key press, so a Ctrl+Space whose character never came cannot swallow a
    // plain space typed later.
    blockSpace_ = key == VK_SPACE && ctrlOnly;
    return blockSpace_;
  };
  filterEdit_->OnKeyPress = [this](wchar_t ch) {
    if (!blockSpace_ || ch != L' ') return false;
    // Cleared before the menu opens, because the call below does not return until the menu has
    // closed.
    blockSpace_ = false;
    ShowFilterMenu(filterEdit_->CaretScreenPos());
    return true;
  };
  // The filter follows key up rather than key down, since by then the edit already holds the typed
  // character.
  filterEdit_->OnKeyUp = [this](WPARAM) { editor_.FilterEditKeyUp(); };
  filterEdit_->OnContextMenu = [this](POINT pt) {
    // A position of (-1, -1) is how Windows marks a context menu asked for by keyboard.
    if (pt.x == -1 && pt.y == -1) pt = filterEdit_->CaretScreenPos();
    ShowFilterMenu(pt);
    return true;
  };
  form_.OnRevealKeyword = [this](TExeWord* word) { RevealKeyword(word); };
  editor_.RedrawWordList();
}

// The filter has to end before the row is looked up, because a keyword it hides has no row to
// find. The old selection is dropped first, so it is already gone if the keyword turns out not to
// be in the list.
void TKeywordPage::RevealKeyword(TExeWord* word) {
  if (!word) return;
  DeselectAll();
  if (editor_.FilterActive()) editor_.RedrawWordList();
  // Looked up by address, so two keywords with the same name are not confused.
  const int row = view_->IndexOfData(reinterpret_cast<LPARAM>(word));
  if (row < 0) return;
  SelectRow(row);
  view_->EnsureVisible(row);
}

// --- Rows ---

int TKeywordPage::RowCount() { return view_->Count(); }

// Gives null for a row outside the list, including the -1 that stands for no row. The pointer is
// the one InsertRow stored, so a keyword must leave the view before it is destroyed.
TExeWord* TKeywordPage::RowWord(int row) {
  return row < 0 || row >= view_->Count() ? nullptr : reinterpret_cast<TExeWord*>(view_->Data(row));
}

int TKeywordPage::FocusedRow() { return view_->FocusedIndex(); }

std::vector<int> TKeywordPage::SelectedRows() { return view_->SelectedRows(); }

// BeginUpdate and EndUpdate hold back drawing while the rows are replaced. Inserting at the
// current count appends, which keeps the order of words.
void TKeywordPage::SetRows(const std::vector<TExeWord*>& words) {
  view_->BeginUpdate();
  view_->Clear();
  for (TExeWord* w : words) InsertRow(view_->Count(), w);
  view_->EndUpdate();
}

void TKeywordPage::InsertRow(int row, TExeWord* word) {
  const auto texts = KeywordRowTexts(*word);
  // The view reports where the row really went, and the other columns are written to that index
  // instead of the requested one.
  const int at = view_->InsertItem(row, texts[0], reinterpret_cast<LPARAM>(word));
  if (at < 0) return;
  // Column 0 was set by the insertion; empty texts are skipped because a new row's cells are empty
  // anyway.
  for (int c = 1; c < kKeywordColumnCount; ++c)
    if (!texts[size_t(c)].empty()) view_->SetSubItem(at, c, texts[size_t(c)]);
}

void TKeywordPage::SelectRow(int row) { view_->SetItemIndex(row); }

void TKeywordPage::DeselectAll() { view_->ClearSelection(); }

// Draws the rows again, which brings OnRowTextColor up to date, but does not read the texts from
// the keywords again.
void TKeywordPage::RepaintRows() { ::InvalidateRect(view_->Handle(), nullptr, TRUE); }

void TKeywordPage::SetCountText(const String& text) {
  if (TControl* label = form_.Control(u"FilterLabel")) label->SetText(text);
}

String TKeywordPage::FilterEditText() { return filterEdit_->Text(); }

void TKeywordPage::SetFilterEditText(const String& text) { filterEdit_->SetText(text); }

// Passing nullopt takes the highlight off the edit again. The Clear button is enabled only while a
// filter is active.
void TKeywordPage::ShowFilterActive(bool active) {
  form_.SetEditColor(*filterEdit_, active ? std::optional<uint32_t>(kActiveFilterColor) : std::nullopt);
  if (TControl* clear = form_.Control(u"ClearFilterButton")) clear->SetEnabled(active);
}

// Only remembered here: the context menu is built afresh each time and reads the flag then, and
// Run checks it as well.
void TKeywordPage::SetPasteEnabled(bool enabled) { pasteEnabled_ = enabled; }

void TKeywordPage::SetCommandHelpText(const String& text) {
  if (TControl* label = form_.Control(u"CommandHelpLabel")) label->SetText(text);
}

// --- Commands ---

void TKeywordPage::Run(TKeywordCommand command) {
  switch (command) {
    case TKeywordCommand::Add: editor_.Add1Click(); break;
    case TKeywordCommand::Delete: editor_.Delete(); break;
    case TKeywordCommand::MoveUp: editor_.MoveUp(); break;
    case TKeywordCommand::MoveDown: editor_.MoveDown(); break;
    case TKeywordCommand::Cut: editor_.Cut(); break;
    case TKeywordCommand::Copy: editor_.Copy(); break;
    case TKeywordCommand::Paste:
      // Ctrl+V reaches this without passing the greyed menu entry, so the flag is tested here too.
      if (pasteEnabled_) editor_.Paste();
      break;
    case TKeywordCommand::Duplicate: editor_.MakeCopy(); break;
    case TKeywordCommand::EnableDisable: editor_.EnableDisable(); break;
    case TKeywordCommand::SortAll: editor_.SortList(0); break;
    case TKeywordCommand::ExportAll:
    case TKeywordCommand::ExportSelected:
    case TKeywordCommand::ImportFile:
    case TKeywordCommand::ImportUrl:
    case TKeywordCommand::ImportStartMenu:
    case TKeywordCommand::ScanInvalid:
      // These commands leave through the importer and skip the scrolling below.
      RunExchange(command);
      return;
  }
  // A command may have moved the row out of sight or emptied the list.
  if (view_->FocusedIndex() >= 0) view_->EnsureVisible(view_->FocusedIndex());
}

void TKeywordPage::RedrawAndSelectFirst() {
  editor_.RedrawWordList();
  if (RowCount() > 0) SelectRow(0);
}

void TKeywordPage::RunExchange(TKeywordCommand command) {
  // Until SetImporter has been called, the exchange entries do nothing.
  if (!importer_) return;
  switch (command) {
    case TKeywordCommand::ExportAll: importer_->StartExport(); break;
    case TKeywordCommand::ExportSelected: {
      // Gathers the keywords behind the selected rows; with nothing selected the importer gets an
      // empty list.
      std::vector<TExeWord*> selected;
      for (int row : SelectedRows())
        if (TExeWord* w = RowWord(row)) selected.push_back(w);
      importer_->StartExportSelected(selected);
      break;
    }
    case TKeywordCommand::ImportFile: importer_->StartImportFromFile(); break;
    case TKeywordCommand::ImportUrl: importer_->StartImportFromUrl(); break;
    case TKeywordCommand::ImportStartMenu:
      importer_->StartStartMenuImport();
      importer_->StartMenuScan();
      break;
    case TKeywordCommand::ScanInvalid: importer_->FindDead(); break;
    default: break;
  }
}

void TKeywordPage::ShowListMenu(POINT pt) {
  if (pt.x == -1 && pt.y == -1) {
    // From the keyboard: under the focused row, else the list's corner.
    RECT r{};
    const int row = view_->FocusedIndex();
    // LVM_GETITEMRECT reads the left field as the part of the row that is wanted, so it must be
    // filled before the call.
    r.left = LVIR_BOUNDS;
    if (row < 0 || !::SendMessageW(view_->Handle(), LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r)))
      r = {};
    // A focused row with bounds from (0, 40) to (500, 58) puts the menu at (10, 58) at 96 dpi.
    // Without such a row the rectangle is empty and the menu opens at (10, 0), in client
    // coordinates until the next call converts them.
    pt = {r.left + S(10), r.bottom};
    ::ClientToScreen(view_->Handle(), &pt);
  }
  std::vector<TMenuItem> items;
  for (const TListEntry& e : kListEntries) {
    if (e.command == TKeywordCommand::SortAll || e.command == TKeywordCommand::ExportAll)
      items.push_back(TMenuItem::Separator());
    TMenuItem item;
    // The command's value serves as the menu id. The enum starts at 1 because 0 is taken below to
    // mean that nothing was chosen.
    item.id = UINT(e.command);
    item.caption = e.caption;
    item.shortcut = e.shortcut;
    item.enabled = e.command != TKeywordCommand::Paste || pasteEnabled_;
    items.push_back(std::move(item));
  }
  const TPopupMenu menu(items);
  if (const UINT chosen = menu.Track(form_.Handle(), pt)) Run(TKeywordCommand(chosen));
}

// Reads the modifier keys at the moment of the press and runs the first entry whose parsed
// shortcut equals the combination, so Ctrl+D finds Duplicate. Entries without a shortcut are
// passed over before parsing.
void TKeywordPage::ListKeyDown(WORD key) {
  TShortcutKey pressed;
  pressed.key = key;
  pressed.ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
  pressed.alt = (::GetKeyState(VK_MENU) & 0x8000) != 0;
  pressed.shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  for (const TListEntry& e : kListEntries) {
    if (*e.shortcut && ParseShortcutText(e.shortcut) == pressed) {
      Run(e.command);
      return;
    }
  }
}

// --- The filter menu ---

void TKeywordPage::ShowFilterMenu(POINT pt) {
  // Made afresh from the catalogue each time it opens.
  const StringList& lines = FilterCatalogue();
  std::vector<TMenuItem> items;
  for (size_t i = 0; i < lines.size(); ++i) {
    TMenuItem item;
    // The id is the line's index plus 100: the third line gets 102, and a choice of 102 leads back
    // to lines[2].
    item.id = kFilterItemId + UINT(i);
    // No accelerator letters: an ampersand stays an ampersand.
    item.caption = ReplaceAll(lines[i], u"&", u"&&");
    items.push_back(std::move(item));
  }
  // Declared before the menu so that it is destroyed after it; the menu draws with what the
  // painter hands it.
  const TPaletteMenuPainter painter(form_.DarkMode());
  const TPopupMenu menu(items, painter.Painter());
  const UINT chosen = menu.Track(form_.Handle(), pt);
  // The text comes from the catalogue and not from the menu item, whose ampersands were doubled. A
  // closed menu's 0 fails the lower bound.
  if (chosen >= kFilterItemId && chosen < kFilterItemId + lines.size()) FilterItemClick(lines[chosen - kFilterItemId]);
}

void TKeywordPage::FilterItemClick(const String& caption) {
  filterEdit_->SetText(caption);
  filterEdit_->SetFocus();
  // Selecting from the end back to 0 marks the whole text, so typing replaces it.
  filterEdit_->SetSel(int(caption.size()), 0);
  // Setting the text by code raises no key event in the edit, so the filter has to be run
  // explicitly.
  editor_.FilterList(u"", true);
}

}  // namespace qx
