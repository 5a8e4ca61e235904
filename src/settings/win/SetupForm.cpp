#include "settings/win/SetupForm.h"

#include <algorithm>

#include <commctrl.h>

#include "settings/SetupLayout.h"
#include "settings/win/KeywordPage_win.h"
#include "settings/win/SetupPages_win.h"
#include "settings/win/SetupPaletteDraw_win.h"
#include "store/Setup.h"
#include "support/tools.h"
#include "ui/ComboBox.h"
#include "ui/Dpi.h"
#include "ui/ListView.h"
#include "ui/RichEdit.h"
#include "ui/WinText.h"

namespace qx {

TSetupForm* SetupForm = nullptr;

namespace {

constexpr int kPagesId = 1000;
constexpr int kSettingsPagesId = 1001;
constexpr int kMargin = 6;
// A palette chosen in the combo is applied once the combo's own message is done.
constexpr UINT kMsgApplyPalette = WM_APP + 61;

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

int Scaled(int v) { return ScaleDpi(v); }

// The window that holds the designed client area with this system's frame.
// It is also the smallest the dialog gets: a minimum written as a window size
// would assume one frame width, and where the frame is thinner it would make
// the dialog grow each time it is placed again.
SIZE DesignedWindowSize() {
  RECT r{0, 0, Scaled(kSetupClientWidth), Scaled(kSetupClientHeight)};
  ::AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
  return {r.right - r.left, r.bottom - r.top};
}

TSetupBounds WorkAreaOf(HMONITOR monitor) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  RECT w{};
  if (monitor && ::GetMonitorInfoW(monitor, &mi)) w = mi.rcWork;
  else ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &w, 0);
  return {int(w.left), int(w.top), int(w.right - w.left), int(w.bottom - w.top)};
}

COLORREF Rgb(uint32_t color) { return static_cast<COLORREF>(ResolveColor(color)); }

String ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return FromW(name);
}

}  // namespace

TSetupForm::TSetupForm(SetupFormHost& host) : host_(host) {}

TSetupForm::~TSetupForm() {
  if (SetupForm == this) SetupForm = nullptr;
  // The controls go before the window that holds them.
  named_.clear();
  DestroyHandle();
}

bool TSetupForm::CreateDialogWindow(HWND owner, int32_t darkmode) {
  // Centred on the owner's monitor, within its work area.
  const TSetupBounds work = WorkAreaOf(::MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY));
  const SIZE size = DesignedWindowSize();
  const TSetupBounds b = FitToWorkArea({work.left + (work.width - int(size.cx)) / 2,
                                        work.top + (work.height - int(size.cy)) / 2, int(size.cx), int(size.cy)},
                                       work);
  if (!CreateHandle(reinterpret_cast<const wchar_t*>(kSetupFormClass), kSetupFormCaption, kStyle, kExStyle, owner,
                    b.left, b.top, b.width, b.height))
    return false;
  font_.reset(::CreateFontW(-MulDivNearest(-kSetupFontHeight, ScreenPixelsPerInch(), 96), 0, 0, 0, FW_NORMAL, 0, 0,
                            0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH, W(String(kSetupFontName))));
  ::SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  CreatePages();
  SetDarkMode(darkmode);
  SetupForm = this;
  return true;
}

void TSetupForm::CreatePages() {
  pages_.Create(Handle(), kPagesId, 0, 0, 10, 10);
  pages_.SetFont(static_cast<HFONT>(font_.get()));
  for (const TSetupPage& page : kSetupOuterPages) {
    if (TTabSheet* sheet = pages_.AddPage(page.caption)) Hook(*sheet);
  }
  for (int i = 0; i < pages_.PageCount(); ++i) pages_.SetTabVisible(i, kSetupOuterPages[size_t(i)].tabShown);

  TTabSheet& settings = pages_.Page(1);
  settingsPages_.Create(settings.Handle(), kSettingsPagesId, 0, 0, 10, 10);
  settingsPages_.SetFont(static_cast<HFONT>(font_.get()));
  for (const TSetupPage& page : kSetupSettingsPages) {
    if (TTabSheet* sheet = settingsPages_.AddPage(page.caption)) Hook(*sheet);
  }
  settingsPages_.SetActivePageIndex(kGeneralPageIndex);
  // The pages have their size before their controls are placed on them.
  Layout();

  CreateKeywordPage(*this, pages_.Page(0).Handle());
  BuildSetupPages(*this);
  LayoutKeywordPage(*this);
  for (int i = 0; i < settingsPages_.PageCount(); ++i) settingsPages_.Page(i).OnShow = [this, i] { MovePageHeader(i); };
  MovePageHeader(settingsPages_.ActivePageIndex());
  if (auto* palette = ControlAs<TComboBox>(u"UITemplateComboBox"))
    palette->OnChange = [this, palette] {
      ::PostMessageW(Handle(), kMsgApplyPalette, WPARAM(std::max(0, palette->ItemIndex())), 0);
    };
  WireButtons();
  pages_.SetActivePageIndex(0);
}

