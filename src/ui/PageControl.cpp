/*
 * Keeps a tab control and its stack of page windows in step. Pages are numbered in order of
 * creation and tabs by what is visible, so the two indexes drift apart once a tab is hidden;
 * TabIndexOfPage and PageOfTab translate between them. ShowPage alone changes active_, whether the
 * request comes from code or from a tab click through OnParentNotify. Changes of size, font, tabs
 * or growth end in Layout, which fits the pages to the display area.
 */
#include "ui/PageControl.h"

#include <algorithm>

#include "ui/Subclass.h"
#include "ui/WinText.h"

namespace qx {

LRESULT TTabSheet::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT hooked = 0;
  // A hook that answers a message ends it here: answering WM_SIZE, for example, also skips the
  // scroll bar update below.
  if (MessageHook && MessageHook(msg, wp, lp, hooked)) return hooked;
  // The page hands its font to the controls created on it.
  switch (msg) {
    case WM_SIZE:
      UpdateScrollBar();
      break;
    case WM_VSCROLL: {
      SCROLLINFO si{sizeof si, SIF_ALL};
      ::GetScrollInfo(Handle(), SB_VERT, &si);
      int pos = si.nPos;
      const int line = 20;
      switch (LOWORD(wp)) {
        case SB_LINEUP: pos -= line; break;
        case SB_LINEDOWN: pos += line; break;
        case SB_PAGEUP: pos -= int(si.nPage); break;
        case SB_PAGEDOWN: pos += int(si.nPage); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        case SB_TOP: pos = 0; break;
        case SB_BOTTOM: pos = si.nMax; break;
      }
      ScrollTo(pos);
      return 0;
    }
    case WM_MOUSEWHEEL:
      if (contentHeight_ > 0) {
        // One wheel notch is WHEEL_DELTA and moves 40 pixels. Turning the wheel away from the user
        // gives a positive delta, which must lower the position.
        ScrollTo(scroll_ - GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * 40);
        return 0;
      }
      break;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
  }
  return TForm::OnMessage(msg, wp, lp);
}

void TTabSheet::SetContentHeight(int height) {
  contentHeight_ = height;
  UpdateScrollBar();
}

// Content of 500 in a page 200 high gives a range up to 500 with a thumb of 200. The closing
// ScrollTo clamps the old position again: a page scrolled to 300 that grows to 350 high drops back
// to 150.
void TTabSheet::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  RECT r{};
  ::GetClientRect(Handle(), &r);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL};
  si.nMin = 0;
  si.nMax = contentHeight_ > r.bottom ? contentHeight_ : 0;
  si.nPage = contentHeight_ > r.bottom ? UINT(r.bottom) : 0;
  ::SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
  ::ShowScrollBar(Handle(), SB_VERT, contentHeight_ > r.bottom);
  ScrollTo(scroll_);
}

