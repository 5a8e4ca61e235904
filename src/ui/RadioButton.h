// A radio button: one of a group of siblings (a group starts at a control
// created with WS_GROUP) of which the system keeps exactly one checked.
#pragma once

#include "ui/CheckBox.h"

namespace qx {

class TRadioButton : public TCheckBox {
 protected:
  DWORD KindStyle() const override { return WS_TABSTOP | BS_AUTORADIOBUTTON | BS_MULTILINE; }
};

}  // namespace qx