// The banner takes the page's caption where SettingsPageBanner shows one;
// the buttons go to every page.
void TSetupForm::MovePageHeader(int index) {
  if (index < 0 || index >= settingsPages_.PageCount()) return;
  TTabSheet& page = settingsPages_.Page(index);
  const bool banner = SettingsPageBanner(index).has_value();
  for (const TSetupControlSpec& row : SetupLayout()) {
    if (!row.pageHeader) continue;
    TControl* control = Control(row.name);
    if (!control || !control->Handle()) continue;
    HWND h = control->Handle();
    const String name = row.name;
    if (!headerBoxes_.count(name)) {
      // First placed on a page that has not scrolled yet.
      RECT r{};
      ::GetWindowRect(h, &r);
      ::MapWindowPoints(nullptr, ::GetParent(h), reinterpret_cast<POINT*>(&r), 2);
      headerBoxes_[name] = r;
    }
    if (row.kind == TSetupControlKind::Image && !banner) continue;
    if (row.kind == TSetupControlKind::Label) {
      if (!banner) continue;
      control->SetText(settingsPages_.PageCaption(index));
    }
    const RECT& box = headerBoxes_[name];
    if (::GetParent(h) != page.Handle()) ::SetParent(h, page.Handle());
    ::SetWindowPos(h, HWND_TOP, box.left, box.top - page.ScrollPosition(), 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// The About page's buttons open the maker's pages; the pages' own handlers
// wire the rest (UnwiredButtons names any they left).
void TSetupForm::WireButtons() {
  const struct {
    const char16_t* name;
    TSetupLink link;
  } links[] = {
      {u"Button6", TSetupLink::CheckVersion},
      {u"OpenWeb", TSetupLink::WebSite},
      {u"Button7", TSetupLink::Documentation},
      {u"HelpButton", TSetupLink::SettingsHelp},
  };
  for (const auto& l : links) {
    if (auto* button = ControlAs<TButton>(l.name)) {
      const TSetupLink link = l.link;
      button->OnClick = [this, link] { host_.OpenLink(link); };
    }
  }
  if (auto* banner = ControlAs<TBannerImage>(u"BannerImage"))
    banner->OnClick = [this] { host_.OpenLink(TSetupLink::WebSite); };
}

StringList TSetupForm::UnwiredButtons() const {
  StringList names;
  for (const auto& [name, control] : named_) {
    const auto* button = dynamic_cast<const TButton*>(control.get());
    if (button && !button->OnClick) names.push_back(name);
  }
  return names;
}

String TSetupForm::NameOf(HWND control) const {
  for (const auto& [name, c] : named_)
    if (c && c->Handle() == control) return name;
  return {};
}

void TSetupForm::SetHint(TControl& control, const String& text) {
  if (!control.HandleAllocated()) return;
  if (!tooltip_) {
    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr, nullptr, nullptr);
    if (!tooltip_) return;
  }
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = ::GetParent(control.Handle());
  ti.uId = reinterpret_cast<UINT_PTR>(control.Handle());
  ::SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  if (text.empty()) return;
  std::wstring shown = W(text);
  ti.lpszText = shown.data();
  ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void TSetupForm::Layout() {
  if (!HandleAllocated() || !pages_.HandleAllocated()) return;
  RECT c{};
  ::GetClientRect(Handle(), &c);
  const int m = Scaled(kMargin);
  pages_.SetBounds(m, m, std::max(0, int(c.right) - 2 * m), std::max(0, int(c.bottom) - 2 * m));

  RECT page{};
  ::GetClientRect(pages_.Page(1).Handle(), &page);
  settingsPages_.SetBounds(m, m, std::max(0, int(page.right) - 2 * m), std::max(0, int(page.bottom) - 2 * m));
  LayoutKeywordPage(*this);
}

void TSetupForm::SetEditColor(TControl& edit, std::optional<uint32_t> color) {
  if (!edit.HandleAllocated()) return;
  if (color) editColors_[edit.Handle()] = *color;
  else editColors_.erase(edit.Handle());
  ::InvalidateRect(edit.Handle(), nullptr, TRUE);
}

void TSetupForm::Hook(TTabSheet& page) {
  page.MessageHook = [this](UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    return PageMessage(msg, wp, lp, result);
  };
}

HBRUSH TSetupForm::Brush(uint32_t color) {
  const COLORREF rgb = Rgb(color);
  auto& brush = brushes_[rgb];
  if (!brush) brush.reset(::CreateSolidBrush(rgb));
  return static_cast<HBRUSH>(brush.get());
}

void TSetupForm::SetTextColor(TControl& control, std::optional<COLORREF> color) {
  if (!control.HandleAllocated()) return;
  if (color) textColors_[control.Handle()] = *color;
  else textColors_.erase(control.Handle());
  ::InvalidateRect(control.Handle(), nullptr, TRUE);
}

bool TSetupForm::KeywordEditorHasSelection() const {
  const TControl* panel = Control(u"KeyWordGroupBox");
  return panel && panel->Enabled();
}

// A control with a text colour of its own keeps its background.
bool TSetupForm::PageMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  const bool handled = PaletteMessage(msg, wp, lp, result);
  if (msg != WM_CTLCOLORSTATIC && msg != WM_CTLCOLOREDIT) return handled;
  const auto own = textColors_.find(reinterpret_cast<HWND>(lp));
  if (own == textColors_.end()) return handled;
  HDC dc = reinterpret_cast<HDC>(wp);
  if (!handled) {
    const int back = msg == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE;
    ::SetBkColor(dc, ::GetSysColor(back));
    result = reinterpret_cast<LRESULT>(::GetSysColorBrush(back));
  }
  ::SetTextColor(dc, own->second);
  return true;
}

// Without a palette the system paints; with one, the pages, labels and boxes
// take MainBG, memos LightBG and the input controls InputBG.
bool TSetupForm::PaletteMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (msg == WM_CTLCOLORSTATIC) {
    const auto swatch = values_.colors.find(NameOf(reinterpret_cast<HWND>(lp)));
    if (swatch != values_.colors.end()) {
      const uint32_t color = static_cast<uint32_t>(swatch->second);
      HDC dc = reinterpret_cast<HDC>(wp);
      ::SetBkColor(dc, Rgb(color));
      const COLORREF rgb = Rgb(color);
      const int light = GetRValue(rgb) * 299 + GetGValue(rgb) * 587 + GetBValue(rgb) * 114;
      ::SetTextColor(dc, light > 128000 ? RGB(0, 0, 0) : RGB(255, 255, 255));
      result = reinterpret_cast<LRESULT>(Brush(color));
      return true;
    }
  }
  if (msg == WM_CTLCOLOREDIT) {
    const auto own = editColors_.find(reinterpret_cast<HWND>(lp));
    if (own != editColors_.end()) {
      HDC dc = reinterpret_cast<HDC>(wp);
      ::SetBkColor(dc, Rgb(own->second));
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      result = reinterpret_cast<LRESULT>(Brush(own->second));
      return true;
    }
  }
  if (darkmode_ <= 0) return false;
  switch (msg) {
    case WM_ERASEBKGND: {
      HWND self = ::WindowFromDC(reinterpret_cast<HDC>(wp));
      RECT r{};
      ::GetClientRect(self, &r);
      ::FillRect(reinterpret_cast<HDC>(wp), &r, Brush(colors_.MainBG));
      result = 1;
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wp);
      HWND control = reinterpret_cast<HWND>(lp);
      const String cls = ClassOf(control);
      const LONG style = ::GetWindowLongW(control, GWL_STYLE);
      TPaintedControl kind = TPaintedControl::Other;
      if (SameText(cls, u"Edit"))
        kind = (style & ES_MULTILINE) ? TPaintedControl::Memo : TPaintedControl::Edit;
      else if (SameText(cls, u"ListBox") || SameText(cls, u"ComboLBox"))
        kind = TPaintedControl::ListBox;
      else if (SameText(cls, u"ComboBox"))
        kind = TPaintedControl::ComboBox;
      const uint32_t back = ControlColor(kind, colors_).value_or(colors_.MainBG);
      ::SetBkColor(dc, Rgb(back));
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      result = reinterpret_cast<LRESULT>(Brush(back));
      return true;
    }
  }
  return false;
}

