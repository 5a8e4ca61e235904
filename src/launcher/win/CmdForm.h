// The command window under the input line: result list, text output, editor
// and internal browser. It lives from start-up to exit.
#pragma once

#include "ui/Form.h"

namespace qx {

class TCmdForm : public TForm {
 public:
  bool Create(HWND owner);

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
};

extern TCmdForm* CmdForm;

}  // namespace qx
