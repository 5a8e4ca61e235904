/*
 * Erases the box's background with the brush its parent answers for a static control, or with the
 * system's button face when the parent answers none.
 */
#include "ui/GroupBox.h"

namespace qx {

bool TFilledGroupBox::OnControlMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  if (msg != WM_ERASEBKGND) return false;
  HDC dc = reinterpret_cast<HDC>(wp);
  auto brush = reinterpret_cast<HBRUSH>(
      ::SendMessageW(::GetParent(Handle()), WM_CTLCOLORSTATIC, wp, reinterpret_cast<LPARAM>(Handle())));
  RECT r{};
  ::GetClientRect(Handle(), &r);
  ::FillRect(dc, &r, brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
  result = 1;
  return true;
}

}  // namespace qx