void TSetupForm::SetDarkMode(int32_t index) {
  const TDarkModeApply apply = ApplyDarkMode(index);
  darkmode_ = apply.darkmode;
  // The choice is the setting at once: what else reads the palette (the
  // command fields' token pop-up) takes it while the dialog is open.
  Settings.darkmode = apply.darkmode;
  colors_ = apply.colors;
  const bool own = apply.tabs == TTabDrawing::OwnerDrawn;
  for (TPageControl* pc : {&pages_, &settingsPages_}) {
    if (!pc->HandleAllocated()) continue;
    pc->OnDrawTab = own ? std::function<void(HDC, const RECT&, int, bool)>(
                              [this, pc](HDC dc, const RECT& r, int page, bool active) {
                                DrawPaletteTab(dc, r, pc->PageCaption(page), active, colors_);
                              })
                        : nullptr;
    // Switching owner drawing on and off rebuilds the system's tabs.
    pc->SetOwnerDraw(true);
    if (!own) pc->SetOwnerDraw(false);
    pc->SetPageAreaGrowth(WidensPageArea(darkmode_) ? kPageAreaWiden : 0);
  }
  // The settings pages and the keyword page fill the page areas as they are now.
  Layout();
  // The keyword and index path lists are painted on LightBG; with a palette
  // their column headers are the dialog's own.
  for (const char16_t* name : {u"KeyWordListView", u"ScanListView"})
    if (auto* list = ControlAs<TListView>(name)) list->SetBackColor(Rgb(colors_.LightBG));
  for (const auto& [name, control] : named_) {
    auto* list = dynamic_cast<TListView*>(control.get());
    if (!list) continue;
    if (DrawsOwnHeaders(darkmode_)) {
      list->OnHeaderCustomDraw = [this, list](NMCUSTOMDRAW& cd, LRESULT& result) {
        result = PaletteHeaderCustomDraw(cd, colors_, ::GetSysColor(COLOR_WINDOWTEXT),
                                         TDpi{IsScaledBuild(), ScreenPixelsPerInch()});
        return true;
      };
    } else {
      list->OnHeaderCustomDraw = nullptr;
    }
    if (list->HandleAllocated())
      if (HWND header = ListView_GetHeader(list->Handle())) ::InvalidateRect(header, nullptr, TRUE);
  }
  // Rich edits ask for no colours: they are told theirs.
  const std::optional<COLORREF> richBack =
      HasDarkPalette(darkmode_) ? std::optional<COLORREF>(Rgb(colors_.InputBG)) : std::nullopt;
  for (const auto& [name, control] : named_)
    if (auto* rich = dynamic_cast<TRichEdit*>(control.get())) rich->SetBackColor(richBack);
  if (HandleAllocated()) ::RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// The open dialog takes the palette at once: its pages are rebuilt with the
// new colours behind a frozen window, which then draws once.
void TSetupForm::ChangePalette(int32_t index) {
  if (!HandleAllocated()) return;
  ::SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
  SetDarkMode(index);
  settingsPages_.SetActivePageIndex(-1);
  settingsPages_.SetActivePageIndex(kGeneralPageIndex);
  ::SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

TControl* TSetupForm::Control(StringView name) const {
  const auto it = named_.find(name);
  return it == named_.end() ? nullptr : it->second.get();
}

void TSetupForm::Restore(const TSetupRestore& restore) {
  settingsPages_.SetActivePageIndex(restore.remembered ? restore.settingsPage : kGeneralPageIndex);
  if (restore.bounds) {
    // The remembered place, on the monitor it was on, fitted to that work area.
    const TSetupBounds& b = *restore.bounds;
    const RECT remembered{b.left, b.top, b.left + b.width, b.top + b.height};
    const TSetupBounds fitted = FitToWorkArea(b, WorkAreaOf(::MonitorFromRect(&remembered, MONITOR_DEFAULTTONEAREST)));
    ::SetWindowPos(Handle(), nullptr, fitted.left, fitted.top, fitted.width, fitted.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Maximized only when it shows: a task that never shows the dialog never shows it.
  maximizeOnShow_ = restore.maximized;
}

TSetupFocus TSetupForm::FocusKind() const {
  HWND focus = ::GetFocus();
  if (!focus) return TSetupFocus::Elsewhere;
  if (const TControl* hotkey = Control(u"HotkeyText"); hotkey && hotkey->Handle() == focus)
    return TSetupFocus::HotkeyText;
  // The panel's controls sit on the page over the panel's frame; a combo
  // box's edit is the combo box's child.
  for (HWND c : keywordPanel_)
    if (focus == c || ::IsChild(c, focus)) return TSetupFocus::OnKeywordPanel;
  return TSetupFocus::Elsewhere;
}

// The dialog sees keys before its controls do.
bool TSetupForm::PreviewKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
  if (msg.hwnd != Handle() && !::IsChild(Handle(), msg.hwnd)) return false;
  // An open drop-down list closes first.
  HWND focus = ::GetFocus();
  if (focus && ::SendMessageW(focus, CB_GETDROPPEDSTATE, 0, 0)) return false;
  if (!SetupKeyCloses(u'\x1B', FocusKind())) return false;
  Close();
  return true;
}

void TSetupForm::Close() { closing_ = true; }

TSetupClosingState TSetupForm::ShowModal(HWND owner) {
  closing_ = false;
  const bool disableOwner = owner && ::IsWindowEnabled(owner);
  if (disableOwner) ::EnableWindow(owner, FALSE);
  if (maximizeOnShow_) ::ShowWindow(Handle(), SW_SHOWMAXIMIZED);
  else if (!::IsZoomed(Handle())) Show(SW_SHOW);
  ::SetForegroundWindow(Handle());
  if (focusOnShow_ && focusOnShow_->HandleAllocated() && ::IsWindowVisible(focusOnShow_->Handle()) &&
      ::IsWindowEnabled(focusOnShow_->Handle()))
    focusOnShow_->SetFocus();
  focusOnShow_ = nullptr;
  if (OnShown) {
    auto shown = std::move(OnShown);
    OnShown = nullptr;
    shown();
  }
  RunModalLoop(Handle(), [this] { return closing_; }, [this](const MSG& msg) { return PreviewKey(msg); });
  TSetupClosingState state;
  if (HandleAllocated()) {
    state.maximized = ::IsZoomed(Handle()) != FALSE;
    // The window's own rectangle, in screen coordinates, as Restore places it;
    // a maximized or minimized dialog gives its normal place, which the
    // placement keeps relative to the work area.
    RECT n{};
    if (::IsZoomed(Handle()) || ::IsIconic(Handle())) {
      WINDOWPLACEMENT wp{};
      wp.length = sizeof wp;
      ::GetWindowPlacement(Handle(), &wp);
      n = wp.rcNormalPosition;
      const TSetupBounds work = WorkAreaOf(::MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST));
      ::OffsetRect(&n, work.left, work.top);
    } else {
      ::GetWindowRect(Handle(), &n);
    }
    state.bounds = {int(n.left), int(n.top), int(n.right - n.left), int(n.bottom - n.top)};
    state.settingsPage = settingsPages_.ActivePageIndex();
  }
  // The owner takes the activation back before the dialog goes.
  if (disableOwner) ::EnableWindow(owner, TRUE);
  Hide();
  return state;
}

LRESULT TSetupForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      // Never more than the work area it is fitted to.
      const SIZE designed = DesignedWindowSize();
      const TSetupBounds work = WorkAreaOf(::MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST));
      info->ptMinTrackSize = {std::min(int(designed.cx), work.width), std::min(int(designed.cy), work.height)};
      return 0;
    }
    case WM_CLOSE:
      Close();
      return 0;
    case kMsgApplyPalette:
      ChangePalette(int32_t(wp));
      return 0;
    case WM_COMMAND:
      // Esc through the dialog manager: the key rule decides.
      if (LOWORD(wp) == IDCANCEL && lp == 0) {
        if (SetupKeyCloses(u'\x1B', FocusKind())) Close();
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      if (darkmode_ > 0) {
        RECT r{};
        ::GetClientRect(Handle(), &r);
        ::FillRect(reinterpret_cast<HDC>(wp), &r, Brush(colors_.MainBG));
        return 1;
      }
      break;
  }
  return TForm::OnMessage(msg, wp, lp);
}

}  // namespace qx
