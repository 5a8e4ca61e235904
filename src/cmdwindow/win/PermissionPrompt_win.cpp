#include "cmdwindow/win/PermissionPrompt_win.h"

#include "ui/MessageDlgCaptions.h"

namespace qx {

int TWinPermissionPrompt::Ask(const PermissionPrompt& prompt) {
  // Esc and the close box refuse like the refusing button: -1 is no answer.
  return MessageDlgCaptions(owner_, prompt.caption, prompt.text, TMsgDlgType::Warning, prompt.buttons,
                            prompt.defaultButton, -1, prompt.stayOnTop);
}

}  // namespace qx
