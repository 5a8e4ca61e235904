// A static text; clickable when OnClick is set (links on the settings pages).
#pragma once

#include <functional>

#include "ui/Control.h"

namespace qx {

class TLabel : public TControl {
 public:
  std::function<void()> OnClick;

 protected:
  const wchar_t* ClassName() const override { return L"STATIC"; }
  // SS_NOTIFY: the label tells its parent about clicks. No tab stop.
  DWORD KindStyle() const override { return SS_LEFT | SS_NOTIFY; }
  bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

}  // namespace qx
