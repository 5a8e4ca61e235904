// An up-down spin, usually attached to an edit that shows its number.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>

#include "ui/Control.h"

namespace qx {

class TUpDown : public TControl {
 public:
  // The edit (already created) beside which the spin sits and whose text
  // shows the position.
  void SetAssociate(HWND edit);
  void SetRange(int min, int max);
  int Min() const;
  int Max() const;
  int Position() const;
  // Clamped to the range; calls no handler.
  void SetPosition(int position);

  // After a click on an arrow (or an arrow key in the edit) moved the position.
  std::function<void()> OnChange;

 protected:
  const wchar_t* ClassName() const override;
  DWORD KindStyle() const override { return UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS; }
  bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  int reported_ = 0;  // the position last set or reported
};

}  // namespace qx
