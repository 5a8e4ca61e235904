// A push button that calls OnClick when pressed.
#pragma once

#include <functional>

#include "ui/Control.h"

namespace qx {

class TButton : public TControl {
 public:
  std::function<void()> OnClick;
  // Pressed by Enter anywhere in its dialog.
  void SetDefault(bool isDefault);
  void Click();  // as if the user pressed it

 protected:
  const wchar_t* ClassName() const override { return L"BUTTON"; }
  DWORD KindStyle() const override { return WS_TABSTOP | BS_PUSHBUTTON; }
  bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

}  // namespace qx
