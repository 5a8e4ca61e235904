// A framed box with a caption. The controls shown inside it are children of
// the box's parent (a system group box passes no notifications on), placed
// over it.
#pragma once

#include "ui/Control.h"

namespace qx {

class TGroupBox : public TControl {
 protected:
  const wchar_t* ClassName() const override { return L"BUTTON"; }
  DWORD KindStyle() const override { return BS_GROUPBOX; }
};

// A group box on a parent that does not paint under its children: it fills
// its inside in the colour the parent gives its static controls, and keeps
// off the sibling controls laid over it.
class TFilledGroupBox : public TGroupBox {
 public:
  ~TFilledGroupBox() override { Destroy(); }

 protected:
  DWORD KindStyle() const override { return BS_GROUPBOX | WS_CLIPSIBLINGS; }
  bool OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

}  // namespace qx
