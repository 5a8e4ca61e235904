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

}  // namespace qx
