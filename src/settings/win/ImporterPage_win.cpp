/*
 * Runs the keyword exchange as one page of the setup dialog and links its controls to page_, which
 * holds the rows and decides what OK and Cancel lead to. The methods that begin an export, import
 * or scan load page_ and call Show, which hides the ordinary tabs; Ok and Cancel get an outcome
 * from page_, and End puts the dialog back. List box rows and page_.Rows() correspond by index, so
 * ticks are collected before page_ changes its rows and the box is refilled afterwards. Build must
 * come first, since the rest uses the control pointers it sets.
 */
#include "settings/win/ImporterPage_win.h"

#include <windows.h>

#include <commdlg.h>

#include "settings/win/StartMenuSystem.h"
#include "store/GlobalLists.h"
#include "store/SettingsFile.h"
#include "store/Setup.h"
#include "support/TextFile.h"
#include "support/tools.h"
#include "ui/Dpi.h"
#include "ui/InputBox.h"
#include "ui/MessageDlgCaptions.h"
#include "ui/WinText.h"
#include "ui/FileDialog.h"

namespace qx {

namespace {

// Doubles as the number of ordinary tabs: Show and End loop over the pages 0 to 2 below it, so
// those must stay in front of this one.
constexpr int kImporterPage = 3;  // the outer page without a tab
constexpr int kKeywordsPage = 0;
// Build hands out ids upwards from here in the order it makes the controls, so inserting one
// shifts the ids after it.
constexpr int kFirstId = 3000;
constexpr int kMargin = 8;
constexpr int kRowHeight = 24;
constexpr int kButtonWidth = 100;

// Sizes in this code are written unscaled and pass through here on use; a raw number would stay
// small on a high DPI screen.
int S(int v) { return ScaleDpi(v); }

// The etched bar under the page's top panel.
class TSeparatorBar final : public TControl {
 protected:
  const wchar_t* ClassName() const override { return L"STATIC"; }
  DWORD KindStyle() const override { return SS_ETCHEDHORZ; }
};

class TSystemImporterDialogs final : public ImporterDialogs {
 public:
  String OpenKeywordFile(HWND owner, const String& folder) override { return FileDialog(owner, folder, false); }
  String SaveKeywordFile(HWND owner, const String& folder) override { return FileDialog(owner, folder, true); }
  std::optional<String> AskUrl(HWND owner) override {
    return InputBox(owner, u"Import keywords from url", u"Enter import url:", u"");
  }
  TImportAnswer AskReplace(HWND owner, const String& question) override {
    const int answer = MessageDlgCaptions(owner, u"Confirm", question, TMsgDlgType::Confirmation,
                                          {u"Yes", u"No", u"Ignore", u"No to all", u"Yes to all"}, 0, 1);
    // The answer is a position in the caption list above, so these cases must change together with
    // the captions. Position 1, "No", is covered by the default.
    switch (answer) {
      case 0: return TImportAnswer::Yes;
      case 2: return TImportAnswer::Ignore;
      case 3: return TImportAnswer::NoToAll;
      case 4: return TImportAnswer::YesToAll;
      default: return TImportAnswer::No;  // closing the box too
    }
  }
  void Tell(HWND owner, const String& text) override {
    ::MessageBoxW(owner, W(text), W(String(kSetupFormCaption)), MB_OK | MB_ICONINFORMATION);
  }
  // A cursor set this way lasts until the window next handles WM_SETCURSOR, so it suits work that
  // runs without returning to the message loop.
  void SetBusy(bool busy) override { ::SetCursor(::LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW)); }

