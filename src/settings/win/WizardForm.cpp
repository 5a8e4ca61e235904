/*
 * Shows the configuration wizard, two pages of controls in one modal window, and turns the answer
 * into settings. OpenAppWizard drives it: CreateDialogWindow builds both pages during WM_CREATE,
 * ShowModal loops until modalResult_ is set, and Choices reads the controls before the window is
 * destroyed. The pages are two lists of controls on the same form, and ShowPage switches between
 * them by visibility. OK on the skin page fills in the presets for that skin and moves on; OK on
 * the options page ends the wizard. The two owner-drawn controls paint the skin preview and the
 * search examples.
 */
#include "settings/win/WizardForm.h"

#include <commctrl.h>

#include "support/MyIniFiles.h"
#include "support/tools.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// Skin radio buttons count up from kIdFirstSkin, which is 306, and controls without a number of
// their own from 340. That leaves room for 34 skins before the ranges meet.
enum : int {
  kIdSkinOk = 301, kIdSkinCancel, kIdOptionsOk, kIdOptionsCancel, kIdImage1, kIdFirstSkin,
  kIdFirstOption = 340,
};

// The input box of a skin in its own colours, as the preview of the skin page.
struct TSkinColours {
  COLORREF window = RGB(60, 60, 60);
  COLORREF back = RGB(255, 255, 255);
  COLORREF text = RGB(0, 0, 0);
};

// Starts from the default colours and replaces those the file gives. A file that can't be loaded
// yields the defaults, and a value TryHtmlToColor rejects leaves that one colour as it was.
TSkinColours ReadSkinColours(const String& file) {
  TSkinColours c;
  const auto ini = TMemIniFile::Create(file);
  if (!ini || !ini->LoadOk()) return c;
  auto read = [&](const char16_t* key, COLORREF& target) {
    if (const auto v = TryHtmlToColor(Trim(ini->ReadString(u"skinvalues", key, u"")))) target = static_cast<COLORREF>(*v);
  };
  read(u"windowcolor", c.window);
  read(u"textbackcolor", c.back);
  read(u"textcolor", c.text);
  return c;
}

}  // namespace

