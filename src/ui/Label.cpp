/*
 * Turns the label's STN_CLICKED into OnClick, and takes the notification even when no handler is
 * set.
 */
#include "ui/Label.h"

namespace qx {

bool TLabel::OnParentNotify(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  if (msg != WM_COMMAND || HIWORD(wp) != STN_CLICKED) return false;
  if (OnClick) OnClick();
  result = 0;
  return true;
}

}  // namespace qx
