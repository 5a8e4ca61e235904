// A track bar (slider) with a range, a position and tick marks.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>

#include "ui/Control.h"

namespace qx {

class TTrackBar : public TControl {
 public:
  void SetRange(int min, int max);
  int Position() const;
  // Clamped to the range by the system; calls no handler.
  void SetPosition(int position);
  // A tick every frequency positions.
  void SetFrequency(int frequency);

  // The user moved the thumb (keys, mouse or wheel): once per move.
  std::function<void()> OnChange;

 protected:
  const wchar_t* ClassName() const override { return TRACKBAR_CLASSW; }
  DWORD KindStyle() const override { return WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM; }
  bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

}  // namespace qx
