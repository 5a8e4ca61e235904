/*
 * Shows a drop-down window with an owner-drawn suggestion list above a footer of one or two text
 * lines. ShowAt stores the anchor control and the y position, then UpdateItems fills the list,
 * measures the texts, lays the window out and gives the list the focus. Keys, wheel and mouse
 * moves over the list arrive through the subclass procedure in HandleListMessage, while OnMessage
 * paints, draws rows and receives the list's selection notices. The two handlers share
 * mouseClicked_, which separates a click from a key move, and hoverIndex_, which DrawItem reads.
 * Choices and refresh requests leave through OnSelect, OnSoftSelect and OnUpdate.
 */
#include "support/win/AutocompletePopup.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "support/ListControls.h"
#include "support/tools.h"
#include "ui/Dpi.h"
#include "ui/PaintScope.h"
#include "ui/Subclass.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// Together with ListProc this id names the subclass, so installing and removing must use the same
// pair.
constexpr UINT_PTR kListSubclassId = 0x51584143;  // "QXAC"
constexpr int kListId = 100;
// Posted back from the thread pool once the Ctrl+Space wait is over.
constexpr UINT WM_QX_POPUP_UPDATE = WM_APP + 0x121;

// Written by UpdateItems after each layout and read by PaintPopup and the footer click test; 0
// until the first layout.
int gFooterLineHeight = 0;

void FillSolid(HDC dc, const RECT& r, COLORREF c) {
  UniqueGdiObject brush(::CreateSolidBrush(c));
  ::FillRect(dc, &r, static_cast<HBRUSH>(brush.get()));
}

COLORREF Shade(COLORREF c, double amount) { return static_cast<COLORREF>(ContrastShade(c, amount)); }

// Measures with the font currently selected into dc, so callers select font_ first. A failed
// measurement leaves 0 by 0.
SIZE TextSize(HDC dc, const String& s) {
  SIZE sz{};
  ::GetTextExtentPoint32W(dc, W(s), static_cast<int>(s.size()), &sz);
  return sz;
}

}  // namespace

// --- TNoScrollListBox ---------------------------------------------------------

TNoScrollListBox::~TNoScrollListBox() {
  // Destroying the parent also destroys this child window, so the stored handle may already be
  // dead by now.
  if (handle_ && ::IsWindow(handle_)) ::DestroyWindow(handle_);
}

