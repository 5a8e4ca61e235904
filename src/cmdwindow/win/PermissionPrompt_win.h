// The page protocol's permission questions as the program's warning dialog.
#pragma once

#include <windows.h>

#include "cmdwindow/PageProtocol.h"

namespace qx {

class TWinPermissionPrompt final : public PermissionPromptPort {
 public:
  // owner: the window the dialog belongs to (disabled while it shows); may be null.
  explicit TWinPermissionPrompt(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }
  // The pressed button's index; -1 when the dialog was closed or could not show.
  int Ask(const PermissionPrompt& prompt) override;

 private:
  HWND owner_;
};

}  // namespace qx