 private:
  // The working folder is left alone (OFN_NOCHANGEDIR), as the program expects it.
  static String FileDialog(HWND owner, const String& folder, bool save) {
    // A folder that no longer exists is dropped, leaving the starting place to the dialog. Saving
    // asks before overwriting, while opening insists on an existing file. No choice comes back as
    // an empty string, which StartImportFromFile takes as a cancel.
    return ShowFileDialog({.owner = owner,
                           .save = save,
                           .filter = u"*.qkw|*.qkw|",
                           .folder = folder.empty() || !DirectoryExists(folder) ? String() : folder,
                           .defaultExt = u"qkw",
                           .flags = OFN_NOCHANGEDIR | OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST)})
        .value_or(String());
  }
};

}  // namespace

ImporterDialogs& SystemImporterDialogs() {
  // Made on the first call and kept until the program ends, so a view may hold on to the
  // reference.
  static TSystemImporterDialogs dialogs;
  return dialogs;
}

StartMenuPort& SystemStartMenu() {
  static TWinStartMenuPort port;
  return port;
}

// The page's questions and the keyword hotkeys, for the page's OK.
class TImporterView::TPort final : public ImporterPort {
 public:
  // Ok makes one on its stack for each run; it holds no state but the view, whose dialogs and host
  // do the work.
  TPort(TImporterView& view) : view_(view) {}
  String AskExportFileName() override {
    return view_.dialogs_.SaveKeywordFile(view_.Owner(), ExeFolder);
  }
  TImportAnswer AskReplace(const String& question) override {
    return view_.dialogs_.AskReplace(view_.Owner(), question);
  }
  void AddHotkey(TExeWord& word) override { view_.host_.KeywordHotkeys().AddHotkey(word); }
  void RemoveHotkey(TExeWord& word) override { view_.host_.KeywordHotkeys().RemoveHotkey(word); }

 private:
  TImporterView& view_;
};

TImporterView::TImporterView(TSetupForm& form, ImporterHost& host, TKeywordList& list, ImporterDialogs& dialogs,
                             StartMenuPort& startMenu)
    : form_(form), host_(host), keywords_(list), dialogs_(dialogs), startMenuPort_(startMenu) {}

TImporterView::~TImporterView() = default;

