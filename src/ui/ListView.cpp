/*
 * Drives the system list view by messages; the control holds the columns, rows, selection and row
 * numbers, and nothing is cached here. Its own notifications arrive by way of the parent in
 * OnParentNotify, while those of its header and the context menu message arrive in
 * OnControlMessage. Painting goes through custom draw: each stage asks for the next, down to the
 * single cell, which DrawCell paints in place of the system. Columns come first, then rows, then
 * sub-item texts, as each needs the one before.
 */
#include "ui/ListView.h"

#include <string>

#include <windowsx.h>

#include "ui/Dpi.h"
#include "ui/ShapedText.h"
#include "ui/WinText.h"

namespace qx {

void TListView::AfterCreate() {
  // The first argument is a mask: only this bit changes and other extended styles stay.
  Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

void TListView::SetGridLines(bool on) {
  // The mask names the grid lines alone, so the full-row selection set in AfterCreate survives.
  Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, on ? LVS_EX_GRIDLINES : 0);
}

void TListView::SetBackColor(COLORREF color) {
  Send(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color));
  // DrawCell fills the cells with this second colour; the first covers the area outside them. Both
  // must change together or the two would differ.
  Send(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(color));
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

// Each call needs its EndUpdate, on early returns too, or the list stays unpainted.
void TListView::BeginUpdate() { Send(WM_SETREDRAW, FALSE); }

void TListView::EndUpdate() {
  Send(WM_SETREDRAW, TRUE);
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

bool TListView::HasHorizontalScrollBar() const {
  return HandleAllocated() && (::GetWindowLongW(Handle(), GWL_STYLE) & WS_HSCROLL);
}

int TListView::AddColumn(const String& caption, int width, int align) {
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
  c.fmt = align;
  c.cx = width;
  c.pszText = const_cast<wchar_t*>(W(caption));
  // The count before the insertion is the new column's index, so columns are appended. With two
  // columns present, the third gets index 2 and shows sub-item 2.
  const int at = ColumnCount();
  c.iSubItem = at;
  return static_cast<int>(Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&c)));
}

int TListView::ColumnCount() const {
  HWND header = reinterpret_cast<HWND>(Send(LVM_GETHEADER));
  return header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

void TListView::SetColumnWidth(int column, int width) {
  // MAKELPARAM keeps only the low 16 bits, so the width must fit in them.
  Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0));
}

int TListView::Count() const { return HandleAllocated() ? static_cast<int>(Send(LVM_GETITEMCOUNT)) : 0; }

int TListView::InsertItem(int index, const String& caption, LPARAM data) {
  LVITEMW it{};
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.iItem = index;
  it.pszText = const_cast<wchar_t*>(W(caption));
  it.lParam = data;
  // An index past the end appends the row; -1 comes back on failure.
  return static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
}

void TListView::Clear() { Send(LVM_DELETEALLITEMS); }

void TListView::SetSubItem(int row, int column, const String& text) {
  LVITEMW it{};
  it.iSubItem = column;
  it.pszText = const_cast<wchar_t*>(W(text));
  // The row travels in the message's first argument; the structure gives only the sub-item and the
  // text.
  Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

LPARAM TListView::Data(int row) const {
  LVITEMW it{};
  it.mask = LVIF_PARAM;
  it.iItem = row;
  // A row that does not exist answers 0, just like a row whose number is 0.
  return Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) ? it.lParam : 0;
}

int TListView::IndexOfData(LPARAM data) const {
  LVFINDINFOW f{};
  f.flags = LVFI_PARAM;
  f.lParam = data;
  // Starting at -1 includes row 0 in the search; if several rows have the number, the first one is
  // found.
  return static_cast<int>(Send(LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&f)));
}

void TListView::SetMultiSelect(bool multi) {
  if (!HandleAllocated()) return;
  LONG style = ::GetWindowLongW(Handle(), GWL_STYLE);
  style = multi ? (style & ~LVS_SINGLESEL) : (style | LVS_SINGLESEL);
  ::SetWindowLongW(Handle(), GWL_STYLE, style);
  // The list reads LVS_SINGLESEL when it changes, not on each click; with a
  // single selection only the first selected row stays.
  if (!multi) {
    // Must be read before the selection is cleared. With rows 2 and 5 selected, keep is 2 and only
    // row 2 is selected again; with none selected, keep is -1 and the list stays without a
    // selection.
    const int keep = ItemIndex();
    ClearSelection();
    if (keep >= 0) SetSelected(keep, true);
  }
}

