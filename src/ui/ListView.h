// A list view in report style: columns with captions and widths, rows with
// sub-item texts and a number of the caller's each, single or multiple
// selection. Cell texts are shaped and cut by whole characters with "...".
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <optional>
#include <vector>

#include "ui/Control.h"

namespace qx {

class TListView : public TControl {
 public:
  ~TListView() override { Destroy(); }

  // Grid lines between rows and columns.
  void SetGridLines(bool on);
  // The colour the rows are painted on.
  void SetBackColor(COLORREF color);
  // Stops drawing while many rows change; EndUpdate draws once.
  void BeginUpdate();
  void EndUpdate();
  bool HasHorizontalScrollBar() const;
  // Columns.
  int AddColumn(const String& caption, int width, int align = LVCFMT_LEFT);
  int ColumnCount() const;
  void SetColumnWidth(int column, int width);

  // Rows. Column 0 is the row's caption; sub-items are columns 1 and up.
  int Count() const;
  int AddItem(const String& caption, LPARAM data = 0) { return InsertItem(Count(), caption, data); }
  int InsertItem(int index, const String& caption, LPARAM data = 0);  // the row's index
  void Clear();
  void SetSubItem(int row, int column, const String& text);
  LPARAM Data(int row) const;
  int IndexOfData(LPARAM data) const;  // -1 when no row has it

  // Selection and focus. Changing them in code also calls OnSelectItem, as
  // the list tells its parent of every change.
  void SetMultiSelect(bool multi);
  void SetSelected(int row, bool selected);
  int SelCount() const;
  std::vector<int> SelectedRows() const;
  // The first selected row, -1 for none. Setting it selects only that row,
  // focuses it and brings it into view; -1 clears the selection.
  int ItemIndex() const;
  void SetItemIndex(int row);
  int FocusedIndex() const;
  void SetFocusedIndex(int row);
  void ClearSelection();
  void EnsureVisible(int row);

  // A row became selected or unselected.
  std::function<void(int row, bool selected)> OnSelectItem;
  std::function<void(int column)> OnColumnClick;
  // A double click on a row (-1: on no row).
  std::function<void(int row)> OnDblClick;
  // A key pressed while the list has the focus.
  std::function<void(WORD key)> OnKeyDown;
  // A right click or the menu key (pt on the screen; -1, -1 from the keyboard).
  std::function<void(POINT pt)> OnContextMenu;
  // The text colour of a row; none keeps the list's own.
  std::function<std::optional<COLORREF>(int row)> OnRowTextColor;
  // The column header's custom-draw notifications; false leaves the header
  // to draw itself.
  std::function<bool(NMCUSTOMDRAW& cd, LRESULT& result)> OnHeaderCustomDraw;

 protected:
  const wchar_t* ClassName() const override { return WC_LISTVIEWW; }
  DWORD KindStyle() const override { return WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL; }
  DWORD KindExStyle() const override { return WS_EX_CLIENTEDGE; }
  void AfterCreate() override;
  bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  bool OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  String CellText(int row, int column) const;
  void DrawCell(HDC dc, int row, int column);
};

}  // namespace qx