void TImporterView::Build() {
  TTabSheet& page = form_.Pages().Page(kImporterPage);
  HWND parent = page.Handle();
  int id = kFirstId;
  // Hands the control to the form under its name before creating the window, and returns a plain
  // pointer that the view does not own. The bounds are placeholders until Layout runs; controls
  // made without text get theirs from ApplyLayout or stay blank.
  auto make = [&](const char16_t* name, auto control, const String& text) {
    auto* kept = &form_.Keep(String(name), std::move(control));
    kept->Create(parent, id++, 0, 0, S(kButtonWidth), S(kRowHeight));
    if (!text.empty()) kept->SetText(text);
    return kept;
  };
  title_ = make(u"ImExLabel", std::make_unique<TLabel>(), u"");
  context_ = make(u"ImportContextLabel", std::make_unique<TLabel>(), u"");
  selectAll_ = make(u"ImportSelectAllButton", std::make_unique<TButton>(), u"Select All");
  deselect_ = make(u"ImportDeselectButton", std::make_unique<TButton>(), u"Deselect All");
  invert_ = make(u"ImportSwapButton", std::make_unique<TButton>(), u"Invert Selection");
  hide_ = make(u"ImportHideButton", std::make_unique<TButton>(), u"Hide Existing");
  separator_ = make(u"ImportSeperatorPanel", std::make_unique<TSeparatorBar>(), u"");
  list_ = make(u"ImExCheckListBox", std::make_unique<TCheckListBox>(), u"");
  descriptionLabel_ = make(u"ImportDescriptionLabel", std::make_unique<TLabel>(), u"Description:");
  description_ = make(u"ImportDescriptionEdit", std::make_unique<TEdit>(), u"");
  noTags_ = make(u"DontExportTagsCheckbox", std::make_unique<TCheckBox>(), u"Don't export tags");
  noHotkeys_ = make(u"DontExportHotkeysCheckbox", std::make_unique<TCheckBox>(), u"Don't export hotkeys");
  noIcons_ = make(u"DontExportIconsCheckbox", std::make_unique<TCheckBox>(), u"Don't export icons");
  note_ = make(u"ImportNote1Label", std::make_unique<TLabel>(), u"Note: Only import keywords from trusted sources.");
  legend_ = make(u"ImportLegendLabel", std::make_unique<TLabel>(), u"");
  ok_ = make(u"ImExOKButton", std::make_unique<TButton>(), u"OK");
  cancel_ = make(u"ImExCancelButton", std::make_unique<TButton>(), u"Cancel");

  selectAll_->OnClick = [this] {
    // The ticks must reach the rows while the indexes still match, because page_ may change the
    // rows and Fill then rebuilds the box from them. The three handlers below keep the same order.
    TakeChecks();
    page_.SelectAll();
    Fill();
  };
  deselect_->OnClick = [this] {
    TakeChecks();
    page_.DeselectAll();
    Fill();
  };
  invert_->OnClick = [this] {
    TakeChecks();
    page_.InvertSelection();
    Fill();
  };
  hide_->OnClick = [this] {
    TakeChecks();
    page_.HideExisting();
    Fill();
  };
  // Keeps the row in step with a single click; the test covers an index with no row behind it.
  list_->OnClickCheck = [this](int index) {
    if (index >= 0 && index < static_cast<int>(page_.Rows().size()))
      page_.Rows()[size_t(index)].checked = list_->Checked(index);
  };
  // DrawRow fills its strip with this same colour, so a change here has to be made there too.
  list_->OnRowBackground = [this](int index) {
    return static_cast<COLORREF>(
        ResolveColor(ImporterRowColor(index, form_.Colors().LightBG, form_.DarkMode())));
  };
  list_->OnDrawText = [this](HDC dc, const RECT& rect, int index, bool selected) {
    DrawRow(dc, rect, index, selected);
  };
  ok_->OnClick = [this] { Ok(); };
  cancel_->OnClick = [this] { Cancel(); };

  // The page follows the dialog's size, after the palette has had its say.
  page.MessageHook = [this, previous = page.MessageHook](UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // The hook is installed after the controls exist, since Layout uses them. The message still
    // goes on to the hook that was there before; without one, false leaves it to the normal
    // handling.
    if (msg == WM_SIZE) Layout();
    return previous ? previous(msg, wp, lp, result) : false;
  };

  // "Test" beside the import address on "Misc.".
  if (auto* test = form_.ControlAs<TButton>(u"Button19"))
    test->OnClick = [this] {
      // The typed address goes into Settings before the import runs, and nothing here puts the old
      // one back. The keyword view is refreshed whatever the report says.
      if (auto* edit = form_.ControlAs<TEdit>(u"ImportEdit")) Settings.importurl = edit->Text();
      dialogs_.Tell(Owner(), host_.RunConfiguredImport());
      if (OnKeywordsChanged) OnKeywordsChanged();
    };
}

// --- Start actions ---------------------------------------------------------------------------

void TImporterView::StartExport() {
  page_.StartExport(keywords_);
  Show();
}

void TImporterView::StartExportSelected(const std::vector<TExeWord*>& selected) {
  page_.StartExportSelected(keywords_, selected);
  Show();
}

// False means that no file was picked, and the page is not shown.
bool TImporterView::StartImportFromFile() {
  const String file = dialogs_.OpenKeywordFile(Owner(), ExeFolder);
  if (file.empty()) return false;
  ImportKeywords(file);
  return true;
}

void TImporterView::ImportKeywords(const String& fileName) {
  TExchangeFile file;
  ReadKeywordFile(fileName, file);
  page_.StartImport(file, keywords_);
  Show();
}

// True says only that the box was confirmed: a blank, refused or failed address also gives true,
// though ImportKeywordsWithUrl then leaves the page unopened.
bool TImporterView::StartImportFromUrl() {
  const auto url = dialogs_.AskUrl(Owner());
  if (!url) return false;
  ImportKeywordsWithUrl(*url);
  return true;
}

