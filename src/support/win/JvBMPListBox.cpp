/*
 * Runs a system LISTBOX whose rows the program paints, over a picture or a plain colour, with
 * drawn arrows in place of the scroll bar if wanted. One subclass on the list takes over painting,
 * scrolling and keys; another on the parent picks out this list's WM_DRAWITEM. Without a picture,
 * Paint normally composes the invalid rows in a bitmap kept between paints and copies them to the
 * screen; with one, the list draws straight to the screen. Both ways end in DrawItem. bufferShown_
 * says whether the bitmap matches the screen, so drawing that goes around the bitmap has to clear
 * the flag or be mirrored.
 */
#include "support/win/JvBMPListBox.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "support/ListControls.h"
#include "ui/KeyTiming.h"
#include "ui/PaintScope.h"
#include "ui/Subclass.h"
#include "ui/WinText.h"

namespace qx {

namespace {

constexpr UINT_PTR kListSubclassId = 0x51584C42;  // "QXLB"

// CreateList copies this into hiddenBars_, so a change affects only lists created afterwards.
bool gHideScrollBars = false;
// The very first erase of a list without picture runs in full, once for the
// program; afterwards the items cover the list.
bool gFirstEraseDone = false;

RECT ToRect(const TRect2& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// The device context's own brush takes the colour: no brush is made per fill.
void FillSolid(HDC dc, const RECT& r, COLORREF c) {
  ::SetDCBrushColor(dc, c);
  ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
}

}  // namespace

void TBmpListBox::SetHideScrollBars(bool on) { gHideScrollBars = on; }

TBmpListBox::~TBmpListBox() {
  DropBuffer();
  if (!handle_) return;
  // Detach clears handle_, hence the local copy. The subclasses go first because DestroyWindow
  // sends messages, which would otherwise reach an object already being destroyed.
  HWND h = handle_;
  Detach();
  ::DestroyWindow(h);
}

// Either window may be gone already, hence the IsWindow tests. The parent's subclass is keyed by
// this object's address, so several lists can share a parent and each removes only its own. A
// second call does nothing, as both handles are null by then.
void TBmpListBox::Detach() {
  if (handle_ && ::IsWindow(handle_))
    RemoveSubclass(handle_, &TBmpListBox::ListProc, kListSubclassId);
  if (parent_ && ::IsWindow(parent_))
    RemoveSubclass(parent_, &TBmpListBox::ParentProc, reinterpret_cast<UINT_PTR>(this));
  handle_ = nullptr;
  parent_ = nullptr;
}

bool TBmpListBox::CreateOwnerRows(HWND parent, int id, int x, int y, int width, int height, int itemHeight,
                                  TRowTextEvent rowText) {
  // An LBS_NODATA list stores no rows, so without rowText there would be nothing to show. A list
  // that already exists is refused rather than replaced.
  if (handle_ || !parent || !rowText) return false;
  rowText_ = std::move(rowText);
  if (!CreateList(parent, id, x, y, width, height, itemHeight, LBS_NODATA)) {
    rowText_ = nullptr;
    return false;
  }
  // The list keeps its own copy of the style it was made with; the window's
  // style tells readers outside the process that the rows are text, which
  // the list then answers from rowText.
  ::SetWindowLongPtrW(handle_, GWL_STYLE, ::GetWindowLongPtrW(handle_, GWL_STYLE) | LBS_HASSTRINGS);
  return true;
}

bool TBmpListBox::CreateList(HWND parent, int id, int x, int y, int width, int height, int itemHeight,
                             DWORD rowStyle) {
  hiddenBars_ = gHideScrollBars;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_OWNERDRAWFIXED | rowStyle | LBS_NOTIFY |
                LBS_NOINTEGRALHEIGHT;
  // Without the bar, the wheel is handled in HandleListMessage and DrawArrows shows that more rows
  // exist.
  if (!hiddenBars_) style |= WS_VSCROLL;
  HWND h = ::CreateWindowExW(0, L"LISTBOX", L"", style, x, y, width, height, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
  if (!h) return false;
  // Items are drawn through the parent's WM_DRAWITEM: watch the parent for ours.
  if (!SetSubclass(parent, &TBmpListBox::ParentProc, reinterpret_cast<UINT_PTR>(this),
                           reinterpret_cast<DWORD_PTR>(this)) ||
      !SetSubclass(h, &TBmpListBox::ListProc, kListSubclassId,
                           reinterpret_cast<DWORD_PTR>(this))) {
    // Whichever of the two calls failed, the parent must not keep a pointer to this object.
    // handle_ and parent_ are still null here, so the object remains ready for another attempt.
    RemoveSubclass(parent, &TBmpListBox::ParentProc, reinterpret_cast<UINT_PTR>(this));
    ::DestroyWindow(h);
    return false;
  }
  // Set before the message below, because HandleListMessage passes messages on through handle_.
  handle_ = h;
  parent_ = parent;
  ::SendMessageW(h, LB_SETITEMHEIGHT, 0, MAKELPARAM(itemHeight, 0));
  return true;
}

// Works on a copy, so the caller keeps ownership of bitmap. Null, or a copy that fails, leaves the
// list without a picture, and then it is buffered unless forcenodoublebuffer is set.
void TBmpListBox::SetBackground(HBITMAP bitmap) {
  background_.reset();
  bmpWidth_ = bmpHeight_ = 0;
  if (bitmap) {
    HANDLE copy = ::CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0);
    BITMAP bm{};
    if (copy && ::GetObjectW(copy, sizeof bm, &bm)) {
      background_.reset(copy);
      bmpWidth_ = bm.bmWidth;
      bmpHeight_ = bm.bmHeight;
    } else if (copy) {
      ::DeleteObject(copy);
    }
  }
  if (background_) doubleBuffered_ = false;
  else doubleBuffered_ = !forcenodoublebuffer;
  if (handle_) ::InvalidateRect(handle_, nullptr, TRUE);
}

void TBmpListBox::SetFillmode(TBackgroundFillmode mode) {
  fillmode_ = mode;
  if (handle_) ::InvalidateRect(handle_, nullptr, TRUE);
}

void TBmpListBox::SetColor(COLORREF c) {
  color_ = c;
  if (handle_) ::InvalidateRect(handle_, nullptr, TRUE);
}

void TBmpListBox::SetFontColor(COLORREF c) {
  fontColor_ = c;
  // No erase is requested: the colour shows in the rows, not in the space below them.
  if (handle_) ::InvalidateRect(handle_, nullptr, FALSE);
}

void TBmpListBox::SetCount(int count) {
  // LB_SETCOUNT tells a list without stored rows how many it has; a negative count becomes 0.
  if (handle_ && rowText_) ::SendMessageW(handle_, LB_SETCOUNT, static_cast<WPARAM>(std::max(count, 0)), 0);
}
void TBmpListBox::Clear() {
  if (handle_) ::SendMessageW(handle_, LB_RESETCONTENT, 0, 0);
}
int TBmpListBox::Count() const {
  return handle_ ? static_cast<int>(::SendMessageW(handle_, LB_GETCOUNT, 0, 0)) : 0;
}
String TBmpListBox::Item(int index) const {
  if (!handle_ || !rowText_) return {};
  // The range check keeps rowText_ from being asked for a row that does not exist; RowTextMessage
  // does the same for requests that arrive as messages.
  return index >= 0 && index < Count() ? rowText_(index) : String();
}
int TBmpListBox::TopIndex() const {
  return handle_ ? static_cast<int>(::SendMessageW(handle_, LB_GETTOPINDEX, 0, 0)) : 0;
}
void TBmpListBox::SetTopIndex(int index) {
  if (handle_) ::SendMessageW(handle_, LB_SETTOPINDEX, index, 0);
}
int TBmpListBox::ItemIndex() const {
  return handle_ ? static_cast<int>(::SendMessageW(handle_, LB_GETCURSEL, 0, 0)) : -1;
}
void TBmpListBox::SetItemIndex(int index) {
  if (handle_) ::SendMessageW(handle_, LB_SETCURSEL, index, 0);
}
// Gives 0 without a list or on an error. DrawRows and the wheel code test for that before they
// divide by the height.
int TBmpListBox::ItemHeight() const {
  if (!handle_) return 0;
  const LRESULT h = ::SendMessageW(handle_, LB_GETITEMHEIGHT, 0, 0);
  return h == LB_ERR ? 0 : static_cast<int>(h);
}

// Needs background_ to be set. The picture is laid out from the client area's corner, not from the
// row being drawn, so a caller that clips to one row gets exactly the piece that belongs behind
// it.
void TBmpListBox::PaintPicture(HDC dc) {
  RECT clip{};
  if (::GetClipBox(dc, &clip) == NULLREGION || ::IsRectEmpty(&clip)) return;
  HDC src = ::CreateCompatibleDC(dc);
  if (!src) return;
  HGDIOBJ old = ::SelectObject(src, background_.get());
  // Stretching draws the whole picture and leaves the cut to the clip region. The brush origin is
  // set after the HALFTONE mode because the system requires that order. Tiling works from the clip
  // box instead.
  if (fillmode_ == TBackgroundFillmode::bfm_Stretch) {
    RECT rc{};
    ::GetClientRect(handle_, &rc);
    ::SetStretchBltMode(dc, HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    ::StretchBlt(dc, 0, 0, rc.right, rc.bottom, src, 0, 0, bmpWidth_, bmpHeight_, SRCCOPY);
  } else {
    for (const TPoint2& p : TileOrigins(bmpWidth_, bmpHeight_, {clip.left, clip.top, clip.right, clip.bottom}))
      ::BitBlt(dc, p.x, p.y, bmpWidth_, bmpHeight_, src, 0, 0, SRCCOPY);
  }
  ::SelectObject(src, old);
  ::DeleteDC(src);
}

// Each path returns 1, which reports the background as done, and the message is not passed on, so
// the list's default erase does not run.
LRESULT TBmpListBox::EraseBackground(HDC dc) {
  if (background_) {
    doubleBuffered_ = false;
    PaintPicture(dc);
    return 1;
  }
  doubleBuffered_ = !forcenodoublebuffer;
  // A buffered paint erases into its buffer; the screen erase before it is skipped.
  if (skipScreenErase_) return 1;
  RECT rc{};
  ::GetClientRect(handle_, &rc);
  FillBelowItems(dc, rc, Count(), TopIndex(), ItemHeight());
  return 1;
}

void TBmpListBox::FillBelowItems(HDC dc, const RECT& rc, int count, int top, int itemHeight) {
  if (!gFirstEraseDone) {
    gFirstEraseDone = true;
    FillSolid(dc, rc, color_);
    return;
  }
  // Items paint their own rows; only the space below the last one would keep
  // stale pixels.
  const TRect2 below = AreaBelowItems(count, top, itemHeight, rc.right, rc.bottom);
  if (!below.Empty()) FillSolid(dc, ToRect(below), color_);
}

// Area is in client coordinates, where row top starts at y 0. DrawItem is called directly, so the
// structure has to carry all that WM_DRAWITEM would.
void TBmpListBox::DrawRows(HDC dc, const RECT& area, int width, int count, int top, int itemHeight) {
  if (itemHeight <= 0 || count <= 0) return;
  // As the list would draw them, without a message for each row: the rows
  // in the area, each with its selected and enabled state.
  const int selected = ItemIndex();
  const UINT disabled = ::IsWindowEnabled(handle_) ? 0 : ODS_DISABLED;
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_LISTBOX;
  dis.CtlID = static_cast<UINT>(::GetDlgCtrlID(handle_));
  dis.itemAction = ODA_DRAWENTIRE;
  dis.hwndItem = handle_;
  dis.hDC = dc;
  // Starts at the row that contains area.top. With top 5, height 20 and an area from 50 to 90, 50
  // / 20 gives 2, so rows 7, 8 and 9 are drawn at 40, 60 and 80; row 10 would start at 100 and
  // ends the loop.
  for (int i = top + std::max(0, static_cast<int>(area.top) / itemHeight); i < count; ++i) {
    const int y = (i - top) * itemHeight;
    if (y >= area.bottom) break;
    dis.itemID = static_cast<UINT>(i);
    dis.itemState = (i == selected ? ODS_SELECTED : 0) | disabled;
    dis.rcItem = RECT{0, y, width, y + itemHeight};
    DrawItem(dis);
  }
}

void TBmpListBox::DrawItem(const DRAWITEMSTRUCT& dis) {
  // An empty list that gets the focus sends itemID -1, for which there is no row.
  if (static_cast<int>(dis.itemID) < 0) return;
  HDC dc = dis.hDC;
  // Catches rows the list draws on its own window outside a paint while the buffer is current.
  // Draws into the buffer itself, or into a foreign device context as in printing, fail the test
  // and go on below.
  if (!painting_ && bufferShown_ && bufferDc_ && dc != bufferDc_ && ::WindowFromDC(dc) == handle_)
    return MirrorDirectDraw(dis);
  // A paint of some rows draws no others.
  if (!::RectVisible(dc, &dis.rcItem)) return;
  // The focus bit is removed, so OnDrawItem is not told about the focus.
  const UINT state = dis.itemState & ~static_cast<UINT>(ODS_FOCUS);
  const int saved = ::SaveDC(dc);
  ::SetBkMode(dc, TRANSPARENT);
  ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::SetTextColor(dc, fontColor_);
  if (background_) {
    // The row clip holds for the picture only and is undone before the row's content is drawn. The
    // clip box is also what PaintPicture uses to limit its tiles.
    const int inner = ::SaveDC(dc);
    ::IntersectClipRect(dc, dis.rcItem.left, dis.rcItem.top, dis.rcItem.right, dis.rcItem.bottom);
    PaintPicture(dc);
    ::RestoreDC(dc, inner);
  }
  const int index = static_cast<int>(dis.itemID);
  // The handler gets a context with transparent text, a null brush and the font colour set.
  // Whatever it selects or changes is undone by the outer RestoreDC.
  if (OnDrawItem) {
    OnDrawItem(*this, dc, index, dis.rcItem, state);
  } else {
    // The platform's plain look: highlight for the selection, else the list colour.
    if (state & ODS_SELECTED) {
      ::FillRect(dc, &dis.rcItem, ::GetSysColorBrush(COLOR_HIGHLIGHT));
      ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!background_) {
      FillSolid(dc, dis.rcItem, color_);
    }
    const String text = Item(index);
    ::TextOutW(dc, dis.rcItem.left + 2, dis.rcItem.top, W(text), static_cast<int>(text.size()));
  }
  ::RestoreDC(dc, saved);
}

void TBmpListBox::DrawArrows(HDC dc) { DrawArrows(dc, Count(), TopIndex(), ItemHeight()); }

// Paint passes in the values it has already read; the overload above asks the list for them.
void TBmpListBox::DrawArrows(HDC dc, int count, int top, int itemHeight) {
  RECT rc{};
  ::GetClientRect(handle_, &rc);
  TScrollArrowInput in;
  in.count = count;
  in.topIndex = top;
  in.itemHeight = itemHeight;
  in.width = rc.right;
  in.height = rc.bottom;
  in.topPadding = arrowtoppadding;
  in.bottomPadding = arrowbottompadding;
  in.rightPadding = arrowrightpadding;
  const TScrollArrows arrows = ComputeScrollArrows(in);
  if (!arrows.up && !arrows.down) return;
  UniqueGdiObject brush(::CreateSolidBrush(arrowcolor));
  UniqueGdiObject pen(::CreatePen(PS_SOLID, 1, arrowshadowcolor));
  // The old objects are selected back at the end, because GDI does not delete a brush or pen that
  // is still selected and both owners delete theirs on return.
  HGDIOBJ oldBrush = ::SelectObject(dc, brush.get());
  HGDIOBJ oldPen = ::SelectObject(dc, pen.get());
  for (const auto& tri : {arrows.up, arrows.down}) {
    if (!tri) continue;
    POINT pts[3];
    for (int i = 0; i < 3; ++i) pts[i] = POINT{(*tri)[i].x, (*tri)[i].y};
    ::Polygon(dc, pts, 3);
  }
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
}

// The previous buffer is gone even on failure, and bufferDc_ is then null, so the next Paint sees
// a fresh start and tries again. bufferShown_ stays false until Paint has filled the buffer and
// shown it.
bool TBmpListBox::MakeBuffer(HDC screen, int width, int height) {
  DropBuffer();
  HDC dc = ::CreateCompatibleDC(screen);
  if (!dc) return false;
  // Made from the screen's context: a bitmap compatible with the new memory context would be
  // monochrome.
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, width, height);
  if (!bmp) {
    ::DeleteDC(dc);
    return false;
  }
  bufferDc_ = dc;
  bufferBitmap_.reset(bmp);
  bufferOld_ = ::SelectObject(dc, bmp);
  bufferWidth_ = width;
  bufferHeight_ = height;
  return true;
}

// The original bitmap is selected back first, since ours cannot be deleted while it is selected.
// bufferShown_ is cleared even when there is no buffer.
void TBmpListBox::DropBuffer() {
  bufferShown_ = false;
  if (!bufferDc_) return;
  ::SelectObject(bufferDc_, bufferOld_);
  ::DeleteDC(bufferDc_);
  bufferDc_ = nullptr;
  bufferOld_ = nullptr;
  bufferBitmap_.reset();
  bufferWidth_ = bufferHeight_ = 0;
}

void TBmpListBox::PaintDirect() {
  // The screen gets pixels the buffer does not see.
  bufferShown_ = false;
  const PaintScope paint(handle_);
  HDC dc = paint.Dc();
  // Goes to the list's own procedure, past HandleListMessage, which is why the arrows are drawn
  // separately afterwards. The list answers with WM_DRAWITEM for its rows, and ParentProc hands
  // those to DrawItem.
  DefSubclass(handle_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  if (hiddenBars_) DrawArrows(dc);
}

// Decides whether the buffer can be reused, notes the update region, begins the paint, shifts the
// buffer if the list has scrolled, draws the invalid part into it and copies that part out. The
// order matters, as each step relies on the one before.
void TBmpListBox::Paint() {
  const keytiming::Scope timing(keytiming::kListPaint);
  RECT rc{};
  ::GetClientRect(handle_, &rc);
  if (!doubleBuffered_ || background_ || rc.right <= 0 || rc.bottom <= 0) return PaintDirect();
  // A new buffer starts from the whole screen picture, once.
  const bool fresh = !bufferShown_ || !bufferDc_ || rc.right != bufferWidth_ || rc.bottom != bufferHeight_;
  if (fresh) ::InvalidateRect(handle_, nullptr, FALSE);
  // The places to paint, so that the buffer paints no more than the screen would.
  if (!updateRegion_) updateRegion_.reset(::CreateRectRgn(0, 0, 0, 0));
  const HRGN region = static_cast<HRGN>(updateRegion_.get());
  // Has to be read before PaintScope begins the paint, because that validates the window and
  // empties the update region.
  const int regionKind = region ? ::GetUpdateRgn(handle_, region, FALSE) : ERROR;
  // The erase message arrives while PaintScope is being constructed, so the flag is raised around
  // just that.
  skipScreenErase_ = true;
  const PaintScope paint(handle_);
  HDC dc = paint.Dc();
  skipScreenErase_ = false;
  // With no buffer the list draws on the screen after all; PRF_ERASEBKGND asks for the erase that
  // was skipped above. bufferShown_ is false at this point, so later row draws are not mirrored.
  if (fresh && !MakeBuffer(dc, rc.right, rc.bottom)) {
    DefSubclass(handle_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    if (hiddenBars_) DrawArrows(dc);
    return;
  }
  const int top = TopIndex();
  if (fresh) {
    ::BitBlt(bufferDc_, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
  } else if (top != bufferTop_) {
    // The list moved its rows on screen by itself (a scroll); the buffer
    // follows, and the places uncovered are in this paint.
    const int dy = (bufferTop_ - top) * ItemHeight();
    if (dy > -rc.bottom && dy < rc.bottom)
      ::BitBlt(bufferDc_, 0, dy, rc.right, rc.bottom, bufferDc_, 0, 0, SRCCOPY);
  }
  bufferTop_ = top;
  const RECT& p = paint.Area();
  const int saved = ::SaveDC(bufferDc_);
  // The paint area is only the bounding box. If rows 1 and 9 are invalid, the exact region lets
  // the RectVisible test in DrawItem skip rows 2 to 8, which the box would include.
  if (regionKind == COMPLEXREGION) ::SelectClipRgn(bufferDc_, region);
  else ::IntersectClipRect(bufferDc_, p.left, p.top, p.right, p.bottom);
  painting_ = true;
  const int count = Count(), itemHeight = ItemHeight();
  FillBelowItems(bufferDc_, rc, count, top, itemHeight);
  if (!OnDrawItem) {
    // A new memory context starts with the system font, so the plain drawing needs the list's font
    // selected.
    if (HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(handle_, WM_GETFONT, 0, 0)))
      ::SelectObject(bufferDc_, font);
  }
  DrawRows(bufferDc_, p, rc.right, count, top, itemHeight);
  if (hiddenBars_) DrawArrows(bufferDc_, count, top, itemHeight);
  painting_ = false;
  ::RestoreDC(bufferDc_, saved);
  ::BitBlt(dc, p.left, p.top, p.right - p.left, p.bottom - p.top, bufferDc_, p.left, p.top, SRCCOPY);
  // From now on a row the list draws by itself goes through MirrorDirectDraw.
  bufferShown_ = true;
}

// The list draws a row straight on the screen when its selection or caret
// moves: the row is drawn in the buffer and shown from there, so that the
// buffer keeps what the screen shows.
void TBmpListBox::MirrorDirectDraw(const DRAWITEMSTRUCT& dis) {
  DRAWITEMSTRUCT inBuffer = dis;
  inBuffer.hDC = bufferDc_;
  const RECT& r = dis.rcItem;
  // The clip keeps a handler that draws beyond its row from changing parts of the buffer that are
  // not copied to the screen below.
  const int saved = ::SaveDC(bufferDc_);
  ::IntersectClipRect(bufferDc_, r.left, r.top, r.right, r.bottom);
  if (HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(handle_, WM_GETFONT, 0, 0)))
    ::SelectObject(bufferDc_, font);
  painting_ = true;
  DrawItem(inBuffer);
  painting_ = false;
  ::RestoreDC(bufferDc_, saved);
  ::BitBlt(dis.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, bufferDc_, r.left, r.top, SRCCOPY);
}

// Writes the position back unchanged; the effect lies in the TRUE, which redraws the bar.
void TBmpListBox::ReapplyScrollPos() {
  if (hiddenBars_) return;
  ::SetScrollPos(handle_, SB_VERT, ::GetScrollPos(handle_, SB_VERT), TRUE);
}

// Answers for a list that holds no text itself. The result is the length without the terminator,
// or LB_ERR for a row out of range.
LRESULT TBmpListBox::RowTextMessage(UINT msg, WPARAM wp, LPARAM lp) {
  const int index = static_cast<int>(wp);
  if (index < 0 || index >= Count()) return LB_ERR;
  const String text = rowText_(index);
  // The message carries no buffer size: the sender must have room for the text and its terminator,
  // normally by asking for LB_GETTEXTLEN first.
  if (msg == LB_GETTEXT && lp) {
    auto* out = reinterpret_cast<wchar_t*>(lp);
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = L'\0';
  }
  return static_cast<LRESULT>(text.size());
}

void TBmpListBox::SelectByFirstLetter(wchar_t c) {
  // As a list holding its rows does: the next row after the caret whose text
  // starts with the letter, from the top again after the last.
  const int count = Count();
  if (count <= 0) return;
  const int caret = static_cast<int>(::SendMessageW(handle_, LB_GETCARETINDEX, 0, 0));
  for (int step = 1; step <= count; ++step) {
    // With 5 rows and the caret on 3 the order is 4, 0, 1, 2, 3, so the caret's own row comes last
    // and is found again if no other matches. Without a caret, -1 makes the search begin at row 0.
    const int i = ((caret < 0 ? -1 : caret) + step) % count;
    const String text = rowText_(i);
    if (text.empty() ||
        ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, &c, 1, W(text), 1) != CSTR_EQUAL)
      continue;
    // LB_SETCURSEL sends no notification, so the parent is told by hand, as it would be after a
    // user's choice.
    SetItemIndex(i);
    ::SendMessageW(parent_, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(handle_), LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(handle_));
    return;
  }
}

// Messages that return early never reach the list's own procedure. Others are passed on first and
// followed by a repaint, because the list has to change its position or selection before that can
// be shown.
LRESULT TBmpListBox::HandleListMessage(UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = handle_;
  switch (msg) {
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
      if (rowText_) return RowTextMessage(msg, wp, lp);
      break;
    case WM_ERASEBKGND:
      return EraseBackground(reinterpret_cast<HDC>(wp));
    case WM_PAINT:
      Paint();
      return 0;
    case WM_PRINTCLIENT: {
      // Printing shows what a paint shows, arrows included.
      HDC dc = reinterpret_cast<HDC>(wp);
      if (lp & PRF_ERASEBKGND) EraseBackground(dc);
      const LRESULT r = DefSubclass(h, msg, wp, lp);
      if (hiddenBars_) DrawArrows(dc);
      return r;
    }
    case WM_VSCROLL: {
      // The list scrolls by moving its pixels, which would drag the picture and the arrows along
      // although both are fixed to the client area; hence the full repaint.
      const LRESULT r = DefSubclass(h, msg, wp, lp);
      ::InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_KEYDOWN: {
      const int top = TopIndex();
      const LRESULT r = DefSubclass(h, msg, wp, lp);
      // A list with a picture is painted without a buffer, so it is repainted in full only when
      // the top row has changed. If just the selection moved, the list's own row drawing is
      // enough.
      if (!background_ || TopIndex() != top) ::InvalidateRect(h, nullptr, TRUE);
      ReapplyScrollPos();
      return r;
    }
    case WM_CHAR: {
      // Printable characters are searched for here, since the list has no text of its own to
      // search. Control characters, below the space, still go to the list.
      const LRESULT r = rowText_ && wp >= L' ' ? (SelectByFirstLetter(static_cast<wchar_t>(wp)), 0)
                                               : DefSubclass(h, msg, wp, lp);
      ::InvalidateRect(h, nullptr, TRUE);
      ReapplyScrollPos();
      return r;
    }
    case WM_MOUSEWHEEL: {
      if (!hiddenBars_) {
        const LRESULT r = DefSubclass(h, msg, wp, lp);
        ReapplyScrollPos();
        return r;
      }
      UINT lines = 0;
      // If the setting cannot be read, a notch scrolls one line.
      if (!::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) lines = 1;
      if (lines == WHEEL_PAGESCROLL) {
        RECT rc{};
        ::GetClientRect(h, &rc);
        const int ih = ItemHeight();
        // The page setting becomes the number of whole rows in view: a height of 210 with rows of
        // 20 gives 10. A list lower than one row still scrolls by 1.
        lines = ih > 0 ? static_cast<UINT>(std::max(1L, rc.bottom / ih)) : 1;
      }
      const int delta = GET_WHEEL_DELTA_WPARAM(wp);
      // The list's own wheel scrolling would move it a second time: done here only.
      SetTopIndex(WheelTopIndex(TopIndex(), Count(), delta, static_cast<int>(lines)));
      ::InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      RECT rc{};
      ::GetClientRect(h, &rc);
      // The cast keeps the sign: while the mouse is captured above the list, a high word of 65531
      // means y = -5.
      const int y = static_cast<short>(HIWORD(lp));
      // Moves outside the client area, and on its last pixel line, are swallowed, so a drag past
      // the edge does not reach the list's own tracking. At height 100, y from 0 to 98 passes.
      if (y < 0 || y >= rc.bottom - 1) return 0;
      break;
    }
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED_AFTERPARENT:
      // The bitmap was made for the previous display settings; the next Paint makes a new one.
      DropBuffer();
      break;
    case WM_NCDESTROY: {
      // The list finishes its own cleanup while still attached. Detach then clears handle_, so the
      // destructor will not destroy the window a second time.
      const LRESULT r = DefSubclass(h, msg, wp, lp);
      DropBuffer();
      Detach();
      return r;
    }
    default:
      break;
  }
  return DefSubclass(h, msg, wp, lp);
}

LRESULT CALLBACK TBmpListBox::ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<TBmpListBox*>(ref);
  // An exception must not leave a window procedure and pass through system code, so it ends here
  // and the message gets the default handling.
  try {
    return self->HandleListMessage(msg, wp, lp);
  } catch (...) {
    return DefSubclass(hwnd, msg, wp, lp);
  }
}

LRESULT CALLBACK TBmpListBox::ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<TBmpListBox*>(ref);
  if (msg == WM_DRAWITEM) {
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    // The parent can own other owner-drawn controls, and their messages are passed on. For this
    // list the answer is TRUE even if drawing threw, so nobody else draws the row.
    if (dis && dis->hwndItem == self->handle_ && self->handle_) {
      try {
        self->DrawItem(*dis);
      } catch (...) {
      }
      return TRUE;
    }
  } else if (msg == WM_NCDESTROY) {
    // The parent is going away: with parent_ null, Detach has no subclass left to remove from it.
    RemoveSubclass(hwnd, &TBmpListBox::ParentProc, reinterpret_cast<UINT_PTR>(self));
    self->parent_ = nullptr;
  }
  return DefSubclass(hwnd, msg, wp, lp);
}

}  // namespace qx
