/*
 * Drives the system button by messages and turns its click notification into OnClick.
 */
#include "ui/Button.h"

namespace qx {

void TButton::SetDefault(bool isDefault) {
  if (HandleAllocated()) Send(BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
  // BM_CLICK makes the button send BN_CLICKED, the code OnParentNotify handles.
  if (HandleAllocated()) Send(BM_CLICK);
}

bool TButton::OnParentNotify(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return false;
  if (OnClick) OnClick();
  result = 0;
  return true;
}

}  // namespace qx