void TImporterView::ImportKeywordsWithUrl(const String& url) {
  if (Trim(url).empty()) return;
  TExchangeFile file;
  // Only Ok replaces the rows and opens the page. The two failures are reported and leave the
  // dialog where it was; NoUrl ends quietly, like the blank address above.
  switch (ReadKeywordUrl(url, GetAppDataFolder(), host_.ImportNet(), file)) {
    case TUrlImportStatus::Ok:
      page_.StartImport(file, keywords_);
      Show();
      return;
    case TUrlImportStatus::NotAllowed:
      dialogs_.Tell(Owner(), kUrlNotAllowedText);
      return;
    case TUrlImportStatus::DownloadFailed:
      dialogs_.Tell(Owner(), kUrlDownloadFailedText);
      return;
    case TUrlImportStatus::NoUrl:
      return;
  }
}

// First of two steps: opens the page at once with no rows, and StartMenuScan fills it later. The
// page is disabled in between, so OK cannot be clicked on the empty list. Disabling comes after
// Show, which sets the focus to the list.
void TImporterView::StartStartMenuImport() {
  startMenu_ = std::make_unique<TStartMenuImport>(startMenuPort_, GetAppDataFolder());
  page_.StartStartMenuImport({});
  Show();
  ::EnableWindow(form_.Pages().Page(kImporterPage).Handle(), FALSE);
}

void TImporterView::StartMenuScan() {
  // Lets the scan run without the first step. The importer is kept beyond the scan because Ok uses
  // it to complete the chosen rows and End to clean up.
  if (!startMenu_) startMenu_ = std::make_unique<TStartMenuImport>(startMenuPort_, GetAppDataFolder());
  // The page is enabled before Show, since a list inside a disabled window cannot take the focus.
  page_.StartStartMenuImport(startMenu_->ImportfromwindowsstartmenuStart(keywords_));
  ::EnableWindow(form_.Pages().Page(kImporterPage).Handle(), TRUE);
  Show();
}

void TImporterView::FindDead() {
  // Every keyword's target is looked up on disk: that can take a while.
  dialogs_.SetBusy(true);
  const bool found = page_.StartInvalidScan(keywords_, Settings.separator);
  // The arrow returns before either the message or the page appears, so the user does not face
  // them with a wait cursor.
  dialogs_.SetBusy(false);
  if (!found) {
    dialogs_.Tell(Owner(), kNoInvalidKeywordsText);
    return;
  }
  Show();
}

// --- OK and Cancel ---------------------------------------------------------------------------

void TImporterView::TakeChecks() {
  auto& rows = page_.Rows();
  // Bounded by both counts, so a box that was cleared or not yet refilled leaves the remaining
  // rows' ticks alone.
  for (int i = 0; i < list_->Count() && i < static_cast<int>(rows.size()); ++i) rows[size_t(i)].checked = list_->Checked(i);
}

void TImporterView::Ok() {
  // What the controls hold must be in page_ before its Ok runs, because page_ does not read the
  // controls itself.
  TakeChecks();
  page_.SetDescription(description_->Text());
  page_.SetDontExport(noTags_->Checked(), noHotkeys_->Checked(), noIcons_->Checked());
  TPort port(*this);
  TImporterOutcome outcome;
  // Start menu rows need the wrapping port: it passes questions and hotkeys on to port, but sends
  // the completing of candidates and the copying of packaged-app shortcuts to startMenu_. That
  // object must therefore live until Ok has returned; End releases it.
  if (page_.Mode() == TImporterMode::StartMenu && startMenu_) {
    TStartMenuImporterPort startMenuPort(port, *startMenu_);
    outcome = page_.Ok(keywords_, startMenuPort);
  } else {
    outcome = page_.Ok(keywords_, port);
  }
  End(outcome);
}

