#include "ui/UpDown.h"

#include <algorithm>

namespace qx {

const wchar_t* TUpDown::ClassName() const { return UPDOWN_CLASSW; }

void TUpDown::SetAssociate(HWND edit) {
  if (HandleAllocated()) Send(UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit));
}

void TUpDown::SetRange(int min, int max) {
  if (HandleAllocated()) Send(UDM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
}

int TUpDown::Min() const {
  int lo = 0, hi = 0;
  if (HandleAllocated()) Send(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  return lo;
}

int TUpDown::Max() const {
  int lo = 0, hi = 0;
  if (HandleAllocated()) Send(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  return hi;
}

int TUpDown::Position() const { return HandleAllocated() ? static_cast<int>(Send(UDM_GETPOS32)) : 0; }

void TUpDown::SetPosition(int position) {
  if (!HandleAllocated()) return;
  const int lo = Min(), hi = Max();
  Send(UDM_SETPOS32, 0, std::clamp(position, std::min(lo, hi), std::max(lo, hi)));
  reported_ = Position();
}

bool TUpDown::OnParentNotify(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  // The spin reports each step as a scroll to the new position, then an end;
  // a click at the end of the range is reported too, but moved nothing.
  if ((msg != WM_VSCROLL && msg != WM_HSCROLL) || LOWORD(wp) != SB_THUMBPOSITION) return false;
  const int now = Position();
  if (now != reported_) {
    reported_ = now;
    if (OnChange) OnChange();
  }
  result = 0;
  return true;
}

}  // namespace qx
