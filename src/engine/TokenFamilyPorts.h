// The launcher window as the system, switch and answer token families reach
// it: answers in the input line, toasts, the state letters and the settings
// file. The main window implements it; tests pass a recording fake.
#pragma once

#include "support/Text.h"

namespace qx {

struct TokenLauncherPort {
  virtual ~TokenLauncherPort() = default;
  // The text into the input line, all of it selected, the launcher kept shown.
  virtual void ShowAnswer(const String& text) = 0;
  virtual void ShowToast(const String& text) = 0;
  virtual void SetStatePanel() = 0;    // the state letters beside the input line
  virtual void WriteSettings() = 0;    // rewrites the settings file
  virtual void ClearInput() = 0;       // resets the current search, text cleared
  virtual void ShowMessage(const String& text) = 0;
  virtual void UpdateBadges() = 0;     // the reminder badge beside the input icon
};

}  // namespace qx
