#include "ui/TrackBar.h"

namespace qx {

void TTrackBar::SetRange(int min, int max) {
  if (!HandleAllocated()) return;
  Send(TBM_SETRANGEMIN, FALSE, min);
  Send(TBM_SETRANGEMAX, TRUE, max);
}

int TTrackBar::Position() const { return HandleAllocated() ? static_cast<int>(Send(TBM_GETPOS)) : 0; }

void TTrackBar::SetPosition(int position) {
  if (HandleAllocated()) Send(TBM_SETPOS, TRUE, position);
}

void TTrackBar::SetFrequency(int frequency) {
  if (HandleAllocated()) Send(TBM_SETTICFREQ, static_cast<WPARAM>(frequency));
}

bool TTrackBar::OnParentNotify(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  if (msg != WM_HSCROLL && msg != WM_VSCROLL) return false;
  // A move is followed by TB_ENDTRACK (and a drag by TB_THUMBPOSITION): one
  // call per move is enough.
  const WORD code = LOWORD(wp);
  if (code != TB_ENDTRACK && code != TB_THUMBPOSITION && OnChange) OnChange();
  result = 0;
  return true;
}

}  // namespace qx