// Image1: the chosen skin's look, drawn from the skin file's colours.
class TWizardPreview : public TControl {
 public:
  // Reads the file once here, so that painting works from the stored colours. Before the window
  // exists there is nothing to repaint.
  void SetSkin(const String& file, const String& caption) {
    colours_ = ReadSkinColours(file);
    caption_ = caption;
    if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, TRUE);
  }

 protected:
  const wchar_t* ClassName() const override { return L"STATIC"; }
  // SS_OWNERDRAW makes Windows send WM_DRAWITEM to the parent window; the drawing is done in
  // OnParentNotify below.
  DWORD KindStyle() const override { return SS_OWNERDRAW; }
  bool OnParentNotify(UINT msg, WPARAM, LPARAM lp, LRESULT& result) override {
    if (msg != WM_DRAWITEM) return false;
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    RECT r = d->rcItem;
    ::FillRect(d->hDC, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    const int h = ScaleDpi(44);
    // The frame is centred vertically. In a control of 440 by 180 at 100 percent it spans 10 to
    // 430 across and 68 to 112 down, as (180 - 44) / 2 = 68.
    RECT frame{r.left + ScaleDpi(10), r.top + (r.bottom - r.top - h) / 2, r.right - ScaleDpi(10), 0};
    frame.bottom = frame.top + h;
    // The brushes are owned here and freed on return; the system colour brush used above needs no
    // freeing.
    UniqueGdiObject frameBrush(::CreateSolidBrush(colours_.window));
    ::FillRect(d->hDC, &frame, static_cast<HBRUSH>(frameBrush.get()));
    RECT box{frame.left + ScaleDpi(6), frame.top + ScaleDpi(6), frame.right - ScaleDpi(6), frame.bottom - ScaleDpi(6)};
    UniqueGdiObject backBrush(::CreateSolidBrush(colours_.back));
    ::FillRect(d->hDC, &box, static_cast<HBRUSH>(backBrush.get()));
    ::SetBkMode(d->hDC, TRANSPARENT);
    ::SetTextColor(d->hDC, colours_.text);
    // Moves the text in from the edge of the box, after the box itself has been filled.
    box.left += ScaleDpi(6);
    ::DrawTextW(d->hDC, W(caption_), -1, &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    result = TRUE;
    return true;
  }

 private:
  TSkinColours colours_;
  String caption_;
};

// An example of a search type: what is typed, then the found text with the
// matching part in bold.
class TWizardExample : public TControl {
 public:
  struct TPart {
    String text;
    bool bold;
  };
  // The bold font is borrowed from the form's boldFont_ and must outlive this control's painting.
  TWizardExample(std::vector<TPart> parts, HFONT bold) : parts_(std::move(parts)), bold_(bold) {}

 protected:
  const wchar_t* ClassName() const override { return L"STATIC"; }
  DWORD KindStyle() const override { return SS_OWNERDRAW; }
  bool OnParentNotify(UINT msg, WPARAM, LPARAM lp, LRESULT& result) override {
    if (msg != WM_DRAWITEM) return false;
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    RECT r = d->rcItem;
    ::FillRect(d->hDC, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    ::SetBkMode(d->hDC, TRANSPARENT);
    ::SetTextColor(d->hDC, ::GetSysColor(COLOR_GRAYTEXT));
    const HFONT normal = Font();
    // The previous font is put back at the end, because the device context is lent by the system
    // and must be returned with its original objects.
    const HGDIOBJ old = ::SelectObject(d->hDC, normal);
    int x = r.left;
    for (const TPart& p : parts_) {
      ::SelectObject(d->hDC, p.bold ? bold_ : normal);
      SIZE size{};
      ::GetTextExtentPoint32W(d->hDC, W(p.text), static_cast<int>(p.text.size()), &size);
      ::TextOutW(d->hDC, x, r.top, W(p.text), static_cast<int>(p.text.size()));
      // Each part starts where the last one ended. The width is measured with the part's own font
      // selected, as bold text is wider than normal text.
      x += size.cx;
    }
    ::SelectObject(d->hDC, old);
    result = TRUE;
    return true;
  }

 private:
  std::vector<TPart> parts_;
  HFONT bold_;
};

TWizardForm::TWizardForm(TWizardRun run) : run_(std::move(run)) {}

// Destroys the window here, while the controls, fonts and run_ that its messages may use still
// exist.
TWizardForm::~TWizardForm() { DestroyHandle(); }

// Returns true at once if the window exists, so settings and owner have no effect on a second
// call. The window stays hidden until ShowModal.
bool TWizardForm::CreateDialogWindow(HWND owner, const TSettings& settings) {
  if (HandleAllocated()) return true;
  // A dialog frame without border icons.
  // No WS_CLIPCHILDREN: the group boxes leave their inside to the form.
  const DWORD style = WS_POPUP | WS_CAPTION;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT r{0, 0, ScaleDpi(kWizardClientWidth), ScaleDpi(kWizardClientHeight)};
  ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Centred on the main window; before it first shows, on the screen.
  RECT o{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (owner && ::IsWindowVisible(owner)) ::GetWindowRect(owner, &o);
  // Keeps the caption reachable when the owner is smaller or near the edge: an owner at 0 that is
  // 300 wide and a wizard 820 wide would give -260, which becomes 0.
  const int x = std::max(0, static_cast<int>(o.left + ((o.right - o.left) - w) / 2));
  const int y = std::max(0, static_cast<int>(o.top + ((o.bottom - o.top) - h) / 2));
  // WM_CREATE arrives during this call and runs CreateControls, so the controls used below exist
  // once it succeeds.
  if (!CreateHandle(reinterpret_cast<const wchar_t*>(kWizardFormClass), kWizardCaption, style, exStyle, owner, x, y, w, h)) return false;

  hotkeyLabel_.SetText(WizardHotkeyText(settings.hotkeyadd, settings.hotkey));
  skinCancelButton_.SetVisible(run_.isSettings);
  optionsCancelButton_.SetVisible(run_.isSettings);
  // Without a skin page the first skin is chosen and its OK handler run, so the presets are
  // applied just as if the user had clicked through.
  if (run_.scaledBuild) {
    RadioSkin(0).SetChecked(true);
    SkinOkButtonClick();
  } else {
    ShowPage(true);
  }
  return true;
}

// Builds both pages on the form's window, which must exist by now. Creation order is also the tab
// order, and each control is entered in the list of its page for ShowPage.
void TWizardForm::CreateControls() {
  const HWND self = Handle();
  auto makeFont = [](int weight) {
    return ::CreateFontW(-ScaleDpi(12), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Segoe UI");
  };
  font_.reset(makeFont(FW_NORMAL));
  boldFont_.reset(makeFont(FW_BOLD));
  const HFONT font = static_cast<HFONT>(font_.get());
  const HFONT bold = static_cast<HFONT>(boldFont_.get());
  // Counts across both pages, so an unnumbered control of the skin page takes its number from here
  // too.
  int nextId = kIdFirstOption;
  // Bounds in designed pixels; every control but a group's later radio
  // buttons starts a group, so the arrow keys move within one group only.
  auto make = [&](TControl& c, std::vector<TControl*>& page, const String& text, int x, int y, int w, int h,
                  int id = 0, DWORD style = WS_GROUP) {
    // The window must come first, as the font is sent to it. An id of 0 means the next free
    // number.
    c.Create(self, id ? id : nextId++, ScaleDpi(x), ScaleDpi(y), ScaleDpi(w), ScaleDpi(h), style);
    c.SetFont(font);
    c.SetText(text);
    // The first entry matters: SkinPageShown looks at skinPage_.front(), the group box, to tell
    // which page is up.
    page.push_back(&c);
  };

  // --- The skin page ---
  make(skinGroupBox_, skinPage_, u"Quorelix can be configured in many ways, this wizard is just to give you a quick start.",
       8, 4, 794, 259, 0, 0);
  image1_ = std::make_unique<TWizardPreview>();
  make(*image1_, skinPage_, u"", 24, 34, 440, 180, kIdImage1, 0);
  // One radio button for each skin, 26 apart, so the third sits at 30 + 2 * 26 = 82. The position
  // in radioSkin_ is the index into kWizardSkins, on which UpdatePreview and Choices depend.
  for (size_t i = 0; i < kWizardSkins.size(); ++i) {
    auto radio = std::make_unique<TRadioButton>();
    make(*radio, skinPage_, kWizardSkins[i].caption, 500, 30 + static_cast<int>(i) * 26, 280, 22,
         kIdFirstSkin + static_cast<int>(i), i == 0 ? WS_GROUP : 0);
    radio->OnClick = [this] { UpdatePreview(); };
    radioSkin_.push_back(std::move(radio));
  }
  // Needs at least one entry in kWizardSkins.
  radioSkin_.front()->SetChecked(true);
  make(skinOkButton_, skinPage_, u"OK", 604, 222, 90, 28, kIdSkinOk);
  make(skinCancelButton_, skinPage_, u"Cancel", 702, 222, 90, 28, kIdSkinCancel);
  skinOkButton_.OnClick = [this] { SkinOkButtonClick(); };
  // Cancel means the same on both pages, so they share one handler.
  skinCancelButton_.OnClick = [this] { OptionsCancelButtonClick(); };

  // --- The options page ---
  make(optionsGroupBox_, optionsPage_,
       u"Quorelix can be configured in many ways, this wizard is just to give you a quick start. Also you can run "
       u"this wizard again later.",
       8, 4, 794, 259, 0, 0);
  make(usageLabel_, optionsPage_, u"Usage type.", 20, 26, 250, 18);
  usageLabel_.SetFont(bold);
  make(radioUser1_, optionsPage_,
       u"I prefer a balance of automatic indexed items and also having keywords for more control.", 20, 46, 250, 42);
  // The style 0 keeps this button in the group begun by radioUser1_; with WS_GROUP it would become
  // a separate choice.
  make(radioUser2_, optionsPage_,
       u"I prefer Quorelix to find programs etc. for me, and not having to fiddle with keywords.", 20, 90, 250, 42,
       0, 0);
  make(radioUser3_, optionsPage_, u"I only prefer keywords and don't want automatic indexing.", 20, 134, 250, 42,
       0, 0);
  radioUser1_.SetChecked(true);

  make(searchLabel_, optionsPage_, u"Search type(s)", 286, 26, 260, 18);
  searchLabel_.SetFont(bold);
  struct TSearchRow {
    TRadioButton* radio;
    const char16_t* caption;
    std::vector<TWizardExample::TPart> example;
  };
  // The rows stand in display order, not in the order of the member names. Choices asks each
  // button by name, so rows can be moved, but the WS_GROUP test below has to name the first one.
  const TSearchRow rows[] = {
      {&radioSearch4_, u"Short-form detection and \"text contains\"",
       {{u"ffx: ", false}, {u"f", true}, {u"ire ", false}, {u"f", true}, {u"o", false}, {u"x", true},
        {u"    ire: f", false}, {u"ire", true}, {u" fox", false}}},
      {&radioSearch2_, u"Words starts with..", {{u"fo: fire ", false}, {u"fo", true}, {u"x", false}}},
      {&radioSearch3_, u"Text contains..", {{u"ox: fire f", false}, {u"ox", true}}},
      {&radioSearch1_, u"Short-form and \"words starts with\"",
       {{u"ffx: ", false}, {u"f", true}, {u"ire ", false}, {u"f", true}, {u"o", false}, {u"x", true},
        {u"    fo: fire ", false}, {u"fo", true}, {u"x", false}}},
  };
  int y = 46;
  for (const TSearchRow& row : rows) {
    make(*row.radio, optionsPage_, row.caption, 286, y, 272, 20, 0, row.radio == &radioSearch4_ ? WS_GROUP : 0);
    auto example = std::make_unique<TWizardExample>(row.example, bold);
    // The example lies under its caption, indented, and takes 16 of the 38 pixels per row. The
    // rows thus start at 46, 84, 122 and 160.
    make(*example, optionsPage_, u"", 304, y + 20, 242, 16, 0, 0);
    examples_.push_back(std::move(example));
    y += 38;
  }
  radioSearch4_.SetChecked(true);

  make(rowLabel_, optionsPage_, u"Size of each row item in list.", 570, 26, 226, 18);
  rowLabel_.SetFont(bold);
  make(radioRow1_, optionsPage_, u"Large rows (32x32 icons).", 570, 46, 226, 20);
  make(radioRow2_, optionsPage_, u"Compact rows (16x16 icons).", 570, 68, 226, 20, 0, 0);
  radioRow1_.SetChecked(true);

  make(miscLabel_, optionsPage_, u"Misc options.", 570, 96, 226, 18);
  miscLabel_.SetFont(bold);
  make(listShowLabel_, optionsPage_, u"List (history && suggestions) should:", 570, 116, 226, 18);
  ::SetWindowLongW(listShowLabel_.Handle(), GWL_STYLE,
                   ::GetWindowLongW(listShowLabel_.Handle(), GWL_STYLE) | SS_NOPREFIX);
  // SS_NOPREFIX now shows an ampersand as it stands, so the doubled one in the first text would
  // appear twice.
  listShowLabel_.SetText(u"List (history & suggestions) should:");
  // For a combo box with a drop-down list the height covers the opened list as well, hence 200.
  make(listShowCombo_, optionsPage_, u"", 570, 136, 226, 200);
  for (const char16_t* item : kWizardListShowItems) listShowCombo_.Add(item);
  listShowCombo_.SetItemIndex(0);
  make(betterPerfBox_, optionsPage_, u"Better performance at the cost of more memory usage.", 570, 164, 226, 34);
  ::SetWindowLongW(betterPerfBox_.Handle(), GWL_STYLE,
                   ::GetWindowLongW(betterPerfBox_.Handle(), GWL_STYLE) | BS_MULTILINE);
  betterPerfBox_.SetChecked(true);

  make(hotkeyLabel_, optionsPage_, u"", 20, 202, 776, 18);
  ::SetWindowLongW(hotkeyLabel_.Handle(), GWL_STYLE,
                   (::GetWindowLongW(hotkeyLabel_.Handle(), GWL_STYLE) & ~SS_LEFT) | SS_CENTER | SS_NOPREFIX);
  make(portableBox_, optionsPage_, u"This is a portable install.", 20, 228, 300, 22);
  make(optionsOkButton_, optionsPage_, u"OK", 604, 222, 90, 28, kIdOptionsOk);
  make(optionsCancelButton_, optionsPage_, u"Cancel", 702, 222, 90, 28, kIdOptionsCancel);
  optionsOkButton_.OnClick = [this] { OptionsOkButtonClick(); };
  optionsCancelButton_.OnClick = [this] { OptionsCancelButtonClick(); };

  portableHint_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                    self, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // The tip is an extra: if its window can't be created, the wizard goes on without it.
  if (portableHint_) {
    static const String hint =
        u"Meaning you are installing this Quorelix instance on for example a usb stick to move between different "
        u"computers.";
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    // The tool is named by its window handle, and the tip watches that window's mouse messages
    // itself, so the form needn't relay them. Setting a maximum width below lets the long text
    // wrap.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = self;
    info.uId = reinterpret_cast<UINT_PTR>(portableBox_.Handle());
    info.lpszText = const_cast<wchar_t*>(W(hint));
    ::SendMessageW(portableHint_, TTM_SETMAXTIPWIDTH, 0, ScaleDpi(400));
    ::SendMessageW(portableHint_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  // Fills the preview for the skin checked above, since the click handler has not run yet.
  UpdatePreview();
  for (TControl* c : optionsPage_) c->SetVisible(false);
}

// Switches pages by visibility alone, so choices on the hidden page are kept. Cancel and the
// portable box have conditions of their own and must not be shown with the rest.
void TWizardForm::ShowPage(bool skinPage) {
  // Hide first, so that no control of the other page keeps the focus.
  for (TControl* c : skinPage ? optionsPage_ : skinPage_) c->SetVisible(false);
  for (TControl* c : skinPage ? skinPage_ : optionsPage_) {
    if (c == &skinCancelButton_ || c == &optionsCancelButton_) {
      c->SetVisible(run_.isSettings);
      continue;
    }
    if (c == &portableBox_) {
      c->SetVisible(PortableBoxOffered(run_.dataFolder));
      continue;
    }
    c->SetVisible(true);
  }
  TButton& ok = skinPage ? skinOkButton_ : optionsOkButton_;
  // Marks the visible page's OK as the default button. Focus is left alone while the form is
  // hidden; ShowModal sets it after showing.
  ok.SetDefault(true);
  if (::IsWindowVisible(Handle())) ok.SetFocus();
}

// Shows the first checked skin. The file name is appended directly, which is why programFolder
// must end in a backslash.
void TWizardForm::UpdatePreview() {
  for (size_t i = 0; i < radioSkin_.size(); ++i) {
    if (!radioSkin_[i]->Checked()) continue;
    image1_->SetSkin(run_.programFolder + kWizardSkins[i].file, kWizardSkins[i].caption);
    return;
  }
}

// The skin decides the starting values for the list behaviour and the row size, overwriting what
// those controls held. Both row buttons are set, as setting one from code may leave the other
// checked.
void TWizardForm::SkinOkButtonClick() {
  const TWizardOptionsPreset preset = OptionsPresetForSkin(Choices().skin);
  listShowCombo_.SetItemIndex(static_cast<int>(preset.listShow));
  radioRow1_.SetChecked(preset.largeRows);
  radioRow2_.SetChecked(!preset.largeRows);
  ShowPage(false);
}

// Reads the controls, so the window must still exist. Where no button of a group is checked, the
// last branch of each chain gives the value: Balance for usage, ShortAndContains for search, and
// the first skin.
TWizardChoices TWizardForm::Choices() const {
  TWizardChoices c;
  c.skin = 0;
  for (size_t i = 0; i < radioSkin_.size(); ++i)
    if (radioSkin_[i]->Checked()) c.skin = static_cast<int>(i);
  c.usage = radioUser2_.Checked()   ? TWizardUsage::Automatic
            : radioUser3_.Checked() ? TWizardUsage::KeywordsOnly
                                    : TWizardUsage::Balance;
  c.search = radioSearch1_.Checked()   ? TWizardSearch::ShortAndWordStarts
             : radioSearch2_.Checked() ? TWizardSearch::WordStarts
             : radioSearch3_.Checked() ? TWizardSearch::Contains
                                       : TWizardSearch::ShortAndContains;
  c.largeRows = !radioRow2_.Checked();
  const int show = listShowCombo_.ItemIndex();
  // Indexes 1 and 2 have their own values; any other index counts as Always.
  c.listShow = show == 1 ? TWizardListShow::WhenTyping : show == 2 ? TWizardListShow::WhenOpened : TWizardListShow::Always;
  c.betterPerformance = betterPerfBox_.Checked();
  // A tick in a box that isn't shown doesn't count.
  c.portable = portableBox_.Visible() && portableBox_.Checked();
  return c;
}

TWizardForm::TModalResult TWizardForm::ShowModal(HWND owner) {
  // Clears the last answer, which would otherwise end the loop at once.
  modalResult_ = TModalResult::None;
  const bool disableOwner = owner && ::IsWindowEnabled(owner);
  if (disableOwner) ::EnableWindow(owner, FALSE);
  Show(SW_SHOW);
  ::SetForegroundWindow(Handle());
  (SkinPageShown() ? skinOkButton_ : optionsOkButton_).SetFocus();
  // A loop that ends without success leaves no usable answer, so it counts as Cancel.
  if (!RunModalLoop(Handle(), [this] { return modalResult_ != TModalResult::None; }))
    modalResult_ = TModalResult::Cancel;
  // Enabled before the wizard hides, so that Windows can give activation back to the owner. It
  // happens only if this call disabled it.
  if (disableOwner) ::EnableWindow(owner, TRUE);
  Hide();
  if (owner) ::SetForegroundWindow(owner);
  return modalResult_ == TModalResult::Ok ? TModalResult::Ok : TModalResult::Cancel;
}

LRESULT TWizardForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      CreateControls();
      return 0;
    // Paints the whole client area in the button face colour; returning 1 tells Windows that the
    // background is done.
    case WM_ERASEBKGND: {
      RECT r{};
      ::GetClientRect(Handle(), &r);
      ::FillRect(reinterpret_cast<HDC>(wp), &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
      return 1;
    }
    case WM_CLOSE:
      // Records the answer without destroying the window: the loop sees it and ends, and ShowModal
      // then restores the owner.
      modalResult_ = TModalResult::Cancel;
      return 0;
    case WM_COMMAND:
      // Enter through the dialog manager: the page's OK button.
      if (LOWORD(wp) == IDOK && lp == 0) {
        (SkinPageShown() ? skinOkButton_ : optionsOkButton_).Click();
        return 0;
      }
      break;
  }
  return TForm::OnMessage(msg, wp, lp);
}

String OpenAppWizard(HWND owner, const TWizardRun& run, TSettings& settings) {
  TWizardForm form(run);
  if (!form.CreateDialogWindow(owner, settings)) return kWizardCancelled;
  if (form.ShowModal(owner) != TWizardForm::TModalResult::Ok) return kWizardCancelled;
  // The choices are taken before the window goes, because they live in the controls. Settings are
  // changed after that, so both early returns leave them untouched.
  const TWizardChoices choices = form.Choices();
  form.DestroyHandle();
  return ApplyWizardChoices(choices, run.scaledBuild, settings);
}

}  // namespace qx
