// A list with a check box before each entry, drawn by us. Space and a click on
// the box toggle an entry; entries move up and down with their state.
#pragma once

#include <functional>

#include "ui/ListBox.h"

namespace qx {

class TCheckListBox : public TListBox {
 public:
  int AddChecked(const String& text, bool checked);
  bool Checked(int index) const;
  // Calls no handler.
  void SetChecked(int index, bool checked);
  // Moves the entry at from to position to, with its state; the selection
  // follows the entry when it was selected. False when either is out of range.
  bool Move(int from, int to);
  bool MoveUp(int index) { return index > 0 && Move(index, index - 1); }
  bool MoveDown(int index) { return index >= 0 && Move(index, index + 1); }

  // The user toggled the entry at index (by Space or a click on its box).
  std::function<void(int index)> OnClickCheck;
  // A list that shows more than its texts: the background of an unselected
  // row, and the drawing of a row's text part (rect: right of the box).
  std::function<COLORREF(int index)> OnRowBackground;
  std::function<void(HDC dc, const RECT& rect, int index, bool selected)> OnDrawText;

 protected:
  DWORD KindStyle() const override { return TListBox::KindStyle() | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS; }
  void AfterCreate() override;
  bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  bool OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  int BoxSize() const;
  void Toggle(int index);
  void Draw(const DRAWITEMSTRUCT& d) const;
};

}  // namespace qx
