// The command window's editor as the input assist popup reaches it.
#include "cmdwindow/win/CmdFormImpl_win.h"

namespace qx {

HWND TCmdForm::EditorHandle() const { return d_ ? d_->multi : nullptr; }

void TCmdForm::EditSubmitButtonClick() {
  // The button stands for Ctrl+Enter in the editor.
  if (d_ && d_->multi) d_->EditorKeyDown(VK_RETURN, kCmdCtrl);
}

}  // namespace qx
