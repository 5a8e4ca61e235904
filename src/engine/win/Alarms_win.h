// The Windows side of the alarm watch and the sounds: the media player (MCI),
// the default beep and the message box with the program's icon.
#pragma once

#include <windows.h>

#include "engine/Alarms.h"

namespace qx {

// Plays one sound at a time through an MCI device; errors are swallowed.
class TMciPlayer final : public MediaPlayerPort {
 public:
  TMciPlayer() = default;
  ~TMciPlayer() override;
  TMciPlayer(const TMciPlayer&) = delete;
  TMciPlayer& operator=(const TMciPlayer&) = delete;

  bool FileExists(const String& path) override;
  void Play(const String& path) override;
  // The MCI command sent last (tests, since there may be no sound device).
  const String& LastCommand() const { return last_; }

 private:
  void Send(const String& command);
  String last_;
};

// The MCI open command of a file: quoted, so that blanks and quotes in the
// path cannot reach the command's other words.
String MciOpenCommand(const String& path);

// A modal box with an OK button and the program's own icon.
void MessageBoxWithAppIcon(HWND owner, const String& caption, const String& text);
void DefaultBeep();

}  // namespace qx