void TListView::SetSelected(int row, bool selected) {
  LVITEMW it{};
  // The mask limits the change to the selection, so the row keeps its focus state.
  it.stateMask = LVIS_SELECTED;
  it.state = selected ? LVIS_SELECTED : 0;
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

int TListView::SelCount() const { return HandleAllocated() ? static_cast<int>(Send(LVM_GETSELECTEDCOUNT)) : 0; }

std::vector<int> TListView::SelectedRows() const {
  std::vector<int> rows;
  // Each search begins after the row it is given, so the rows come out in ascending order. With
  // rows 1 and 4 selected, the searches from -1, 1 and 4 answer 1, 4 and -1, which ends the loop.
  for (int i = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
       i = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)))
    rows.push_back(i);
  return rows;
}

int TListView::ItemIndex() const {
  return HandleAllocated() ? static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) : -1;
}

void TListView::SetItemIndex(int row) {
  // Clearing comes before the range check, so a row outside the list leaves nothing selected.
  ClearSelection();
  if (row < 0 || row >= Count()) return;
  LVITEMW it{};
  it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  it.state = LVIS_SELECTED | LVIS_FOCUSED;
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
  EnsureVisible(row);
}

int TListView::FocusedIndex() const {
  // The focused row need not be selected, so this can differ from ItemIndex.
  return HandleAllocated() ? static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)) : -1;
}

void TListView::SetFocusedIndex(int row) {
  LVITEMW it{};
  it.stateMask = LVIS_FOCUSED;
  it.state = LVIS_FOCUSED;
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

void TListView::ClearSelection() { SetSelected(-1, false); }  // -1: every row

// FALSE: a row that is only partly in view is scrolled until all of it shows.
void TListView::EnsureVisible(int row) { Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE); }

bool TListView::OnParentNotify(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
  if (msg != WM_NOTIFY) return false;
  const auto* h = reinterpret_cast<const NMHDR*>(lp);
  switch (h->code) {
    case LVN_ITEMCHANGED: {
      const auto* n = reinterpret_cast<const NMLISTVIEW*>(lp);
      if (!(n->uChanged & LVIF_STATE)) break;
      const bool was = n->uOldState & LVIS_SELECTED, now = n->uNewState & LVIS_SELECTED;
      // Focus changes arrive as state changes too. When only the focus moves, both selection bits
      // are equal and no handler is called.
      if (was != now && OnSelectItem) OnSelectItem(n->iItem, now);
      break;
    }
    case LVN_COLUMNCLICK:
      if (OnColumnClick) OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem);
      break;
    case NM_DBLCLK:
      if (OnDblClick) OnDblClick(reinterpret_cast<const NMITEMACTIVATE*>(lp)->iItem);
      break;
    case LVN_KEYDOWN:
      if (OnKeyDown) OnKeyDown(reinterpret_cast<const NMLVKEYDOWN*>(lp)->wVKey);
      break;
    case NM_CUSTOMDRAW: {
      auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
      if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
        // Without this answer the list would send no notification per row, and DrawCell would
        // never be reached; the row stage below asks for the cells in the same way.
        result = CDRF_NOTIFYITEMDRAW;
        return true;
      }
      if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        result = CDRF_NOTIFYSUBITEMDRAW;
        return true;
      }
      if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
        DrawCell(cd->nmcd.hdc, static_cast<int>(cd->nmcd.dwItemSpec), cd->iSubItem);
        // The cell is already painted; the default drawing would put the list's own text over it.
        result = CDRF_SKIPDEFAULT;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
  // The events above end here and count as handled even when no handler is set.
  result = 0;
  return true;
}

String TListView::CellText(int row, int column) const {
  std::wstring buf(256, L'\0');
  for (;;) {
    LVITEMW it{};
    it.iSubItem = column;
    it.pszText = buf.data();
    it.cchTextMax = static_cast<int>(buf.size());
    const auto n = static_cast<size_t>(Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it)));
    // The answer is the number of characters copied, so a full buffer may mean a cut text. With
    // 256 units, 254 characters are taken at once, while 255 lead to another try with 512. At
    // 65536 the loop ends with whatever was copied.
    if (n + 1 < buf.size() || buf.size() >= 65536) return FromW(buf.c_str(), n);
    buf.assign(buf.size() * 2, L'\0');
  }
}

