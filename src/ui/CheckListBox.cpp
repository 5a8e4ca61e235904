/*
 * Keeps the check state in each entry's item data, where nonzero means checked, so the list box
 * stays the one store for text and state. Space and clicks come in through OnControlMessage and
 * lead to Toggle, which stores the new state with SetChecked and then tells OnClickCheck.
 * SetChecked invalidates the row, and the WM_DRAWITEM that follows comes back through the parent
 * to OnParentNotify and Draw. Drawing and hit testing both take their measure from BoxSize, so a
 * change to the box's place must be made in both.
 */
#include "ui/CheckListBox.h"

#include <commctrl.h>

#include <algorithm>

#include "ui/Subclass.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// The row height for the list's font: the text plus a little air, so that
// the box fits.
int RowHeightFor(HWND list) {
  HDC dc = ::GetDC(list);
  // WM_GETFONT answers null while the list uses the system font; the default GUI font is then
  // measured instead.
  HGDIOBJ font = reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0));
  HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  ::SelectObject(dc, old);
  ::ReleaseDC(list, dc);
  // A text height of 13 gives a row of 15; a height of 11 would give 13 and is raised to 14, as is
  // the zero height left when the metrics can't be read.
  return std::max<int>(tm.tmHeight + 2, 14);
}

}  // namespace

// The system asks for the row height while the window is being created, before Create has bound
// this object, so that WM_MEASUREITEM can't be answered here. The height is therefore set once the
// window exists.
void TCheckListBox::AfterCreate() { Send(LB_SETITEMHEIGHT, 0, RowHeightFor(Handle())); }

// A row of 15 gives a box of 13, one pixel clear above and below; very low rows still get a box of
// 8.
int TCheckListBox::BoxSize() const { return std::max(static_cast<int>(Send(LB_GETITEMHEIGHT)) - 2, 8); }

int TCheckListBox::AddChecked(const String& text, bool checked) {
  const int at = Add(text);
  if (at >= 0) SetChecked(at, checked);
  return at;
}

bool TCheckListBox::Checked(int index) const { return index >= 0 && index < Count() && ItemData(index) != 0; }

void TCheckListBox::SetChecked(int index, bool checked) {
  if (index < 0 || index >= Count()) return;
  SetItemData(index, checked ? 1 : 0);
  // Only this row is repainted, and without erasing, because Draw fills the whole row itself.
  RECT r{};
  if (Send(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) != LB_ERR)
    ::InvalidateRect(Handle(), &r, FALSE);
}

bool TCheckListBox::Move(int from, int to) {
  const int n = Count();
  if (from < 0 || from >= n || to < 0 || to >= n) return false;
  if (from == to) return true;
  // Text, state and selection are read first because Delete takes them away with the entry.
  const String text = Item(from);
  const bool checked = Checked(from);
  const bool selected = ItemIndex() == from;
  Delete(from);
  // The target is the final position, with no correction for the removed entry: moving 0 to 2 in
  // A, B, C leaves B, C, and inserting at 2 appends A.
  Insert(to, text);
  SetChecked(to, checked);
  if (selected) SetItemIndex(to);
  return true;
}

void TCheckListBox::Toggle(int index) {
  if (index < 0 || index >= Count() || !Enabled()) return;
  SetChecked(index, !Checked(index));
  // The handler runs after the state is stored, so it can read the new value with Checked.
  if (OnClickCheck) OnClickCheck(index);
}

void TCheckListBox::Draw(const DRAWITEMSTRUCT& d) const {
  const bool selected = (d.itemState & ODS_SELECTED) != 0;
  const bool row = d.itemID != static_cast<UINT>(-1);  // none: an empty list with the focus
  if (!selected && row && OnRowBackground) {
    HBRUSH brush = ::CreateSolidBrush(OnRowBackground(static_cast<int>(d.itemID)));
    ::FillRect(d.hDC, &d.rcItem, brush);
    ::DeleteObject(brush);
  } else {
    ::FillRect(d.hDC, &d.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  }
  if (!row) return;
  const int box = BoxSize();
  const int h = d.rcItem.bottom - d.rcItem.top;
  // In a row 15 high with a box of 13, the box starts 1 below the row's top and spans 2 to 15 from
  // its left edge; the text then starts at 19.
  RECT b{d.rcItem.left + 2, d.rcItem.top + (h - box) / 2, 0, 0};
  b.right = b.left + box;
  b.bottom = b.top + box;
  UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
  if (d.itemData) state |= DFCS_CHECKED;
  if (d.itemState & ODS_DISABLED) state |= DFCS_INACTIVE;
  ::DrawFrameControl(d.hDC, &b, DFC_BUTTON, state);
  RECT t = d.rcItem;
  t.left = b.right + 4;
  ::SetBkMode(d.hDC, TRANSPARENT);
  ::SetTextColor(d.hDC, ::GetSysColor((d.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                      : selected                   ? COLOR_HIGHLIGHTTEXT
                                                                   : COLOR_WINDOWTEXT));
  if (OnDrawText) {
    OnDrawText(d.hDC, t, static_cast<int>(d.itemID), selected);
  } else {
    const String text = Item(static_cast<int>(d.itemID));
    ::DrawTextW(d.hDC, W(text), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (d.itemState & ODS_FOCUS) ::DrawFocusRect(d.hDC, &d.rcItem);
}

bool TCheckListBox::OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (msg == WM_DRAWITEM) {
    Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    result = TRUE;
    return true;
  }
  if (msg == WM_MEASUREITEM) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = static_cast<UINT>(RowHeightFor(Handle()));
    result = TRUE;
    return true;
  }
  return TListBox::OnParentNotify(msg, wp, lp, result);
}

bool TCheckListBox::OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_CHAR:
      // Other characters go on to the list, which uses them to find an entry by its first letter.
      if (wp != L' ') return false;
      Toggle(static_cast<int>(Send(LB_GETCARETINDEX)));
      result = 0;
      return true;
    case WM_LBUTTONDOWN:
    // The second click of a quick pair arrives as a double click; handling both makes each click
    // on the box toggle.
    case WM_LBUTTONDBLCLK: {
      // The list selects the entry first; a click on its box also toggles it.
      result = DefSubclass(Handle(), msg, wp, lp);
      const LRESULT hit = Send(LB_ITEMFROMPOINT, 0, lp);
      const int x = static_cast<short>(LOWORD(lp));
      // With a box of 13 the clickable strip is x below 17: the left margin, the box and 2 pixels
      // beyond it.
      if (HIWORD(hit) == 0 && x < BoxSize() + 4) Toggle(LOWORD(hit));
      return true;
    }
    case WM_SETFONT:
      // The list must take the new font first, since RowHeightFor asks the list for its font.
      result = DefSubclass(Handle(), msg, wp, lp);
      Send(LB_SETITEMHEIGHT, 0, RowHeightFor(Handle()));
      return true;
  }
  return false;
}

}  // namespace qx
