#include "launcher/win/MainForm.h"

#include "launcher/Messages.h"
#include "launcher/win/SystemFolders.h"
#include "store/HandOff.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace qx {

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(const OwnArguments& own) : own_(own) {}

TMainForm::~TMainForm() {
  if (MainForm == this) MainForm = nullptr;
}

bool TMainForm::Create() {
  MainForm = this;
  MyInit();
  const int w = ScaleDpi(460), h = ScaleDpi(64);
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = ::GetSystemMetrics(SM_CYSCREEN) / 4;
  if (!CreateHandle(reinterpret_cast<const wchar_t*>(kMainWindowClass), kMainWindowTitle,
                    WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 0, Application().Handle(), x, y, w, h))
    return false;
  FormCreate();
  return true;
}

void TMainForm::FormCreate() {}

void TMainForm::OnInstanceRequest(unsigned message) {
  bool found = false;
  const String text = ReadHandOffFile(HandOffPath(TempFolder()), &found);
  // A message without a hand-off file is not a request: nothing runs and the
  // input line keeps what it holds.
  if (!found) return;
  received_.push_back({message, text});
}

LRESULT TMainForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MYCOMMAND:
    case WM_MYINPUT:
    case WM_MYINPUTSEL:
    case WM_MYSENDTO:
      OnInstanceRequest(msg);
      return 0;
    case WM_CLOSE:
      if (closing_) return 0;
      closing_ = true;
      StopAllTimers();
      SaveSettings();
      DestroyHandle();
      Application().Terminate(0);
      return 0;
    default:
      return TForm::OnMessage(msg, wp, lp);
  }
}

}  // namespace qx
