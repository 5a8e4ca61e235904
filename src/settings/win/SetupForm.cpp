#include "settings/win/SetupForm.h"

#include "settings/win/SetupPaletteDraw_win.h"
#include "support/tools.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace qx {

TSetupForm* SetupForm = nullptr;

namespace {

constexpr int kPagesId = 1000;
constexpr int kSettingsPagesId = 1001;
constexpr int kAboutMemoId = 1002;
constexpr int kCheckVersionId = 1003;
constexpr int kWebsiteId = 1004;
constexpr int kHelpId = 1005;
constexpr int kKeywordsNoteId = 1006;
constexpr int kMargin = 6;
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 25;

int Scaled(int v) { return ScaleDpi(v); }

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
  RECT r{0, 0, Scaled(kSetupClientWidth), Scaled(kSetupClientHeight)};
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_CONTROLPARENT;
  ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.left + std::max(0, (work.right - work.left - w) / 2);
  const int y = work.top + std::max(0, (work.bottom - work.top - h) / 2);
  if (!CreateHandle(reinterpret_cast<const wchar_t*>(kSetupFormClass), kSetupFormCaption, style, exStyle, owner, x, y,
                    w, h))
    return false;
  font_.reset(::CreateFontW(-MulDivNearest(-kSetupFontHeight, ScreenPixelsPerInch(), 96), 0, 0, 0, FW_NORMAL, 0, 0,
                            0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH, W(String(kSetupFontName))));
  ::SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  CreatePages();
  SetDarkMode(darkmode);
  Layout();
  SetupForm = this;
  return true;
}

void TSetupForm::CreatePages() {
  pages_.Create(Handle(), kPagesId, 0, 0, 10, 10);
  pages_.SetFont(font_.get());
  for (const TSetupPage& page : kSetupOuterPages) {
    if (TTabSheet* sheet = pages_.AddPage(page.caption)) Hook(*sheet);
  }
  for (int i = 0; i < pages_.PageCount(); ++i) pages_.SetTabVisible(i, kSetupOuterPages[size_t(i)].tabShown);

  TTabSheet& settings = pages_.Page(1);
  settingsPages_.Create(settings.Handle(), kSettingsPagesId, 0, 0, 10, 10);
  settingsPages_.SetFont(font_.get());
  for (const TSetupPage& page : kSetupSettingsPages) {
    if (TTabSheet* sheet = settingsPages_.AddPage(page.caption)) Hook(*sheet);
  }
  settingsPages_.SetActivePageIndex(kGeneralPageIndex);

  // The keyword list and its editor come with their own work; until then the
  // page says so rather than looking empty.
  auto note = std::make_unique<TLabel>();
  note->Create(pages_.Page(0).Handle(), kKeywordsNoteId, Scaled(12), Scaled(12), Scaled(600), Scaled(20));
  note->SetText(u"The keyword list and the keyword editor are not available yet.");
  Keep(u"KeywordsNotAvailableLabel", std::move(note));

  CreateAboutPage();
  pages_.SetActivePageIndex(0);
}

void TSetupForm::CreateAboutPage() {
  HWND about = pages_.Page(2).Handle();
  aboutMemo_.Create(about, kAboutMemoId, 0, 0, 10, 10, WS_VSCROLL | ES_READONLY);
  aboutMemo_.SetReadOnly(true);
  const struct {
    TButton& button;
    int id;
    const char16_t* caption;
    TSetupLink link;
  } buttons[] = {
      {checkVersionButton_, kCheckVersionId, u"Check for new version", TSetupLink::CheckVersion},
      {websiteButton_, kWebsiteId, u"Open Website", TSetupLink::WebSite},
      {helpButton_, kHelpId, u"Help", TSetupLink::Documentation},
  };
  for (const auto& b : buttons) {
    b.button.Create(about, b.id, 0, 0, 10, 10);
    b.button.SetText(b.caption);
    const TSetupLink link = b.link;
    b.button.OnClick = [this, link] { host_.OpenLink(link); };
  }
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

  RECT about{};
  ::GetClientRect(pages_.Page(2).Handle(), &about);
  const int bw = Scaled(kButtonWidth), bh = Scaled(kButtonHeight);
  const int buttonsTop = std::max(m, int(about.bottom) - m - bh);
  aboutMemo_.SetBounds(m, m, std::max(0, int(about.right) - 2 * m), std::max(0, buttonsTop - 2 * m));
  int x = m;
  for (TButton* b : {&checkVersionButton_, &websiteButton_, &helpButton_}) {
    b->SetBounds(x, buttonsTop, bw, bh);
    x += bw + m;
  }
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

// Without a palette the system paints; with one, the pages, labels and boxes
// take MainBG, memos LightBG and the input controls InputBG.
bool TSetupForm::PageMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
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
  }
  if (HandleAllocated()) ::RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

TControl* TSetupForm::Control(StringView name) const {
  const auto it = named_.find(name);
  return it == named_.end() ? nullptr : it->second.get();
}

void TSetupForm::Restore(const TSetupRestore& restore) {
  settingsPages_.SetActivePageIndex(restore.remembered ? restore.settingsPage : kGeneralPageIndex);
  if (restore.bounds) {
    const TSetupBounds& b = *restore.bounds;
    ::SetWindowPos(Handle(), nullptr, b.left, b.top, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (restore.maximized) ::ShowWindow(Handle(), SW_MAXIMIZE);
}

TSetupFocus TSetupForm::FocusKind() const {
  HWND focus = ::GetFocus();
  if (!focus) return TSetupFocus::Elsewhere;
  if (const TControl* hotkey = Control(u"HotkeyText"); hotkey && hotkey->Handle() == focus)
    return TSetupFocus::HotkeyText;
  if (const TControl* panel = Control(u"KeyWordGroupBox"); panel && ::GetParent(focus) == panel->Handle())
    return TSetupFocus::OnKeywordPanel;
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
  if (!::IsZoomed(Handle())) Show(SW_SHOW);
  ::SetForegroundWindow(Handle());
  MSG msg;
  while (!closing_ && HandleAllocated()) {
    const BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop ends too
      break;
    }
    if (r == -1) break;
    if (PreviewKey(msg)) continue;
    if (!::IsDialogMessageW(Handle(), &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  TSetupClosingState state;
  if (HandleAllocated()) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ::GetWindowPlacement(Handle(), &wp);
    state.maximized = ::IsZoomed(Handle()) != FALSE;
    const RECT& n = wp.rcNormalPosition;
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
      info->ptMinTrackSize = {Scaled(kSetupMinWidth), Scaled(kSetupMinHeight)};
      return 0;
    }
    case WM_CLOSE:
      Close();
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
