// Internal commands that reach the operating system and the program's own
// upkeep: recycle bin, search, screen saver, lock, media and volume keys, the
// master volume, the CD tray, index refresh, packaged apps, backups and the
// data folder.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/Interpreter.h"
#include "engine/TokenFamilyPorts.h"
#include "support/Text.h"

namespace qx {

// What these commands ask of the system. Tests fake it: none of it may run
// for real there.
struct SystemActionsPort {
  virtual ~SystemActionsPort() = default;
  // Every drive's recycle bin, without confirmation or progress window.
  virtual void EmptyRecycleBin() = 0;
  // One key-down and key-up of the virtual key, then pending messages.
  virtual void PressKey(uint8_t virtualKey) = 0;
  virtual void PressWindowsS() = 0;  // left Windows down, S down, S up, Windows up
  virtual void StartScreenSaver() = 0;
  virtual void LockWorkstation() = 0;
  virtual double GetMasterVolume() = 0;  // 0.0 to 1.0
  virtual void SetMasterVolume(double level) = 0;
  // The tray of drive "d" (empty: the default CD device); failures are silent.
  virtual void CdTrayOpenClose(const String& drive, bool close) = 0;
};

// The answer of "$REFRESHINDEX$" when no refresh can run.
inline constexpr char16_t kIndexNotRefreshedText[] = u"The index is not refreshed in safe mode.";

// The program's own upkeep, carried out by the store and the main window.
struct MaintenancePort {
  virtual ~MaintenancePort() = default;
  // True when a refresh of the index is under way (started now or before);
  // false when none can run (safe mode).
  virtual bool StartIndexRefresh(bool force) = 0;
  virtual void EnableIndexProgressTimer() = 0;
  // Rebuilds the packaged-app folder "Apps" of the data folder (cleared first)
  // and returns the number of apps found, as text.
  virtual String RefreshUwpApps() = 0;
  virtual void BackupDataFiles(bool force) = 0;
  virtual String DataFolder() = 0;
  // Hands the folder to the launch routine with the given show state.
  virtual void LaunchFolder(const String& folder, int showState) = 0;
};

// Media and volume keys.
constexpr uint8_t kVkVolumeMute = 173;
constexpr uint8_t kVkVolumeDown = 174;
constexpr uint8_t kVkVolumeUp = 175;
constexpr uint8_t kVkMediaNext = 176;
constexpr uint8_t kVkMediaPrev = 177;
constexpr uint8_t kVkMediaStop = 178;
constexpr uint8_t kVkMediaPlayPause = 179;
constexpr uint8_t kVkLaunchMediaSelect = 181;

// The key a media or volume command presses; nullopt for other commands.
std::optional<uint8_t> MediaKeyOf(TInternalToken token);

// The outcome of one volume command: the level to set (if any) and the answer.
struct TVolumeOutcome {
  std::optional<double> level;
  String answer;  // empty when nothing is to be shown
};
// An empty argument reports the level; one holding "+" or "-" steps it; a
// whole number from 0 to 100 sets it.
TVolumeOutcome VolumeCommand(StringView argument, double current);

struct TEjectRequest {
  String drive;  // without ":"; empty for the default device
  bool close = false;
};
// "d", "d:" open drive D's tray; "d close" (any word beginning with "c") closes it.
TEjectRequest ParseEjectArgument(StringView argument);

class TSystemTokens : public InternalTokenFamily {
 public:
  TSystemTokens(SystemActionsPort& system, MaintenancePort& maintenance, TokenLauncherPort& launcher)
      : system_(system), maintenance_(maintenance), launcher_(launcher) {}
  TTokenResult Run(TTokenCall& call) override;

 private:
  SystemActionsPort& system_;
  MaintenancePort& maintenance_;
  TokenLauncherPort& launcher_;
};

}  // namespace qx
