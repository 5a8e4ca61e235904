#include "ui/ListView.h"

#include <string>

#include <windowsx.h>

#include "ui/WinText.h"

namespace qx {

void TListView::AfterCreate() {
  Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

void TListView::SetGridLines(bool on) {
  Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, on ? LVS_EX_GRIDLINES : 0);
}

void TListView::SetBackColor(COLORREF color) {
  Send(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color));
  Send(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(color));
  ::InvalidateRect(Handle(), nullptr, TRUE);
}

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
  const int at = ColumnCount();
  c.iSubItem = at;
  return static_cast<int>(Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&c)));
}

int TListView::ColumnCount() const {
  HWND header = reinterpret_cast<HWND>(Send(LVM_GETHEADER));
  return header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

void TListView::SetColumnWidth(int column, int width) {
  Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0));
}

int TListView::Count() const { return HandleAllocated() ? static_cast<int>(Send(LVM_GETITEMCOUNT)) : 0; }

int TListView::InsertItem(int index, const String& caption, LPARAM data) {
  LVITEMW it{};
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.iItem = index;
  it.pszText = const_cast<wchar_t*>(W(caption));
  it.lParam = data;
  return static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
}

void TListView::Clear() { Send(LVM_DELETEALLITEMS); }

void TListView::SetSubItem(int row, int column, const String& text) {
  LVITEMW it{};
  it.iSubItem = column;
  it.pszText = const_cast<wchar_t*>(W(text));
  Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

LPARAM TListView::Data(int row) const {
  LVITEMW it{};
  it.mask = LVIF_PARAM;
  it.iItem = row;
  return Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) ? it.lParam : 0;
}

int TListView::IndexOfData(LPARAM data) const {
  LVFINDINFOW f{};
  f.flags = LVFI_PARAM;
  f.lParam = data;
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
    const int keep = ItemIndex();
    ClearSelection();
    if (keep >= 0) SetSelected(keep, true);
  }
}

void TListView::SetSelected(int row, bool selected) {
  LVITEMW it{};
  it.stateMask = LVIS_SELECTED;
  it.state = selected ? LVIS_SELECTED : 0;
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

int TListView::SelCount() const { return HandleAllocated() ? static_cast<int>(Send(LVM_GETSELECTEDCOUNT)) : 0; }

std::vector<int> TListView::SelectedRows() const {
  std::vector<int> rows;
  for (int i = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
       i = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)))
    rows.push_back(i);
  return rows;
}

int TListView::ItemIndex() const {
  return HandleAllocated() ? static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) : -1;
}

void TListView::SetItemIndex(int row) {
  ClearSelection();
  if (row < 0 || row >= Count()) return;
  LVITEMW it{};
  it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  it.state = LVIS_SELECTED | LVIS_FOCUSED;
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
  EnsureVisible(row);
}

int TListView::FocusedIndex() const {
  return HandleAllocated() ? static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)) : -1;
}

void TListView::SetFocusedIndex(int row) {
  LVITEMW it{};
  it.stateMask = LVIS_FOCUSED;
  it.state = LVIS_FOCUSED;
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

void TListView::ClearSelection() { SetSelected(-1, false); }  // -1: every row

void TListView::EnsureVisible(int row) { Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE); }

bool TListView::OnParentNotify(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
  if (msg != WM_NOTIFY) return false;
  const auto* h = reinterpret_cast<const NMHDR*>(lp);
  switch (h->code) {
    case LVN_ITEMCHANGED: {
      const auto* n = reinterpret_cast<const NMLISTVIEW*>(lp);
      if (!(n->uChanged & LVIF_STATE)) break;
      const bool was = n->uOldState & LVIS_SELECTED, now = n->uNewState & LVIS_SELECTED;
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
      if (!OnRowTextColor) return false;
      auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lp);
      if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
        result = CDRF_NOTIFYITEMDRAW;
        return true;
      }
      if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        if (const auto color = OnRowTextColor(static_cast<int>(cd->nmcd.dwItemSpec))) cd->clrText = *color;
        result = CDRF_DODEFAULT;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
  result = 0;
  return true;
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
  OnContextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
  result = 0;
  return true;
}

}  // namespace qx
