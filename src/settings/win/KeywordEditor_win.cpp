/*
 * Builds, lays out and runs the panel that edits one keyword of a list.
 * CreateKeywordEditorControls must run before the panel is constructed, and Attach must follow
 * before it reacts to anything. Selecting a row leads through SelectItem to LoadKeyword, which
 * sets edited_ and fills the fields; edits travel back through AutoApply or the Apply button to
 * GetCurItem, which stores ReadFields into edited_. That pointer is borrowed from the list, so
 * methods ask EditedInList before they use it. Dropped files come in through GetDrag, which calls
 * back into this class to fill fields or add keywords.
 */
#include "settings/win/KeywordEditor_win.h"

#include <commdlg.h>

#include <algorithm>

#include "engine/Substitute.h"
#include "settings/win/ImporterPage_win.h"
#include "store/GlobalLists.h"
#include "store/Lookup.h"
#include "support/SystemPorts.h"
#include "support/tools.h"
#include "support/win/tools_win.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Dpi.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/ListView.h"
#include "ui/PopupMenu.h"
#include "ui/RichEdit.h"
#include "ui/WinText.h"
#include "ui/FileDialog.h"

namespace qx {

namespace {

constexpr int kFirstId = 1300;
constexpr int kPad = 8;
constexpr int kTop = 18;  // below the frame's caption line
constexpr int kRow = 23;
constexpr int kGap = 5;
constexpr int kCaptionWidth = 74;
// LayoutKeywordEditor uses rows r(0) to r(8), and KeywordEditorHeight multiplies by this count, so
// a new row needs a higher value here.
constexpr int kRows = 9;
constexpr UINT_PTR kHidePanelTimer = 0x4B50;
constexpr COLORREF kRed = RGB(255, 0, 0);

int S(int v) { return ScaleDpi(v); }

// The high bit of GetKeyState marks a key that is down, which makes the SHORT negative. The state
// belongs to the message being handled, not to the moment of the call.
bool KeyDown(int vk) { return ::GetKeyState(vk) < 0; }

// A small label whose text sits in the middle of its height.
class TLinkLabel final : public TLabel {
 protected:
  DWORD KindStyle() const override { return SS_LEFT | SS_NOTIFY | SS_CENTERIMAGE; }
};

// A static box that reports left and right clicks (the icon preview and its frame).
class TClickBox final : public TControl {
 public:
  explicit TClickBox(DWORD style) : style_(style) {}
  // Destroy runs here while this class is still in place; once the base destructor runs, virtual
  // calls no longer reach the overrides below.
  ~TClickBox() override { Destroy(); }
  std::function<void()> OnLeftClick;
  std::function<void()> OnRightClick;

 protected:
  const wchar_t* ClassName() const override { return L"STATIC"; }
  // Without SS_NOTIFY a static control lets mouse messages pass through to its parent, and neither
  // click would arrive.
  DWORD KindStyle() const override { return style_ | SS_NOTIFY; }
  bool OnControlMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) override {
    if (msg == WM_LBUTTONUP && OnLeftClick) {
      OnLeftClick();
    } else if (msg == WM_RBUTTONUP && OnRightClick) {
      OnRightClick();
    } else {
      // A click without a handler is left to the default handling, so clearing the handlers in
      // UnwireControls makes the box inert again.
      return false;
    }
    result = 0;
    return true;
  }

 private:
  DWORD style_;
};

// The hotkey field takes every key, Alt combinations too, and types nothing.
class THotkeyEdit final : public TEdit {
 public:
  ~THotkeyEdit() override { Destroy(); }
  std::function<void(WPARAM key)> OnHotkey;

 protected:
  bool OnControlMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) override {
    switch (msg) {
      case WM_KEYDOWN:
      // Alt combinations arrive as WM_SYSKEYDOWN. Taking them here keeps them from acting as menu
      // or window commands, so that Alt+F4, for example, does not close the window.
      case WM_SYSKEYDOWN:
        if (OnHotkey) OnHotkey(wp);
        break;
      case WM_CHAR:
      case WM_SYSCHAR:
        // Swallowed without a call: the key was already reported by its key-down message, and
        // passing the character on would type it into the field.
        break;
      default:
        return false;
    }
    result = 0;
    return true;
  }
};

// Every control of the panel by name, in tab order; AutoApplyBox and Label25
// are made with the dialog's setting controls.
constexpr const char16_t* kPanelControls[] = {
    u"KeyWordGroupBox",   u"KeywordsCaption",    u"KeywordsEdit",       u"KeywordStatusLabel",
    u"CommentCaption",    u"CommentEdit",        u"ClosePanelButton",   u"CommandCaption",
    u"CommandEdit",       u"SpeedButton1",       u"ParametersCaption",  u"ParametersEdit",
    u"PathCaption",       u"PathEdit",           u"HotkeyCaption",      u"KHotkeyEdit",
    u"ClearHotkeyLabel",  u"OpenAsCombo",        u"TagsCaption",        u"GroupsBox",
    u"Label41",           u"RunAsCheckBox",      u"AddToHistoryBox",    u"OnlyOneInstanceBox",
    u"Panel1",            u"keyicon",            u"Label43",            u"KeywordDisabledLabel",
    u"PermissionLabel",   u"DragPanel",          u"AutoApplyBox",       u"Label25",
    u"CommandHelpLabel",  u"ApplyButton",        u"TestButton",
};

// Shown only while their state asks for it.
bool ShownByState(StringView name) {
  // SetPanelVisible leaves these three out of its loop and decides on each by its own condition. A
  // new label that depends on state belongs here too, or it would show whenever the panel does.
  return name == u"keyicon" || name == u"PermissionLabel" || name == u"KeywordDisabledLabel";
}

}  // namespace

// --- Creation and layout -------------------------------------------------------------

