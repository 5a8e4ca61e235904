// The launcher's icon in the notification area: added and deleted through the
// shell, reporting mouse actions to the main window as WM_MYICON.
#pragma once

#include <windows.h>

#include "launcher/ShowHideRules.h"

namespace qx {

class TWinTrayIcon : public TrayIconPort {
 public:
  // icon: not owned; null takes the program's own icon.
  TWinTrayIcon(HWND window, HICON icon = nullptr) : window_(window), icon_(icon) {}
  bool AddTrayIcon(const String& tip) override;
  void DeleteTrayIcon() override;

 private:
  HWND window_;
  HICON icon_;
};

// The registered message with which the shell announces a new taskbar.
UINT TaskbarCreatedMessage();

}  // namespace qx
