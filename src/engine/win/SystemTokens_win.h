// The system actions of the system, media and volume commands on Win32: the
// recycle bin, synthesized media keys, screen saver, lock, master volume and
// the CD tray door.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "engine/SystemTokens.h"

namespace qx {

class TWinSystemActions final : public SystemActionsPort {
 public:
  // owner: the application window (owner of the recycle bin call); mainWindow
  // receives the screen-saver request; processMessages lets a pressed key reach
  // the system before the next command runs (it must guard against re-entry).
  TWinSystemActions(HWND owner, HWND mainWindow, std::function<void()> processMessages)
      : owner_(owner), mainWindow_(mainWindow), processMessages_(std::move(processMessages)) {}

  void EmptyRecycleBin() override;
  void PressKey(uint8_t virtualKey) override;
  void PressWindowsS() override;
  void StartScreenSaver() override;
  void LockWorkstation() override;
  double GetMasterVolume() override;
  void SetMasterVolume(double level) override;
  void CdTrayOpenClose(const String& drive, bool close) override;

 private:
  HWND owner_;
  HWND mainWindow_;
  std::function<void()> processMessages_;
};

// The MCI command strings that open or close the tray of a drive ("d"; empty
// for the default CD device; callers pass nothing but a letter), in the order
// they are sent.
std::vector<String> CdTrayCommands(const String& drive, bool close);

}  // namespace qx
