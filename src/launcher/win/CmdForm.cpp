/*
 * Creates a bordered pop-up window owned by the given window, 400 by 300 at first, and answers a
 * close request by hiding it.
 */
#include "launcher/win/CmdForm.h"

#include "launcher/Messages.h"
#include "ui/WinText.h"

namespace qx {

TCmdForm* CmdForm = nullptr;

bool TCmdForm::Create(HWND owner) {
  return CreateHandle(reinterpret_cast<const wchar_t*>(kCmdWindowClass), u"", WS_POPUP | WS_BORDER,
                      WS_EX_TOOLWINDOW, owner, 0, 0, 400, 300);
}

LRESULT TCmdForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CLOSE) {
    Hide();
    return 0;
  }
  return TForm::OnMessage(msg, wp, lp);
}

}  // namespace qx