// The list's own cell drawing maps each UTF-16 unit to a glyph of the list's
// font and cuts texts anywhere; cells are drawn here instead, the way the
// edit fields draw (an emoji is one glyph) and cut by whole characters.
void TListView::DrawCell(HDC dc, int row, int column) {
  HWND h = Handle();
  RECT cell{};
  if (column == 0) {
    // The first column's label, widened to the row's left edge.
    RECT bounds{LVIR_BOUNDS}, label{LVIR_LABEL};
    // Each RECT brings its LVIR_ code in left and comes back holding the rectangle.
    if (!Send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds)) ||
        !Send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label)))
      return;
    // For column 0 the bounds span the whole row, so only their left edge is used; the right edge
    // must come from the label.
    cell = {bounds.left, label.top, label.right, label.bottom};
  } else {
    // The message reads the column from top and the LVIR_ code from left, then overwrites the
    // whole rectangle.
    cell.top = column;
    cell.left = LVIR_BOUNDS;
    if (!Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell))) return;
  }
  // Asked of the list itself, because the selected flag of the draw notification is not reliable
  // with LVS_SHOWSELALWAYS.
  const bool selected = Send(LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED;
  const bool focused = ::GetFocus() == h;
  COLORREF back = static_cast<COLORREF>(Send(LVM_GETTEXTBKCOLOR));
  COLORREF text = static_cast<COLORREF>(Send(LVM_GETTEXTCOLOR));
  // These values are markers, not colours that a brush could paint.
  if (back == CLR_NONE || back == CLR_DEFAULT) back = ::GetSysColor(COLOR_WINDOW);
  if (text == CLR_DEFAULT) text = ::GetSysColor(COLOR_WINDOWTEXT);
  // The row's own colour is left out on a selected row, where it might not be readable on the
  // highlight.
  if (!selected && OnRowTextColor)
    if (const auto own = OnRowTextColor(row)) text = *own;
  if (selected) {
    // A list without the focus still shows its selection, but in the button colours.
    back = ::GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    text = ::GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  }
  ::SetDCBrushColor(dc, back);
  ::FillRect(dc, &cell, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
  HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(h, WM_GETFONT, 0, 0)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, text);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  LVCOLUMNW format{};
  format.mask = LVCF_FMT;
  Send(LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&format));
  // The format also holds flags for images and the like; the mask leaves only the alignment.
  const int fmt = format.fmt & LVCFMT_JUSTIFYMASK;
  const TTextAlign align = fmt == LVCFMT_RIGHT    ? TTextAlign::Right
                           : fmt == LVCFMT_CENTER ? TTextAlign::Centre
                                                  : TTextAlign::Left;
  const int pad = ScaleDpi(column == 0 ? 2 : 6);
  // Centres one line of text: a cell from 100 to 120 and a text height of 16 give 102.
  const int y = cell.top + (cell.bottom - cell.top - tm.tmHeight) / 2;
  DrawCutText(dc, CellText(row, column), cell.left + pad, y, cell.right - pad, cell.top, cell.bottom, align);
  // Null when the list has no font of its own and nothing was selected, so there is nothing to put
  // back.
  if (oldFont) ::SelectObject(dc, oldFont);
}

bool TListView::OnControlMessage(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
  // The header is the list's child: it tells the list, not the list's parent.
  if (msg == WM_NOTIFY && OnHeaderCustomDraw) {
    auto* h = reinterpret_cast<NMHDR*>(lp);
    if (h && h->code == NM_CUSTOMDRAW && h->hwndFrom == ListView_GetHeader(Handle()))
      return OnHeaderCustomDraw(*reinterpret_cast<NMCUSTOMDRAW*>(lp), result);
    return false;
  }
  if (msg != WM_CONTEXTMENU || !OnContextMenu) return false;
  // These macros keep the sign. Screens left of or above the main one have negative positions, and
  // LOWORD would turn the keyboard's -1 into 65535.
  OnContextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
  result = 0;
  return true;
}

}  // namespace qx