void TTabSheet::ScrollTo(int position) {
  RECT r{};
  ::GetClientRect(Handle(), &r);
  const int most = std::max(0, contentHeight_ - int(r.bottom));
  position = std::clamp(position, 0, most);
  if (position == scroll_) return;
  ::ScrollWindowEx(Handle(), 0, scroll_ - position, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  // Updated after the window has scrolled, because the shift is the old position less the new:
  // going from 40 to 100 moves the child controls by -60, which is up.
  scroll_ = position;
  SCROLLINFO si{sizeof si, SIF_POS};
  si.nPos = position;
  ::SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

TPageControl::~TPageControl() {
  // The pages are child windows of the tab control: end them first, while
  // the objects they are bound to still exist.
  for (auto& p : pages_) p->DestroyHandle();
}

TTabSheet* TPageControl::AddPage(const String& caption) {
  if (!HandleAllocated()) return nullptr;
  // The constructor is private to this friend class, so make_unique could not reach it.
  // PageCount() is the new page's index because the page joins pages_ further down.
  auto page = std::unique_ptr<TTabSheet>(new TTabSheet(*this, PageCount()));
  // Created hidden and without size. A failure returns before pages_ and captions_ change, so both
  // stay the same length.
  if (!page->CreateHandle(L"TTabSheet", caption, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT,
                          Handle(), 0, 0, 0, 0))
    return nullptr;
  ::SendMessageW(page->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  pages_.push_back(std::move(page));
  captions_.push_back(caption);
  RebuildTabs();
  if (active_ < 0) ShowPage(0);
  Layout();
  return pages_.back().get();
}

String TPageControl::PageCaption(int index) const {
  return index >= 0 && index < PageCount() ? captions_[static_cast<size_t>(index)] : String();
}

void TPageControl::SetTabVisible(int index, bool visible) {
  if (index < 0 || index >= PageCount() || Page(index).tabVisible_ == visible) return;
  // Hiding the active page's tab leaves the page showing; RebuildTabs then selects no tab.
  Page(index).tabVisible_ = visible;
  RebuildTabs();
  Layout();
}

int TPageControl::TabIndexOfPage(int index) const {
  if (index < 0 || index >= PageCount() || !Page(index).tabVisible_) return -1;
  int tab = 0;
  for (int i = 0; i < index; ++i)
    if (Page(i).tabVisible_) ++tab;
  return tab;
}

// Counts tab down over the visible pages. With the second of three pages hidden, tab 1 passes page
// 1 without counting it and gives page 2; a tab beyond the last visible one gives -1.
int TPageControl::PageOfTab(int tab) const {
  if (tab < 0) return -1;
  for (int i = 0; i < PageCount(); ++i)
    if (Page(i).tabVisible_ && tab-- == 0) return i;
  return -1;
}

void TPageControl::RebuildTabs() {
  Send(TCM_DELETEALLITEMS);
  int tab = 0;
  for (int i = 0; i < PageCount(); ++i) {
    if (!Page(i).tabVisible_) continue;
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(W(captions_[static_cast<size_t>(i)]));
    Send(TCM_INSERTITEMW, static_cast<WPARAM>(tab++), reinterpret_cast<LPARAM>(&item));
  }
  Send(TCM_SETCURSEL, static_cast<WPARAM>(TabIndexOfPage(active_)));
}

void TPageControl::SetActivePageIndex(int index) {
  if (index < -1 || index >= PageCount()) return;
  ShowPage(index);
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so OnChange stays silent for changes made in code.
  Send(TCM_SETCURSEL, static_cast<WPARAM>(TabIndexOfPage(index)));
}

void TPageControl::ShowPage(int index) {
  if (index == active_) return;
  // The new page shows before the old one hides, so nothing flickers through.
  if (index >= 0) ::ShowWindow(Page(index).Handle(), SW_SHOW);
  if (active_ >= 0) ::ShowWindow(Page(active_).Handle(), SW_HIDE);
  // Set before OnShow runs, so a callback that asks for the active page gets the new one.
  active_ = index;
  if (index >= 0 && Page(index).OnShow) Page(index).OnShow();
}

void TPageControl::Layout() {
  if (!HandleAllocated()) return;
  RECT r;
  ::GetClientRect(Handle(), &r);
  Send(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  for (auto& p : pages_) ::MoveWindow(p->Handle(), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void TPageControl::SetOwnerDraw(bool ownerDraw) {
  if (!HandleAllocated()) return;
  const LONG style = ::GetWindowLongW(Handle(), GWL_STYLE);
  ::SetWindowLongW(Handle(), GWL_STYLE, ownerDraw ? style | TCS_OWNERDRAWFIXED : style & ~TCS_OWNERDRAWFIXED);
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TPageControl::SetPageAreaGrowth(int pixels) {
  if (pixels == growth_) return;
  growth_ = pixels;
  Layout();
}

bool TPageControl::OnParentNotify(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
  if (msg == WM_DRAWITEM) {
    const auto& d = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    const int page = PageOfTab(static_cast<int>(d.itemID));
    if (!OnDrawTab || page < 0) return false;
    OnDrawTab(d.hDC, d.rcItem, page, page == active_);
    result = TRUE;
    return true;
  }
  if (msg != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lp)->code != TCN_SELCHANGE) return false;
  // By the time TCN_SELCHANGE arrives the control has already switched tabs, so its current
  // selection is the user's choice.
  const int page = PageOfTab(static_cast<int>(Send(TCM_GETCURSEL)));
  if (page >= 0 && page != active_) {
    ShowPage(page);
    if (OnChange) OnChange();
  }
  result = 0;
  return true;
}

bool TPageControl::OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_SIZE:
      result = DefSubclass(Handle(), msg, wp, lp);
      Layout();
      return true;
    case WM_SETFONT:
      result = DefSubclass(Handle(), msg, wp, lp);
      for (auto& p : pages_) ::SendMessageW(p->Handle(), WM_SETFONT, wp, FALSE);
      Layout();  // the tabs' height follows the font
      return true;
    case TCM_ADJUSTRECT: {
      if (growth_ == 0 || lp == 0) return false;
      // wp TRUE: the window rectangle for a display rectangle, which is the
      // system's one grown; FALSE: the display rectangle of a window rectangle.
      auto& r = *reinterpret_cast<RECT*>(lp);
      // With growth 4, a wanted page area from 10 to 110 goes to the system as 14 to 106. The
      // other way, a system answer of 14 to 106 comes back as 10 to 110.
      if (wp) ::InflateRect(&r, -growth_, -growth_);
      result = DefSubclass(Handle(), msg, wp, lp);
      if (!wp) ::InflateRect(&r, growth_, growth_);
      return true;
    }
  }
  return false;
}

}  // namespace qx