// Takes the same way out as Ok, so the Start menu cleanup and the return of the tabs are not
// written twice.
void TImporterView::Cancel() { End(page_.Cancel(external_)); }

void TImporterView::End(TImporterOutcome outcome) {
  // This outcome and a failed export leave before anything is taken down: the page stays open with
  // its rows and ticks, and the user can try again.
  if (outcome == TImporterOutcome::Nothing) return;
  if (outcome == TImporterOutcome::ExportFailed) {
    dialogs_.Tell(Owner(), u"The keyword file could not be written.");
    return;
  }
  if (startMenu_) {
    // Must follow page_'s Ok, which may still copy shortcuts out of the packaged-app folder that
    // this can remove. Resetting afterwards also marks that no Start menu import is running.
    startMenu_->Cleanup(Settings.indexuwp);
    startMenu_.reset();
  }
  list_->Clear();
  for (int i = 0; i < kImporterPage; ++i) form_.Pages().SetTabVisible(i, true);
  if (outcome == TImporterOutcome::RedrawKeywords) if (OnKeywordsChanged) OnKeywordsChanged();
  // Returns straight after Close, so the pages of a closing form are not switched any more.
  if (outcome == TImporterOutcome::CloseDialog) {
    form_.Close();
    return;
  }
  form_.Pages().SetActivePageIndex(kKeywordsPage);
}

// --- The page --------------------------------------------------------------------------------

void TImporterView::Show() {
  // Texts, visibility and rows are set while the page is still in the background. Hiding the
  // ordinary tabs leaves OK and Cancel as the page's own ways back to them.
  ApplyLayout();
  Fill();
  for (int i = 0; i < kImporterPage; ++i) form_.Pages().SetTabVisible(i, false);
  form_.Pages().SetActivePageIndex(kImporterPage);
  // Needed even if the window keeps its size and no WM_SIZE comes: the panel height and the Hide
  // button depend on what was started.
  Layout();
  ::SetFocus(list_->Handle());
}

// Adds the rows in the order of page_.Rows(), on which the index lookups in the click, colour and
// drawing handlers rely. An empty result gets no selected item.
void TImporterView::Fill() {
  list_->Clear();
  for (const TImporterRow& row : page_.Rows()) list_->AddChecked(row.text, row.checked);
  if (list_->Count() > 0) list_->SetItemIndex(0);
}

void TImporterView::ApplyLayout() {
  const TImporterLayout& l = page_.Layout();
  title_->SetText(l.caption);
  context_->SetText(l.context);
  ok_->SetText(l.okCaption);
  hide_->SetVisible(l.hideButtonVisible);
  separator_->SetVisible(l.separatorVisible);
  note_->SetVisible(l.noteVisible);
  legend_->SetVisible(l.legendVisible);
  legend_->SetText(l.legend);
  descriptionLabel_->SetVisible(l.descriptionVisible);
  description_->SetVisible(l.descriptionVisible);
  description_->SetText(l.description);
  // The boxes start unchecked on every opening, so choices from an earlier export do not carry
  // over.
  for (TCheckBox* box : {noTags_, noHotkeys_, noIcons_}) {
    box->SetVisible(l.optionsVisible);
    box->SetChecked(false);
  }
  noTags_->SetEnabled(l.tagsOptionEnabled);
  noHotkeys_->SetEnabled(l.hotkeysOptionEnabled);
  noIcons_->SetEnabled(l.iconsOptionEnabled);
}