void CreateKeywordEditorControls(TSetupForm& form, HWND page) {
  int id = kFirstId;
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(form.Handle(), WM_GETFONT, 0, 0));
  // The window class of a rich edit is registered by its library, so creating one before this call
  // would fail.
  TRichEdit::LoadLibraryOnce();
  // Each control starts as a hidden, disabled 10 by 10 box; LayoutKeywordEditor gives it its real
  // place and LoadKeyword enables and shows it. Ids count up in call order, so the group box gets
  // 1300 and the first caption 1301. Keep takes the control over under its name, which is how the
  // rest of the code finds it.
  auto make = [&](const String& name, auto control, const String& text, DWORD style = 0) -> auto& {
    control->Create(page, id++, 0, 0, 10, 10, style);
    if (font) control->SetFont(font);
    if (!text.empty()) control->SetText(text);
    control->SetVisible(false);
    control->SetEnabled(false);
    return form.Keep(name, std::move(control));
  };
  make(u"KeyWordGroupBox", std::make_unique<TFilledGroupBox>(), u"");
  make(u"KeywordsCaption", std::make_unique<TLinkLabel>(), u"Keywords");
  make(u"KeywordsEdit", std::make_unique<TEdit>(), u"");
  make(u"KeywordStatusLabel", std::make_unique<TLinkLabel>(), u"");
  make(u"CommentCaption", std::make_unique<TLinkLabel>(), u"Comment");
  make(u"CommentEdit", std::make_unique<TEdit>(), u"");
  make(u"ClosePanelButton", std::make_unique<TButton>(), u"X");
  make(u"CommandCaption", std::make_unique<TLinkLabel>(), u"Command");
  // The loop makes the three rich edits, with the Find button and two captions in between, so that
  // each caption is created just before its edit. The button's turn also makes the Parameters
  // caption and then skips the rich edit part.
  for (const char16_t* name : {u"CommandEdit", u"SpeedButton1", u"ParametersEdit", u"PathEdit"}) {
    if (StringView(name) == u"SpeedButton1") {
      make(name, std::make_unique<TButton>(), u"Find..");
      make(u"ParametersCaption", std::make_unique<TLinkLabel>(), u"Parameters");
      continue;
    }
    if (StringView(name) == u"PathEdit") make(u"PathCaption", std::make_unique<TLinkLabel>(), u"Start in");
    auto& rich = make(name, std::make_unique<TRichEdit>(true), u"");
    // The edits' font, not the rich edit's own.
    if (font) ::SendMessageW(rich.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  make(u"HotkeyCaption", std::make_unique<TLinkLabel>(), u"Hotkey");
  make(u"KHotkeyEdit", std::make_unique<THotkeyEdit>(), u"None");
  make(u"ClearHotkeyLabel", std::make_unique<TLinkLabel>(), u"clear");
  make(u"TagsCaption", std::make_unique<TLinkLabel>(), u"Tags");
  make(u"GroupsBox", std::make_unique<TComboBox>(TComboBox::TStyle::DropDown), u"");
  make(u"Label41", std::make_unique<TLinkLabel>(), u"clear");
  make(u"RunAsCheckBox", std::make_unique<TCheckBox>(), u"Elevate (run as admin).");
  auto& history = make(u"AddToHistoryBox", std::make_unique<TCheckBox>(), u"Allow add to history.");
  history.SetChecked(true);
  make(u"OnlyOneInstanceBox", std::make_unique<TCheckBox>(), u"Only one instance.");
  auto& openAs = make(u"OpenAsCombo", std::make_unique<TComboBox>(TComboBox::TStyle::DropDownList), u"");
  openAs.SetItems(OpenAsItems());
  openAs.SetItemIndex(0);
  make(u"Panel1", std::make_unique<TClickBox>(SS_ETCHEDFRAME), u"");
  make(u"keyicon", std::make_unique<TClickBox>(SS_ICON | SS_CENTERIMAGE), u"");
  make(u"Label43", std::make_unique<TLinkLabel>(), u"icon options");
  make(u"KeywordDisabledLabel", std::make_unique<TLinkLabel>(), u"Disabled, click to enable");
  make(u"PermissionLabel", std::make_unique<TLinkLabel>(), u"Remove connect permissions");
  auto& drag = make(u"DragPanel", std::make_unique<TClickBox>(SS_CENTER | SS_SUNKEN), u"");
  drag.SetText(u"You can drag and drop a program, short-cut, file, folder, favorite here...");
  make(u"CommandHelpLabel", std::make_unique<TLabel>(), u"");
  make(u"ApplyButton", std::make_unique<TButton>(), u"Apply");
  make(u"TestButton", std::make_unique<TButton>(), u"Test");
  // The frame stays behind the controls placed over it.
  ::SetWindowPos(form.Control(u"KeyWordGroupBox")->Handle(), HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Must agree with the rows of LayoutKeywordEditor. Where S leaves values unchanged this gives 18 +
// 9 * (23 + 5) + 4 = 274. Row and gap are scaled separately, as they are there, so that rounding
// cannot make the two differ.
int KeywordEditorHeight() { return S(kTop) + kRows * (S(kRow) + S(kGap)) + S(kPad) / 2; }

void LayoutKeywordEditor(TSetupForm& form, int x, int y, int w, int h) {
  auto place = [&](StringView name, int cx, int cy, int cw, int ch) {
    // On a narrow page the subtractions below can go under zero; such a control gets width 0
    // instead of a negative size.
    if (TControl* c = form.Control(name)) c->SetBounds(cx, cy, std::max(0, cw), std::max(0, ch));
  };
  place(u"KeyWordGroupBox", x, y, w, h);
  const int row = S(kRow), gap = S(kGap), cap = S(kCaptionWidth), step = row + gap;
  const int left = x + S(kPad), right = x + w - S(kPad);
  const int inner = right - left;
  // Two equal columns with one gap between. Unscaled, with x = 0 and w = 816, left is 8, right 808
  // and inner 800, so col is 795 / 2 = 397 and the second column starts at 410. The pixel lost in
  // the division goes to the right column, whose widths are measured from right.
  const int col = (inner - gap) / 2;
  const int rx = left + col + gap;
  // Top of row i: unscaled, r(0) is y + 18 and r(1) is y + 46.
  auto r = [&](int i) { return y + S(kTop) + i * step; };
  // Labels without a full row of their own height sit a little lower, to line up with the text of
  // neighbouring controls.
  const int labelDown = S(3), labelH = row - S(4);

  // Names, status, comment and the close button.
  const int statusW = S(130), closeW = S(24);
  place(u"KeywordsCaption", left, r(0), cap, row);
  place(u"KeywordsEdit", left + cap, r(0), col - cap - statusW - gap, row);
  place(u"KeywordStatusLabel", left + col - statusW, r(0), statusW, row);
  place(u"CommentCaption", rx, r(0), cap, row);
  place(u"CommentEdit", rx + cap, r(0), right - closeW - gap - rx - cap, row);
  place(u"ClosePanelButton", right - closeW, r(0), closeW, row);
  // The command and its file chooser.
  const int findW = S(60);
  place(u"CommandCaption", left, r(1), cap, row);
  place(u"CommandEdit", left + cap, r(1), inner - cap - findW - gap, row);
  place(u"SpeedButton1", right - findW, r(1), findW, row);
  place(u"ParametersCaption", left, r(2), cap, row);
  place(u"ParametersEdit", left + cap, r(2), col - cap, row);
  place(u"PathCaption", rx, r(2), cap, row);
  place(u"PathEdit", rx + cap, r(2), right - rx - cap, row);
  // Hotkey and tags.
  const int clearW = S(36);
  place(u"HotkeyCaption", left, r(3), cap, row);
  place(u"KHotkeyEdit", left + cap, r(3), col - cap - clearW - gap, row);
  place(u"ClearHotkeyLabel", left + col - clearW, r(3), clearW, row);
  place(u"TagsCaption", rx, r(3), cap, row);
  // The height given to a combo box includes its drop-down list, so it is far more than one row
  // here and for OpenAsCombo.
  place(u"GroupsBox", rx + cap, r(3), right - rx - cap - clearW - gap, S(200));
  place(u"Label41", right - clearW, r(3), clearW, row);
  // Flags and the window state.
  const int openW = S(140);
  place(u"RunAsCheckBox", left, r(4), S(175), row);
  place(u"AddToHistoryBox", left + S(180), r(4), S(160), row);
  // Takes what is left between the second flag and the combo box, but not less than S(40).
  place(u"OnlyOneInstanceBox", left + S(345), r(4), std::max(S(40), right - openW - gap - left - S(345)), row);
  place(u"OpenAsCombo", right - openW, r(4), openW, S(200));
  // Icon, labels and the drop area.
  const int iconBox = 2 * row + gap;
  place(u"Panel1", left, r(5), iconBox, iconBox);
  place(u"keyicon", left + S(2), r(5) + S(2), iconBox - S(4), iconBox - S(4));
  const int textX = left + iconBox + gap;
  place(u"Label43", textX, r(5) + labelDown, S(90), labelH);
  place(u"KeywordDisabledLabel", textX + S(95), r(5) + labelDown, S(160), labelH);
  place(u"PermissionLabel", textX, r(6) + labelDown, S(255), labelH);
  const int dragX = textX + S(260);
  place(u"DragPanel", dragX, r(5), right - dragX, iconBox);
  // Auto apply, help link and the buttons.
  const int buttonW = S(75);
  // The hint on separating commands has a line of its own.
  place(u"CommandHelpLabel", left, r(7) + labelDown, inner, labelH);
  place(u"AutoApplyBox", left, r(8), S(95), row);
  place(u"Label25", left + S(100), r(8) + labelDown, S(260), labelH);
  place(u"ApplyButton", right - 2 * buttonW - gap, r(8), buttonW, row);
  place(u"TestButton", right - buttonW, r(8), buttonW, row);
}

// --- The panel -------------------------------------------------------------------------

TKeywordEditorPanel::TKeywordEditorPanel(TSetupForm& form, TKeywordList& list, KeywordEditorHost& host,
                                         const TSettings& settings)
    : form_(form), list_(list), host_(host), settings_(settings) {
  // The form gets the handles of the controls that exist at this moment, so they must have been
  // created before the panel; a control made later would be missing from its list.
  std::vector<HWND> handles;
  for (const char16_t* name : kPanelControls)
    if (TControl* c = form_.Control(name); c && c->HandleAllocated()) handles.push_back(c->Handle());
  form_.SetKeywordPanelControls(std::move(handles));
}

TKeywordEditorPanel::~TKeywordEditorPanel() {
  // The controls belong to the form and can outlive the panel, while their handlers capture this.
  // They are cut off before the members go.
  UnwireControls();
  form_.SetKeywordPanelControls({});
}

void TKeywordEditorPanel::Attach(TKeywordListEditor& listEditor, std::function<void()> relayout) {
  listEditor_ = &listEditor;
  relayout_ = std::move(relayout);
  // Looked up before WireControls, which hangs the selection handler on it. A missing list view
  // stays null, and the methods below check for that.
  view_ = form_.ControlAs<TListView>(u"KeyWordListView");
  WireControls();
  listDrop_.SetAllowFolders(true);
  panelDrop_.SetAllowFolders(true);
  // Of several dropped files the first one is used; an empty drop does nothing.
  listDrop_.OnDropped = [this](TExplorerDrop&, const std::vector<String>& files, int count, int, int) {
    if (count > 0) DropOnList(files.front());
  };
  panelDrop_.OnDropped = [this](TExplorerDrop&, const std::vector<String>& files, int count, int, int) {
    if (count > 0) DropOnPanel(files.front());
  };
  if (view_) listDrop_.SetDestinationControl(view_->Handle());
  if (TControl* drag = form_.Control(u"DragPanel")) panelDrop_.SetDestinationControl(drag->Handle());
}

void TKeywordEditorPanel::WireControls() {
  if (view_) view_->OnSelectItem = [this](int row, bool selected) { SelectItem(row, selected); };
  // Shared by all the text fields. The check comes first so that the status label already shows
  // the state of the names when they are stored.
  auto checkThenApply = [this](WPARAM) {
    KeywordCheck();
    AutoApply();
  };
  if (auto* e = form_.ControlAs<TEdit>(u"KeywordsEdit")) e->OnKeyUp = checkThenApply;
  if (auto* e = form_.ControlAs<TEdit>(u"CommentEdit")) e->OnKeyUp = checkThenApply;
  for (const char16_t* name : {u"CommandEdit", u"ParametersEdit", u"PathEdit"})
    if (auto* e = form_.ControlAs<TRichEdit>(name)) e->OnKeyUp = checkThenApply;
  if (auto* c = form_.ControlAs<TComboBox>(u"GroupsBox")) c->OnChange = [this] { AutoApply(); };
  if (auto* c = form_.ControlAs<TComboBox>(u"OpenAsCombo")) c->OnChange = [this] { AutoApply(); };
  for (const char16_t* name : {u"RunAsCheckBox", u"AddToHistoryBox", u"OnlyOneInstanceBox"})
    if (auto* b = form_.ControlAs<TCheckBox>(name)) b->OnClick = [this] { AutoApply(); };
  if (auto* e = form_.ControlAs<THotkeyEdit>(u"KHotkeyEdit")) e->OnHotkey = [this](WPARAM key) { HotkeyKeyDown(key); };
  if (auto* l = form_.ControlAs<TLabel>(u"ClearHotkeyLabel")) l->OnClick = [this] { ClearHotkey(); };
  if (auto* l = form_.ControlAs<TLabel>(u"Label41")) {
    l->OnClick = [this] {
      if (TControl* tags = form_.Control(u"GroupsBox")) tags->SetText(u"");
      AutoApply();
    };
  }
  if (auto* l = form_.ControlAs<TLabel>(u"PermissionLabel")) {
    l->OnClick = [this, l] {
      // ReadFields passes this flag on when the fields are stored, so it has to be cleared before
      // AutoApply. With auto apply off, the removal waits for the Apply button.
      permissionShown_ = false;
      l->SetVisible(false);
      AutoApply();
    };
  }
  if (auto* l = form_.ControlAs<TLabel>(u"KeywordDisabledLabel")) {
    l->OnClick = [this, l] {
      // Enabling works at once on the keyword itself, without the Apply button. Its hotkey is
      // handed to the host again if it has one, where a key of -1 means none, and the list is
      // repainted to show the new state.
      if (!EditedInList()) return;
      edited_->disabled = false;
      list_.Changed();
      if (edited_->key != -1) host_.AddOrUpdateKeywordHotkey(edited_->key, edited_->keymod, *edited_);
      l->SetVisible(false);
      if (view_) ::InvalidateRect(view_->Handle(), nullptr, TRUE);
    };
  }
  if (auto* l = form_.ControlAs<TLabel>(u"Label43")) l->OnClick = [this] { ShowIconMenu(); };
  for (const char16_t* name : {u"keyicon", u"Panel1"}) {
    if (auto* box = form_.ControlAs<TClickBox>(name)) {
      // The preview and the frame around it act alike: left click picks an icon, right click asks
      // for its path.
      box->OnLeftClick = [this] { ChangeIcon(); };
      box->OnRightClick = [this] { EditIconPath(); };
    }
  }
  if (auto* b = form_.ControlAs<TButton>(u"ApplyButton")) b->OnClick = [this] { ApplyButtonClick(); };
  if (auto* b = form_.ControlAs<TButton>(u"TestButton")) b->OnClick = [this] { TestButtonClick(); };
  if (auto* b = form_.ControlAs<TButton>(u"ClosePanelButton")) b->OnClick = [this] { ClosePanelButtonClick(); };
  if (auto* b = form_.ControlAs<TButton>(u"SpeedButton1")) b->OnClick = [this] { FindFile(); };
}

void TKeywordEditorPanel::UnwireControls() {
  // The pending hide callback captures this as well, so it is stopped along with the handlers. A
  // handler added to WireControls needs its counterpart below.
  form_.StopTimer(kHidePanelTimer);
  listDrop_.SetDestinationControl(nullptr);
  panelDrop_.SetDestinationControl(nullptr);
  if (view_) view_->OnSelectItem = nullptr;
  for (const char16_t* name : {u"KeywordsEdit", u"CommentEdit"})
    if (auto* e = form_.ControlAs<TEdit>(name)) e->OnKeyUp = nullptr;
  for (const char16_t* name : {u"CommandEdit", u"ParametersEdit", u"PathEdit"})
    if (auto* e = form_.ControlAs<TRichEdit>(name)) e->OnKeyUp = nullptr;
  for (const char16_t* name : {u"GroupsBox", u"OpenAsCombo"})
    if (auto* c = form_.ControlAs<TComboBox>(name)) c->OnChange = nullptr;
  for (const char16_t* name : {u"RunAsCheckBox", u"AddToHistoryBox", u"OnlyOneInstanceBox"})
    if (auto* b = form_.ControlAs<TCheckBox>(name)) b->OnClick = nullptr;
  if (auto* e = form_.ControlAs<THotkeyEdit>(u"KHotkeyEdit")) e->OnHotkey = nullptr;
  for (const char16_t* name : {u"ClearHotkeyLabel", u"Label41", u"PermissionLabel", u"KeywordDisabledLabel", u"Label43"})
    if (auto* l = form_.ControlAs<TLabel>(name)) l->OnClick = nullptr;
  for (const char16_t* name : {u"keyicon", u"Panel1"}) {
    if (auto* box = form_.ControlAs<TClickBox>(name)) {
      box->OnLeftClick = nullptr;
      box->OnRightClick = nullptr;
    }
  }
  for (const char16_t* name : {u"ApplyButton", u"TestButton", u"ClosePanelButton", u"SpeedButton1"})
    if (auto* b = form_.ControlAs<TButton>(name)) b->OnClick = nullptr;
}

// --- Showing the panel ---

bool TKeywordEditorPanel::PanelVisible() const {
  // The frame stands for the whole panel: SetPanelVisible shows and hides it with the other
  // controls, and no state of its own holds it back.
  const TControl* box = form_.Control(u"KeyWordGroupBox");
  return box && box->Visible();
}

void TKeywordEditorPanel::SetPanelVisible(bool visible) {
  for (const char16_t* name : kPanelControls)
    if (TControl* c = form_.Control(name); c && !ShownByState(name)) c->SetVisible(visible);
  // The state-bound ones show with the panel when their state holds.
  if (TControl* icon = form_.Control(u"keyicon")) icon->SetVisible(visible && icon_.get() != nullptr);
  if (TControl* perm = form_.Control(u"PermissionLabel")) perm->SetVisible(visible && permissionShown_);
  // Has to follow the loop, because it asks PanelVisible and would otherwise see the old state of
  // the frame.
  ShowDisabledState();
  // The page may give the panel's room to other controls when it is hidden, so the layout runs
  // after every change.
  if (relayout_) relayout_();
}

// Unlike visibility this covers the state-bound labels too, so they cannot be clicked while no
// keyword is being edited.
void TKeywordEditorPanel::SetPanelEnabled(bool enabled) {
  for (const char16_t* name : kPanelControls)
    if (TControl* c = form_.Control(name)) c->SetEnabled(enabled);
}

void TKeywordEditorPanel::HideEditorPanelIfIdle(unsigned generation) {
  // A number that is no longer current belongs to an earlier deselection, and a later one has its
  // own timer.
  if (generation != panelHideGeneration_) return;
  // Moving from row 2 to row 5 first deselects row 2, which starts the timer. By the time it fires
  // row 5 is selected, the count is 1 and the panel stays without flickering.
  if (view_ && view_->SelCount() > 0) return;
  SetPanelVisible(false);
}

// --- Selection and loading ---

void TKeywordEditorPanel::SelectItem(int row, bool selected) {
  // Deselecting disables the fields at once but leaves edited_ as it is. Hiding is put off, and
  // happens only with the setting for it on.
  if (!selected) {
    SetPanelEnabled(false);
    if (settings_.hidekeywordpanel) {
      const unsigned generation = ++panelHideGeneration_;
      // After the messages already queued: a click on another row selects it first.
      form_.StartTimer(kHidePanelTimer, 1, [this, generation] {
        // Stopping on the first tick makes this a one-shot timer.
        form_.StopTimer(kHidePanelTimer);
        HideEditorPanelIfIdle(generation);
      });
    }
    return;
  }
  if (!view_ || row < 0) return;
  // Each row carries its keyword's address as item data, so the row order need not match the list.
  // A row without data is ignored.
  if (auto* word = reinterpret_cast<TExeWord*>(view_->Data(row))) LoadKeyword(word);
}

void TKeywordEditorPanel::RebuildTags() {
  RebuildTagList(list_, TagList);
  if (auto* tags = form_.ControlAs<TComboBox>(u"GroupsBox")) {
    // Replacing the items can change what the box displays, so the text is saved and put back; a
    // tag typed but not yet stored would otherwise be lost.
    const String text = tags->Text();
    tags->SetItems(TagList);
    tags->SetText(text);
  }
}

// Makes word the edited keyword and brings every control in line with it. The pointer is kept, not
// copied, so the word must stay owned by the list. Loading writes the fields over, including
// changes that were not applied.
void TKeywordEditorPanel::LoadKeyword(TExeWord* word) {
  if (!word) return;
  RebuildTags();
  if (view_) {
    const int row = view_->IndexOfData(reinterpret_cast<LPARAM>(word));
    if (row >= 0) view_->SetFocusedIndex(row);
  }
  SetPanelEnabled(true);
  // Set before the steps below: ShowDisabledState and UpdateKeywordIcon both work on edited_ and
  // would otherwise show the previous keyword.
  edited_ = word;
  const TKeywordFields fields = LoadKeywordFields(*word);
  WriteFields(fields);
  // The field displays a text, but these two values are what ReadFields returns as the hotkey.
  // They must change together with the text.
  curHotkey = word->key;
  curHotkeyModifier = word->keymod;
  // A modifier of -1 means none and becomes 0; converted to unsigned as it is, it would have every
  // modifier bit set.
  if (TControl* hotkey = form_.Control(u"KHotkeyEdit"))
    hotkey->SetText(HotKeyToText(unsigned(std::max(0, word->keymod)), word->key));
  permissionShown_ = fields.permissionShown;
  if (TControl* perm = form_.Control(u"PermissionLabel")) {
    form_.SetHint(*perm, fields.permissionShown ? u"Permissions: " + PermissionLevelText(word->permissionlevel) : u"");
    perm->SetVisible(permissionShown_ && PanelVisible());
  }
  ShowDisabledState();
  // KeywordCheck compares the names with others_, so this comes first and is rebuilt for each
  // loaded keyword.
  others_.Build(list_, word, false);
  KeywordCheck();
  UpdateKeywordIcon();
  const bool wasHidden = !PanelVisible();
  if (wasHidden && view_) ::SendMessageW(view_->Handle(), WM_VSCROLL, SB_ENDSCROLL, 0);
  // While the panel was hidden, the calls above kept the permission label, disabled label and icon
  // hidden. This shows them where their state holds and runs the layout.
  SetPanelVisible(true);
}

// Writes neither the hotkey nor the permission state; LoadKeyword and ResetFields set those beside
// this call.
void TKeywordEditorPanel::WriteFields(const TKeywordFields& f) {
  auto set = [this](StringView name, const String& text) {
    if (TControl* c = form_.Control(name)) c->SetText(text);
  };
  set(u"KeywordsEdit", f.keywords);
  set(u"CommandEdit", f.command);
  set(u"ParametersEdit", f.parameters);
  set(u"PathEdit", f.path);
  set(u"CommentEdit", f.comment);
  set(u"GroupsBox", f.group);
  // The window state is held to the indexes 0 to 3, so a stored -1 selects 0 and a stored 7
  // selects 3.
  if (auto* open = form_.ControlAs<TComboBox>(u"OpenAsCombo")) open->SetItemIndex(std::clamp(f.open, 0, 3));
  if (auto* b = form_.ControlAs<TCheckBox>(u"RunAsCheckBox")) b->SetChecked(f.runas);
  if (auto* b = form_.ControlAs<TCheckBox>(u"AddToHistoryBox")) b->SetChecked(f.addtohistory);
  if (auto* b = form_.ControlAs<TCheckBox>(u"OnlyOneInstanceBox")) b->SetChecked(f.onlyone);
  // Called last, so a listener finds all the fields filled.
  if (OnFieldsLoaded) OnFieldsLoaded();
}

TKeywordFields TKeywordEditorPanel::ReadFields() const {
  // A field whose control is missing keeps the default of TKeywordFields.
  TKeywordFields f;
  auto text = [this](StringView name) {
    const TControl* c = form_.Control(name);
    return c ? c->Text() : String();
  };
  f.keywords = text(u"KeywordsEdit");
  f.command = text(u"CommandEdit");
  f.parameters = text(u"ParametersEdit");
  f.path = text(u"PathEdit");
  f.comment = text(u"CommentEdit");
  f.group = text(u"GroupsBox");
  // A combo box without a selection reports -1, which is read as the first entry.
  if (auto* open = form_.ControlAs<TComboBox>(u"OpenAsCombo")) f.open = std::max(0, open->ItemIndex());
  if (auto* b = form_.ControlAs<TCheckBox>(u"RunAsCheckBox")) f.runas = b->Checked();
  if (auto* b = form_.ControlAs<TCheckBox>(u"AddToHistoryBox")) f.addtohistory = b->Checked();
  if (auto* b = form_.ControlAs<TCheckBox>(u"OnlyOneInstanceBox")) f.onlyone = b->Checked();
  f.key = curHotkey;
  f.keymod = curHotkeyModifier;
  f.permissionShown = permissionShown_;
  return f;
}

void TKeywordEditorPanel::ResetFields() {
  // Cleared first, so that the icon update at the end finds no keyword and empties the preview,
  // and a later store has no target.
  edited_ = nullptr;
  WriteFields(TKeywordFields{});
  curHotkey = -1;
  curHotkeyModifier = -1;
  permissionShown_ = false;
  if (TControl* hotkey = form_.Control(u"KHotkeyEdit")) hotkey->SetText(u"None");
  for (const char16_t* name : {u"PermissionLabel", u"KeywordDisabledLabel"})
    if (TControl* c = form_.Control(name)) c->SetVisible(false);
  if (TControl* status = form_.Control(u"KeywordStatusLabel")) status->SetText(u"");
  others_.Build(list_, nullptr, false);
  KeywordCheck();
  UpdateKeywordIcon();
}

// --- KeywordEditorPort ---

void TKeywordEditorPanel::ShowKeyword(TExeWord* word) {
  if (word) {
    LoadKeyword(word);
    return;
  }
  // No keyword left: an empty, disabled editor.
  ResetFields();
  SetPanelEnabled(false);
  if (settings_.hidekeywordpanel) SetPanelVisible(false);
}

void TKeywordEditorPanel::EditKeyword(TExeWord* word) {
  // A keyword that is already loaded is not loaded again, which would overwrite text not yet
  // applied.
  if (word && word != edited_) LoadKeyword(word);
  if (auto* names = form_.ControlAs<TEdit>(u"KeywordsEdit")) {
    names->SetFocus();
    names->SelectAll();
    form_.FocusOnShow(names);
  }
}

void TKeywordEditorPanel::ShowDisabledState() {
  if (TControl* label = form_.Control(u"KeywordDisabledLabel"))
    label->SetVisible(EditedInList() && edited_->disabled && PanelVisible());
}

void TKeywordEditorPanel::TakeKeyword(std::unique_ptr<TExeWord> word) {
  if (!listEditor_ || !word) return;
  // The list editor takes ownership. Adding selects and loads the new keyword, so edited_ refers
  // to it on the next line and EditKeyword just moves the focus to its names.
  listEditor_->Add1Click(std::move(word));
  EditKeyword(edited_);
  if (view_ && view_->ItemIndex() >= 0) view_->EnsureVisible(view_->ItemIndex());
}

// --- Storing ---

bool TKeywordEditorPanel::EditedInList() {
  // A keyword that left the list meanwhile (deleted, imported over) is gone.
  if (edited_ && list_.IndexOf(edited_) < 0) edited_ = nullptr;
  // The check compares addresses and does not read the keyword, so it works even after the keyword
  // was freed. Callers may use edited_ only after this returned true.
  return edited_ != nullptr;
}

// The one way from the fields into the keyword. Without a keyword in the list nothing is stored.
void TKeywordEditorPanel::GetCurItem() {
  if (!EditedInList()) return;
  StoreKeywordFields(ReadFields(), *edited_);
  list_.Changed();
  if (!view_) return;
  const int row = view_->ItemIndex();
  // The selected row can belong to another keyword than the one edited; writing its columns then
  // would show the wrong texts.
  if (row < 0 || reinterpret_cast<TExeWord*>(view_->Data(row)) != edited_) return;
  const auto texts = KeywordRowTexts(*edited_);
  for (int c = 0; c < kKeywordColumnCount; ++c) view_->SetSubItem(row, c, texts[size_t(c)]);
}

void TKeywordEditorPanel::AutoApply() {
  const auto* box = form_.ControlAs<TCheckBox>(u"AutoApplyBox");
  // With the box off, edits stay in the fields until the Apply button is used, and loading another
  // keyword discards them.
  if (box && box->Checked()) GetCurItem();
}

void TKeywordEditorPanel::ApplyButtonClick() {
  // Remembered before the redraw, which can lose the selection. The row is selected again only if
  // it still exists afterwards.
  const int row = view_ ? view_->ItemIndex() : -1;
  GetCurItem();
  if (listEditor_) listEditor_->RedrawWordList();
  if (view_ && row >= 0 && row < view_->Count()) {
    view_->SetItemIndex(row);
    view_->EnsureVisible(row);
  }
  // Comes last, so that the settings are written with the stored fields in them.
  host_.WriteSettingsNow();
}

void TKeywordEditorPanel::KeywordCheck() {
  auto* names = form_.ControlAs<TEdit>(u"KeywordsEdit");
  TControl* status = form_.Control(u"KeywordStatusLabel");
  if (!names || !status) return;
  // The qualification is needed: inside this class the plain name means the member function, not
  // the free one that does the comparing.
  const TNameCheck check = qx::KeywordCheck(names->Text(), others_);
  status->SetText(check.status);
  // An empty optional takes the red away again once the names are in order.
  form_.SetTextColor(*status, check.statusRed ? std::optional<COLORREF>(kRed) : std::nullopt);
  form_.SetTextColor(*names, check.textRed ? std::optional<COLORREF>(kRed) : std::nullopt);
}

// --- Test and close ---

void TKeywordEditorPanel::TestButtonClick() {
  const bool elevated = KeyDown(VK_MENU);
  // Built from the fields, so changes not yet applied are tested and the stored keyword stays
  // untouched. It is freed when this method returns. Holding Alt during the click asks for an
  // elevated run.
  const std::unique_ptr<TExeWord> word = TestKeyword(ReadFields());
  host_.RunKeywordTest(*word, elevated);
}

void TKeywordEditorPanel::ClosePanelButtonClick() {
  // Clearing the selection comes back through SelectItem, which disables the fields and starts the
  // delayed hiding, so nothing more is done here. The direct way below serves a panel shown with
  // no row selected.
  if (view_ && view_->SelCount() > 0) {
    view_->ClearSelection();
    return;
  }
  if (settings_.hidekeywordpanel && PanelVisible()) SetPanelVisible(false);
}

// --- The hotkey ---

void TKeywordEditorPanel::HotkeyKeyDown(WPARAM key) {
  TControl* field = form_.Control(u"KHotkeyEdit");
  if (!field || !EditedInList()) return;
  // Pressing modifiers alone gives an incomplete capture: its text is displayed, but curHotkey
  // keeps its value until a full combination is accepted.
  const THotkeyCapture c =
      CaptureHotkey(int(key), KeyDown(VK_LWIN), KeyDown(VK_MENU), KeyDown(VK_CONTROL), KeyDown(VK_SHIFT));
  field->SetText(c.text);
  if (c.complete) {
    // The host decides whether the combination can be used, so the values are taken over only
    // after it agreed.
    if (host_.AddOrUpdateKeywordHotkey(int(key), c.modifiers, *edited_)) {
      curHotkey = int(key);
      curHotkeyModifier = c.modifiers;
      field->SetText(c.text);
    } else {
      host_.Inform(u"Unable to assign " + c.text + u" as hotkey.");
      // A refusal leaves the keyword with no hotkey at all, the earlier one included. ClearHotkey
      // ends with its own AutoApply, hence the return.
      ClearHotkey();
      return;
    }
  }
  AutoApply();
}

void TKeywordEditorPanel::ClearHotkey() {
  if (EditedInList()) host_.RemoveKeywordHotkey(*edited_);
  // -1 means no hotkey, the same value ResetFields sets. With auto apply on, it is stored in the
  // keyword below.
  curHotkey = -1;
  curHotkeyModifier = -1;
  if (TControl* field = form_.Control(u"KHotkeyEdit")) field->SetText(u"None");
  AutoApply();
}

// --- The icon ---

namespace {

// The preview shows the icon at the size the scale gives a large icon, as
// the input line does; the static control itself draws an icon at its own size.
UniqueIcon AtPreviewSize(UniqueIcon icon) {
  const int px = S(32);
  ICONINFO ii{};
  // GetIconInfo creates copies of the icon's bitmaps, which the caller has to delete; left alone,
  // they would leak with each preview.
  if (!icon || !::GetIconInfo(icon.get(), &ii)) return icon;
  BITMAP bm{};
  ::GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof(bm), &bm);
  if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
  if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
  // Only the width is compared, because an icon without a colour bitmap keeps two images stacked
  // in its mask, doubling the height.
  if (bm.bmWidth == px) return icon;
  UniqueIcon scaled(static_cast<HICON>(::CopyImage(icon.get(), IMAGE_ICON, px, px, 0)));
  // When the scaled copy is returned the original is destroyed with its holder. If copying failed,
  // the original is used at its own size.
  return scaled ? std::move(scaled) : std::move(icon);
}

}  // namespace

void TKeywordEditorPanel::UpdateKeywordIcon() {
  auto* box = form_.ControlAs<TClickBox>(u"keyicon");
  if (!box) return;
  // An empty icon covers both cases: no keyword to show and a host that found none.
  UniqueIcon icon = EditedInList() ? AtPreviewSize(host_.KeywordIcon(edited_->DefaultKeyword())) : UniqueIcon();
  ::SendMessageW(box->Handle(), STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
  // The control received the new handle one step earlier. This assignment destroys the previous
  // icon, which the control would still be drawing if the order were reversed; icon_ then keeps
  // the new one alive for as long as it is shown.
  icon_ = std::move(icon);
  if (!icon_) {
    box->SetVisible(false);
    form_.SetHint(*box, u"");
    return;
  }
  // An icon exists here, so edited_ was found in the list above and can be used. Variables in the
  // path are expanded for the test alone; the keyword keeps the path as written.
  const bool exists =
      !edited_->iconpath.empty() && ToolsSystem().FileExistsQuiet(ExpandPathVariables(edited_->iconpath, false));
  form_.SetHint(*box, KeywordIconHint(*edited_, exists));
  box->SetVisible(PanelVisible());
}

void TKeywordEditorPanel::ChangeIcon() {
  if (!EditedInList()) return;
  // The dialog works on copies, so cancelling leaves the keyword as it was. A choice goes straight
  // into the keyword without waiting for Apply.
  String path = edited_->iconpath;
  int index = edited_->iconidx;
  if (PickIconDialog(form_.Handle(), path, index)) {
    edited_->iconpath = path;
    edited_->iconidx = index;
  }
  UpdateKeywordIcon();
}

void TKeywordEditorPanel::EditIconPath() {
  if (!EditedInList()) return;
  const std::optional<String> path = host_.AskText(u"Edit icon path", u"Icon path:", edited_->iconpath);
  // Cancelling the first question skips the second one. Cancelling the second keeps the new path
  // with the old index.
  if (path) {
    edited_->iconpath = *path;
    const std::optional<String> index =
        host_.AskText(u"Edit icon index", u"Icon index (usually 0):", IntToStr(edited_->iconidx));
    // A blank answer counts as 0, while text that is not a number falls back to the index the
    // keyword had.
    if (index) edited_->iconidx = StrToIntDef(Trim(*index).empty() ? u"0" : Trim(*index), edited_->iconidx);
  }
  UpdateKeywordIcon();
}

void TKeywordEditorPanel::IconFromIndexedItem() {
  if (!EditedInList()) return;
  const std::optional<String> name =
      host_.AskText(u"Get icon from indexed item name", u"Indexed item name:", edited_->command);
  if (!name) return;
  const String path = host_.IndexedItemPath(*name);
  if (path.empty()) {
    host_.Inform(u"No indexed item found by that name (" + *name + u").");
    return;
  }
  // The target is looked up for shortcuts alone; IconPathOfIndexedItem gets both paths and settles
  // on the one for the icon.
  const String target = EndsText(u".lnk", path) ? ToolsSystem().ResolveShortcutTarget(path) : String();
  edited_->iconpath = IconPathOfIndexedItem(path, target);
  // The old index counted icons inside the old file, so it starts again at 0.
  edited_->iconidx = 0;
  UpdateKeywordIcon();
}

void TKeywordEditorPanel::ResetIcon() {
  if (!EditedInList()) return;
  // The message does not end the method: the index still returns to 0 and the preview is
  // refreshed.
  if (edited_->iconpath.empty())
    host_.Inform(
        u"No custom icon to reset. This keyword uses the default icon extracted from its command (context or file).");
  edited_->iconpath.clear();
  edited_->iconidx = 0;
  UpdateKeywordIcon();
}

void TKeywordEditorPanel::ShowIconMenu() {
  // The ids start at 1 because a Windows menu reports 0 when it is dismissed without a choice,
  // which ends in the default branch.
  enum : UINT { kChange = 1, kReset, kEditPath, kFromIndexed };
  std::vector<TMenuItem> items;
  for (const auto& [id, caption] : {std::pair<UINT, const char16_t*>{kChange, u"Change icon"},
                                    {kReset, u"Reset icon"},
                                    {kEditPath, u"Edit icon path"},
                                    {kFromIndexed, u"Get icon from indexed item name"}}) {
    TMenuItem item;
    item.id = id;
    item.caption = caption;
    items.push_back(std::move(item));
  }
  POINT pt{};
  ::GetCursorPos(&pt);
  const TPopupMenu menu(items);
  switch (menu.Track(form_.Handle(), pt)) {
    case kChange: ChangeIcon(); break;
    case kReset: ResetIcon(); break;
    case kEditPath: EditIconPath(); break;
    case kFromIndexed: IconFromIndexedItem(); break;
    default: break;
  }
}

// --- Files ---

void TKeywordEditorPanel::FindFile() {
  const String folder = ExeFolder;
  const std::optional<String> file =
      ShowFileDialog({.owner = form_.Handle(),
                      .filter = u"*.*|*.*|",
                      .folder = !folder.empty() && ToolsSystem().DirectoryExistsQuiet(folder) ? folder : String(),
                      .flags = OFN_HIDEREADONLY});
  // A chosen file is treated like one dropped on the panel, so both fill the fields by the same
  // rules.
  if (file) DropOnPanel(*file);
  // The file dialog can change the current folder of the process, which relative paths depend on,
  // so it is set back even after a cancel.
  RestoreStartFolder();
  AutoApply();
}

void TKeywordEditorPanel::DropOnList(const String& path) {
  // GetDrag calls back into this object while it runs, and FillEditorFields reads the path from
  // here. It is cleared afterwards so that a later call does not see an old file.
  droppedPath_ = path;
  const bool added = GetDrag(path, TEditorDrop::KeywordList, *this);
  droppedPath_.clear();
  if (added) AutoApply();
}

void TKeywordEditorPanel::DropOnPanel(const String& path) {
  droppedPath_ = path;
  // Here the dropped item fills the keyword being edited instead of adding one, and the fields are
  // stored whatever GetDrag returns.
  GetDrag(path, TEditorDrop::Fields, *this);
  droppedPath_.clear();
  AutoApply();
}

std::optional<DropPort::TShortcut> TKeywordEditorPanel::ReadShortcut(const String& path) {
  return host_.ReadShortcut(path);
}

void TKeywordEditorPanel::ImportKeywordFile(const String& path) {
  // Without an importer the file is ignored.
  if (importer_) importer_->ImportKeywords(path);
}

void TKeywordEditorPanel::RestoreStartFolder() {
  if (!StartupFolder.empty()) ::SetCurrentDirectoryW(W(StartupFolder));
}

String TKeywordEditorPanel::EditorKeywordsField() {
  const TControl* names = form_.Control(u"KeywordsEdit");
  return names ? names->Text() : String();
}

void TKeywordEditorPanel::FillEditorFields(const TExeWord& word, bool withKeywords) {
  // Fills the fields and not the keyword; storing is left to the AutoApply of the drop methods.
  // With no keyword being edited nothing is filled.
  if (!EditedInList()) return;
  auto set = [this](StringView name, const String& text) {
    if (TControl* c = form_.Control(name)) c->SetText(text);
  };
  set(u"CommandEdit", word.command);
  set(u"CommentEdit", word.comment);
  // A plain file has no start folder or parameters of its own to give.
  if (EndsText(u".lnk", droppedPath_)) {
    set(u"PathEdit", word.path);
    set(u"ParametersEdit", word.parameters);
  }
  // When a drop goes onto an existing keyword, the caller can leave its names as they are.
  if (withKeywords) set(u"KeywordsEdit", word.keywords);
  // Text set by code raises no key-up, so the check that normally follows typing is run by hand.
  KeywordCheck();
}

void TKeywordEditorPanel::AddKeywordToDialog(const TExeWord& word) {
  if (!listEditor_) return;
  // Adds an empty keyword first, so that FillEditorFields has an edited keyword to work on.
  listEditor_->Add1Click();
  // The new keyword is selected and loaded; the item fills its fields.
  FillEditorFields(word, true);
}

}  // namespace qx