// A second call keeps the existing window and ignores the new arguments. The 10 by 10 size is a
// placeholder until the owner moves the list.
bool TNoScrollListBox::Create(HWND parent, int id, DWORD extraStyle) {
  if (handle_) return true;
  handle_ = ::CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | extraStyle, 0, 0, 10, 10, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              ::GetModuleHandleW(nullptr), nullptr);
  return handle_ != nullptr;
}
int TNoScrollListBox::Count() const {
  return handle_ ? static_cast<int>(::SendMessageW(handle_, LB_GETCOUNT, 0, 0)) : 0;
}
// Gives an empty text for a missing window or an index the list box rejects.
String TNoScrollListBox::Item(int index) const {
  if (!handle_) return {};
  const LRESULT len = ::SendMessageW(handle_, LB_GETTEXTLEN, index, 0);
  if (len == LB_ERR) return {};
  // LB_GETTEXTLEN does not count the terminator that LB_GETTEXT writes, hence the extra character.
  std::wstring buf(static_cast<size_t>(len) + 1, L'\0');
  const LRESULT got = ::SendMessageW(handle_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buf.data()));
  return got == LB_ERR ? String() : FromW(buf.data(), static_cast<size_t>(got));
}
// LB_GETCURSEL answers LB_ERR, which is -1, when nothing is selected, so both cases read as -1.
int TNoScrollListBox::ItemIndex() const {
  return handle_ ? static_cast<int>(::SendMessageW(handle_, LB_GETCURSEL, 0, 0)) : -1;
}
void TNoScrollListBox::SetItemIndex(int index) {
  if (handle_) ::SendMessageW(handle_, LB_SETCURSEL, index, 0);
}
void TNoScrollListBox::SetTopIndex(int index) {
  if (handle_) ::SendMessageW(handle_, LB_SETTOPINDEX, index, 0);
}
void TNoScrollListBox::SetItemHeight(int h) {
  if (handle_) ::SendMessageW(handle_, LB_SETITEMHEIGHT, 0, MAKELPARAM(h, 0));
}
// Drawing is off during the refill to avoid a repaint per row. Turning it on again does not
// repaint by itself; UpdateItems invalidates the list afterwards.
void TNoScrollListBox::SetItems(const std::vector<String>& items) {
  if (!handle_) return;
  ::SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(handle_, LB_RESETCONTENT, 0, 0);
  for (const String& s : items) ::SendMessageW(handle_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(s)));
  ::SendMessageW(handle_, WM_SETREDRAW, TRUE, 0);
}
int TNoScrollListBox::ItemAt(int x, int y) const {
  if (!handle_) return -1;
  RECT rc{};
  ::GetClientRect(handle_, &rc);
  // Points outside are refused first, because LB_ITEMFROMPOINT answers with the nearest item and
  // takes its coordinates as 16-bit halves.
  if (x < 0 || y < 0 || x >= rc.right || y >= rc.bottom) return -1;
  const LRESULT r = ::SendMessageW(handle_, LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
  if (HIWORD(r)) return -1;
  const int idx = LOWORD(r);
  // On an empty list Count is 0, so whatever index came back turns into -1.
  return idx < Count() ? idx : -1;
}

// --- TAutocompletePopup --------------------------------------------------------

TAutocompletePopup::TAutocompletePopup(HWND owner) {
  // When either window cannot be created the constructor stops early, which is why later methods
  // test the handles before use.
  if (!CreateHandle(L"TAutocompletePopup", String(), WS_POPUP | WS_CLIPCHILDREN,
                    WS_EX_TOPMOST | WS_EX_TOOLWINDOW, owner, 0, 0, 120, 100))
    return;
  // The class is ours alone; it carries the drop shadow.
  const ULONG_PTR cls = ::GetClassLongPtrW(Handle(), GCL_STYLE);
  ::SetClassLongPtrW(Handle(), GCL_STYLE, cls | CS_DROPSHADOW);
  if (!list_.Create(Handle(), kListId, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT))
    return;
  // The subclass keeps this raw pointer and ListProc casts it back, so the object must stay at its
  // address while the list window is subclassed.
  SetSubclass(list_.Handle(), &TAutocompletePopup::ListProc, kListSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
  ApplyFont();
  list_.SetItemHeight(S(18));
}

TAutocompletePopup::~TAutocompletePopup() {
  // Unhooked before the windows go, so that their closing messages do not reach an object being
  // destroyed. DestroyHandle then takes the child list with it, and the list's own destructor
  // finds no window left.
  if (list_.Handle() && ::IsWindow(list_.Handle()))
    RemoveSubclass(list_.Handle(), &TAutocompletePopup::ListProc, kListSubclassId);
  DestroyHandle();
}

int TAutocompletePopup::CurrentDpi() const {
  if (!HighDpiBuild || !Handle()) return 96;
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up once at run time because older Windows versions lack this function; a direct import
  // would keep the program from starting there.
  static const auto fn = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  const int dpi = fn ? static_cast<int>(fn(Handle())) : ScreenPixelsPerInch();
  return dpi > 0 ? dpi : 96;
}

// Scales a size written for 96 DPI: at 144 DPI, S(18) is 18 * 144 / 96 = 27.
int TAutocompletePopup::S(int v) const { return MulDivNearest(v, CurrentDpi(), 96); }

void TAutocompletePopup::ApplyFont() {
  LOGFONTW lf{};
  // A negative height asks for character height rather than cell height. The size is in points, 72
  // to the inch: 9 points at 96 DPI give -12.
  lf.lfHeight = -MulDivNearest(fontSize_, CurrentDpi(), 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  wcscpy_s(lf.lfFaceName, L"Segoe UI");
  UniqueGdiObject font(::CreateFontIndirectW(&lf));
  if (!font) return;
  // The list gets the new font before the assignment below releases the old one, so it does not
  // hold a deleted handle. If creation failed, the old font stays in use.
  if (list_.Handle()) ::SendMessageW(list_.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  font_ = std::move(font);
}

void TAutocompletePopup::SetBorderColor(COLORREF c) {
  borderColor_ = c;
  if (Handle()) ::InvalidateRect(Handle(), nullptr, FALSE);
}

void TAutocompletePopup::SetBackgroundColor(COLORREF c) {
  backgroundColor_ = c;
  if (Handle()) ::InvalidateRect(Handle(), nullptr, FALSE);
  // The rows are filled with this colour too, so the list needs its own repaint.
  if (list_.Handle()) ::InvalidateRect(list_.Handle(), nullptr, TRUE);
}

void TAutocompletePopup::SetFontColor(COLORREF c) {
  fontColor_ = c;
  if (Handle()) ::InvalidateRect(Handle(), nullptr, FALSE);
  if (list_.Handle()) ::InvalidateRect(list_.Handle(), nullptr, TRUE);
}

// The font is rebuilt on each showing, so a changed DPI takes effect. The anchor fields must be
// set before UpdateItems, which positions the window from them.
void TAutocompletePopup::ShowAt(HWND control, const std::vector<String>& suggestions, int y,
                                const String& contextText, const String& extraContextText) {
  ApplyFont();
  showAtControl_ = control;
  showAtY_ = y;
  hoverIndex_ = -1;
  UpdateItems(suggestions, contextText, extraContextText);
}

// Can also be called alone to refresh the contents; it then reuses the anchor and y of the last
// ShowAt, and shows and activates the window again.
void TAutocompletePopup::UpdateItems(const std::vector<String>& suggestions, const String& contextText,
                                     const String& extraContextText) {
  if (!Handle()) return;
  contextText_ = contextText;
  extraContextText_ = extraContextText;
  hoverIndex_ = -1;
  list_.SetItems(suggestions);

  TPopupMeasures m;
  m.dpi = CurrentDpi();
  m.count = static_cast<int>(suggestions.size());
  m.hasExtra = !extraContextText.empty();
  if (HDC dc = ::GetDC(Handle())) {
    // Without this selection the widths would be those of the DC's default font and the layout
    // would not fit the drawn text.
    HGDIOBJ old = ::SelectObject(dc, font_.get());
    for (const String& s : suggestions) {
      const SIZE sz = TextSize(dc, s);
      m.widestSuggestion = std::max<int>(m.widestSuggestion, sz.cx);
      m.tallestSuggestion = std::max<int>(m.tallestSuggestion, sz.cy);
    }
    m.contextWidth = TextSize(dc, contextText).cx;
    m.extraWidth = TextSize(dc, extraContextText).cx;
    // A fixed sample gives the layout a line height that does not depend on the suggestions, even
    // when there are none.
    m.referenceHeight = TextSize(dc, u"0aGAgW$").cy;
    ::SelectObject(dc, old);
    ::ReleaseDC(Handle(), dc);
  }
  const TPopupLayout l = ComputePopupLayout(m);
  gFooterLineHeight = l.footerLineHeight;

  int x = 0;
  // The left edge follows the anchor control; if that window is gone, the popup keeps its present
  // x.
  if (showAtControl_ && ::IsWindow(showAtControl_)) {
    RECT wr{};
    ::GetWindowRect(showAtControl_, &wr);
    x = wr.left;
  } else {
    RECT wr{};
    ::GetWindowRect(Handle(), &wr);
    x = wr.left;
  }
  ::SetWindowPos(Handle(), HWND_TOPMOST, x, showAtY_, l.width, l.height, SWP_NOACTIVATE);
  list_.SetItemHeight(l.itemHeight);
  ::MoveWindow(list_.Handle(), l.list.left, l.list.top, l.list.right - l.list.left,
               l.list.bottom - l.list.top, TRUE);
  // Starting without a selection makes PopupKeyAction see "nothing chosen" until the user moves to
  // a row.
  list_.SetItemIndex(-1);

  ::ShowWindow(Handle(), SW_SHOW);
  ::SetForegroundWindow(Handle());
  ::SetActiveWindow(Handle());
  ::SetFocus(list_.Handle());
  ::InvalidateRect(Handle(), nullptr, TRUE);
  ::InvalidateRect(list_.Handle(), nullptr, TRUE);
}

// Hides without destroying, so the items and footer texts remain for the next showing.
void TAutocompletePopup::HidePopup() {
  if (Handle()) ::ShowWindow(Handle(), SW_HIDE);
}

void TAutocompletePopup::Raise(const TNotifyEvent& ev) {
  if (ev) ev(*this);
}

namespace {

// Runs on a pool thread: waits, then hands the update back to the popup.
void CALLBACK DelayedPopupUpdate(PTP_CALLBACK_INSTANCE, void* ctx) {
  // Takes over the handle copy allocated by ScheduleUpdate and frees it on return. Just the window
  // handle crosses threads; the popup object is not touched here.
  std::unique_ptr<HWND> hwnd(static_cast<HWND*>(ctx));
  ::Sleep(25);
  ::PostMessageW(*hwnd, WM_QX_POPUP_UPDATE, 0, 0);
}

}  // namespace

void TAutocompletePopup::ScheduleUpdate() {
  // The wait runs on a pool thread; the event itself comes back to the thread
  // that owns the popup through its message queue.
  auto* target = new HWND(Handle());
  if (!::TrySubmitThreadpoolCallback(&DelayedPopupUpdate, target, nullptr)) {
    // The callback will not run in this case, so the copy is freed here and the update is posted
    // without the wait.
    delete target;
    ::PostMessageW(Handle(), WM_QX_POPUP_UPDATE, 0, 0);
  }
}

void TAutocompletePopup::PaintPopup(HDC dc) {
  RECT rc{};
  ::GetClientRect(Handle(), &rc);
  // The background comes first, since it would cover the border and footer drawn after it.
  FillSolid(dc, rc, backgroundColor_);
  {
    UniqueGdiObject border(::CreateSolidBrush(borderColor_));
    ::FrameRect(dc, &rc, static_cast<HBRUSH>(border.get()));
  }
  const int footer = gFooterLineHeight;
  const bool hasExtra = !extraContextText_.empty();
  const TPopupFooter f = ComputePopupFooter(rc.bottom, footer, hasExtra);
  HGDIOBJ oldFont = ::SelectObject(dc, font_.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, Shade(fontColor_, 150));
  ::TextOutW(dc, S(10), f.contextY, W(contextText_), static_cast<int>(contextText_.size()));
  if (hasExtra)
    ::TextOutW(dc, S(10), f.extraY, W(extraContextText_), static_cast<int>(extraContextText_.size()));
  ::SelectObject(dc, oldFont);
  RECT line{S(10), f.separatorY, rc.right - S(10), f.separatorY + 1};
  // The line is inset on both sides; at 96 DPI a client width of 20 or less leaves nothing to
  // draw.
  if (line.right > line.left) FillSolid(dc, line, Shade(backgroundColor_, 40));
}

void TAutocompletePopup::DrawItem(const DRAWITEMSTRUCT& dis) {
  // An item id of -1 means the list box has no row to draw, as when it is empty, so the area just
  // gets the background.
  if (static_cast<int>(dis.itemID) < 0) {
    FillSolid(dis.hDC, dis.rcItem, backgroundColor_);
    return;
  }
  const int index = static_cast<int>(dis.itemID);
  const bool focused = (dis.itemState & ODS_FOCUS) != 0;
  COLORREF fill = backgroundColor_;
  // Hover wins over focus: a focused row under the mouse gets the lighter hover shade but keeps
  // its focus rectangle.
  if (index == hoverIndex_) fill = Shade(backgroundColor_, 23);
  else if (focused) fill = Shade(backgroundColor_, 70);
  FillSolid(dis.hDC, dis.rcItem, fill);
  ::SetBkMode(dis.hDC, TRANSPARENT);
  ::SetTextColor(dis.hDC, fontColor_);
  const String text = list_.Item(index);
  ::TextOutW(dis.hDC, dis.rcItem.left + S(8), dis.rcItem.top + S(2), W(text), static_cast<int>(text.size()));
  // DrawFocusRect inverts pixels, so it comes after the fill; drawing it twice on the same pixels
  // would erase it.
  if (focused) ::DrawFocusRect(dis.hDC, &dis.rcItem);
}

LRESULT TAutocompletePopup::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      // Claims the erase as done, because WM_PAINT covers the whole client area anyway.
      return 1;
    case WM_PAINT: {
      const PaintScope paint(Handle());
      HDC dc = paint.Dc();
      RECT rc{};
      ::GetClientRect(Handle(), &rc);
      // Painted off-screen first, so the footer never flickers.
      HDC mem = ::CreateCompatibleDC(dc);
      HBITMAP bmp = ::CreateCompatibleBitmap(dc, std::max<LONG>(rc.right, 1), std::max<LONG>(rc.bottom, 1));
      HGDIOBJ old = ::SelectObject(mem, bmp);
      PaintPopup(mem);
      ::BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
      ::SelectObject(mem, old);
      ::DeleteObject(bmp);
      ::DeleteDC(mem);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintPopup(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (dis && dis->hwndItem == list_.Handle()) {
        DrawItem(*dis);
        return TRUE;
      }
      break;
    }
    case WM_COMMAND:
      // LB_SETCURSEL sends no such notice, so the wheel handler can move the selection without
      // getting here.
      if (reinterpret_cast<HWND>(lp) == list_.Handle() && HIWORD(wp) == LBN_SELCHANGE) {
        // Only a mouse click chooses; moving the selection with keys does not.
        if (mouseClicked_) {
          Raise(OnSelect);
          HidePopup();
        }
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      RECT rc{};
      ::GetClientRect(Handle(), &rc);
      const int y = static_cast<short>(HIWORD(lp));
      // A right click refreshes anywhere, other buttons just in the footer. With a bottom of 200
      // and a line height of 20, that means y from 184 on.
      if (msg == WM_RBUTTONDOWN || y > rc.bottom - gFooterLineHeight + 3) Raise(OnUpdate);
      return 0;
    }
    case WM_ACTIVATE:
      // Clicking another window deactivates this one and so closes it. On activation the focus
      // goes to the list, where the keys are handled.
      if (LOWORD(wp) == WA_INACTIVE) HidePopup();
      else if (list_.Handle()) ::SetFocus(list_.Handle());
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;
    case WM_QX_POPUP_UPDATE:
      Raise(OnUpdate);
      return 0;
    default:
      break;
  }
  return TForm::OnMessage(msg, wp, lp);
}

// Leaving the switch with break passes the message on to the list box; returning 0 keeps it from
// the list.
LRESULT TAutocompletePopup::HandleListMessage(UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = list_.Handle();
  switch (msg) {
    case WM_KEYDOWN: {
      // Cleared before the list handles an arrow key, so the LBN_SELCHANGE that follows is not
      // taken for a click.
      mouseClicked_ = false;
      const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
      const bool shift = ::GetKeyState(VK_SHIFT) < 0;
      const bool alt = ::GetKeyState(VK_MENU) < 0;
      const TPopupKeyAction action =
          PopupKeyAction(static_cast<int>(wp), ctrl, shift, alt, list_.ItemIndex() >= 0);
      if (action == TPopupKeyAction::PassOn) break;
      // The character the key produces must not reach the list's type-ahead search.
      swallowChar_ = true;
      switch (action) {
        case TPopupKeyAction::Hide: HidePopup(); break;
        case TPopupKeyAction::Select: Raise(OnSelect); HidePopup(); break;
        case TPopupKeyAction::SoftSelect: Raise(OnSoftSelect); HidePopup(); break;
        case TPopupKeyAction::Update: ScheduleUpdate(); break;
        case TPopupKeyAction::PassOn: break;
      }
      return 0;
    }
    case WM_CHAR:
      if (swallowChar_) {
        swallowChar_ = false;
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // Set before the list box handles the click, because OnMessage checks it when the resulting
      // LBN_SELCHANGE arrives.
      mouseClicked_ = true;
      break;
    case WM_RBUTTONDOWN:
      mouseClicked_ = true;
      Raise(OnUpdate);
      break;
    case WM_MOUSEMOVE: {
      // A leave request is used up by one WM_MOUSELEAVE, so it is armed again on the first move
      // after that. If arming fails, the next move retries.
      if (!trackingLeave_) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, h, 0};
        trackingLeave_ = ::TrackMouseEvent(&tme) != FALSE;
      }
      const int idx = list_.ItemAt(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
      if (idx != hoverIndex_) {
        hoverIndex_ = idx;
        ::InvalidateRect(h, nullptr, FALSE);
      }
      break;
    }
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      if (hoverIndex_ != -1) {
        hoverIndex_ = -1;
        ::InvalidateRect(h, nullptr, FALSE);
      }
      break;
    case WM_MOUSEWHEEL: {
      const int sel = WheelSelectIndex(list_.ItemIndex(), list_.Count(), GET_WHEEL_DELTA_WPARAM(wp));
      // A negative index leaves the selection as it is; otherwise the chosen row is also scrolled
      // to the top.
      if (sel >= 0) {
        list_.SetItemIndex(sel);
        list_.SetTopIndex(sel);
      }
      // The hover shade would hide the focus shade if the newly selected row lay under the mouse.
      hoverIndex_ = -1;
      ::InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_NCDESTROY:
      RemoveSubclass(h, &TAutocompletePopup::ListProc, kListSubclassId);
      break;
    default:
      break;
  }
  return DefSubclass(h, msg, wp, lp);
}

LRESULT CALLBACK TAutocompletePopup::ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                              DWORD_PTR ref) {
  auto* self = reinterpret_cast<TAutocompletePopup*>(ref);
  // A C++ exception must not travel through the system's message dispatch, so a failed handler
  // falls back to the default processing.
  try {
    return self->HandleListMessage(msg, wp, lp);
  } catch (...) {
    return DefSubclass(hwnd, msg, wp, lp);
  }
}

}  // namespace qx