void TImporterView::Layout() {
  RECT r{};
  ::GetClientRect(form_.Pages().Page(kImporterPage).Handle(), &r);
  const int w = r.right, h = r.bottom, m = S(kMargin), row = S(kRowHeight), bw = S(kButtonWidth);
  int x = w - m;
  // Places the buttons from the right edge leftwards, and a hidden one leaves no gap. At 96 DPI
  // and a width of 600 they start at 492, 388, 284 and 180; x ends at 176, which leaves the title
  // 160 pixels. Without "Hide Existing" the others move 104 to the right.
  for (TButton* b : {hide_, invert_, deselect_, selectAll_}) {
    if (b == hide_ && !page_.Layout().hideButtonVisible) continue;
    x -= bw;
    b->SetBounds(x, m, bw, row);
    x -= S(4);
  }
  // The labels end before the buttons, which they would otherwise cover.
  title_->SetBounds(m, m, std::max(0, x - 2 * m), row);
  context_->SetBounds(m, m + row, w - 2 * m, row);
  const int panel = S(page_.Layout().panelHeight);
  separator_->SetBounds(m, m + 2 * row + S(2), w - 2 * m, S(2));
  const int top = m + 2 * row + S(6);
  // The list takes what the top rows and the panel leave, but at least one row's height. At 96 DPI
  // with a height of 400 and a panel of 80 it runs from 62 to 312, and the panel's controls start
  // at 316.
  list_->SetBounds(m, top, w - 2 * m, std::max(row, h - top - panel - m));
  const int py = h - panel - m + S(4);
  cancel_->SetBounds(w - m - bw, h - m - row, bw, row);
  ok_->SetBounds(w - m - 2 * bw - S(4), h - m - row, bw, row);
  descriptionLabel_->SetBounds(m, py + S(3), S(80), row);
  description_->SetBounds(m + S(84), py, w - 2 * m - S(84), row);
  int ox = m;
  for (TCheckBox* box : {noTags_, noHotkeys_, noIcons_}) {
    box->SetBounds(ox, py + row + S(8), S(150), row);
    ox += S(156);
  }
  // Starts at the same height as the description field, so the page's layout has to show one or
  // the other. The width stops short of the buttons: at 600 pixels the note ends at 384 and OK
  // begins at 388.
  note_->SetBounds(m, py, w - 3 * m - 2 * bw, S(18));
  legend_->SetBounds(m, py + S(18), w - 3 * m - 2 * bw, S(18));
}

// The row's names from 5 pixels, then its second column from the column's
// offset over a cleared strip; import rows also say what the keyword runs and
// changes, so that a replace is answered knowing it.
void TImporterView::DrawRow(HDC dc, const RECT& rect, int index, bool selected) {
  // A paint may come while the box and the rows differ in number; such an index is left undrawn.
  if (index < 0 || index >= static_cast<int>(page_.Rows().size())) return;
  const TImporterRow& row = page_.Rows()[size_t(index)];
  RECT t = rect;
  ::DrawTextW(dc, W(row.text), static_cast<int>(row.text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  String second = row.second;
  // With both parts present the row reads "second    runs: detail"; with the detail alone it
  // starts at "runs: ".
  if (!row.detail.empty()) second += (second.empty() ? u"runs: " : u"    runs: ") + row.detail;
  // Without a second column no strip is cleared, so a long name keeps the whole width.
  if (second.empty()) return;
  RECT c = rect;
  c.left = S(page_.ColumnOffset());  // from the row's left edge
  // Clears the 10 pixels before the column, so a long name drawn across the row does not run
  // straight into the second text.
  RECT strip{c.left - S(10), rect.top, c.left, rect.bottom};
  if (selected) {
    ::FillRect(dc, &strip, ::GetSysColorBrush(COLOR_HIGHLIGHT));
  } else {
    // A brush made here must be deleted again, or each painted row would leak one; the system
    // brush used for a selected row belongs to Windows and is not deleted.
    HBRUSH brush = ::CreateSolidBrush(
        static_cast<COLORREF>(ResolveColor(ImporterRowColor(index, form_.Colors().LightBG, form_.DarkMode()))));
    ::FillRect(dc, &strip, brush);
    ::DeleteObject(brush);
  }
  ::DrawTextW(dc, W(second), static_cast<int>(second.size()), &c,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

}  // namespace qx
