// A check box: its checked state and a call when the user changes it.
#pragma once

#include <functional>

#include "ui/Control.h"

namespace qx {

class TCheckBox : public TControl {
 public:
  bool Checked() const;
  // Changing the state in code calls no handler.
  void SetChecked(bool checked);
  // After a click (or Space) has changed the state.
  std::function<void()> OnClick;

 protected:
  const wchar_t* ClassName() const override { return L"BUTTON"; }
  DWORD KindStyle() const override { return WS_TABSTOP | BS_AUTOCHECKBOX; }
  bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

}  // namespace qx
