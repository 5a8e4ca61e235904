/*
 * Keeps no copy of the checked state: the system control holds it, and its click notification
 * becomes OnClick.
 */
#include "ui/CheckBox.h"

namespace qx {

// Without a window it reads as unchecked.
bool TCheckBox::Checked() const { return HandleAllocated() && Send(BM_GETCHECK) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked) {
  if (HandleAllocated()) Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool TCheckBox::OnParentNotify(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return false;
  if (OnClick) OnClick();
  result = 0;
  return true;
}

}  // namespace qx
