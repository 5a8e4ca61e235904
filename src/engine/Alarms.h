// The alarm, the countdown timer and the stopwatch behind "$ALARM$", "$TIMER$"
// and "$STOPWATCH$", the "$SOUND$" command, the watch that fires alarm and
// timer, and the event sounds.
#pragma once

#include <utility>

#include "engine/DateText.h"
#include "engine/EnginePorts.h"
#include "engine/Interpreter.h"
#include "store/Setup.h"
#include "support/MyIniFiles.h"
#include "support/Text.h"

namespace qx {

// Elapsed time as "hh:nn:ss"; hours go past 24 and a negative span reads 0.
String ElapsedText(TDateTime span);

// The display of an alarm: "hh:mm, dd-mmm-yy" with "-" and ":" as separators.
String AlarmDisplayText(TDateTime alarm, const TDateNames& names = LocaleDateNames());

// --- Event sounds -------------------------------------------------------------
struct MediaPlayerPort {
  virtual ~MediaPlayerPort() = default;
  virtual bool FileExists(const String& path) = 0;
  // Closes what played before, opens the file and plays it; errors are swallowed.
  virtual void Play(const String& path) = 0;
};

// A relative path taken as relative to folder (which ends with a separator).
String ResolveSoundPath(const String& path, const String& folder);

class TEventSounds final : public SoundPort {
 public:
  // Event sounds with a relative path belong to the program's folder; files
  // of "$SOUND$" to the folder the program was started in.
  TEventSounds(const TSettings& settings, MediaPlayerPort& player, String exeFolder, String startFolder)
      : settings_(settings), player_(player), exeFolder_(std::move(exeFolder)),
        startFolder_(std::move(startFolder)) {}

  // The success and failure sounds play only with "usesound"; the alarm
  // sound plays regardless.
  void PlayEventSound(EventSound kind) override;
  void PlaySoundFile(const String& path) override;

 private:
  void PlayResolved(const String& path);

  const TSettings& settings_;
  MediaPlayerPort& player_;
  String exeFolder_;
  String startFolder_;
};

// --- Alarm, timer and stopwatch ------------------------------------------------
struct AlarmHostPort {
  virtual ~AlarmHostPort() = default;
  virtual TDateTime Now() = 0;
  // The answer goes into the input line, selected.
  virtual void Answer(const String& text) = 0;
  virtual void SaveSettingsFile() = 0;
  virtual void SetAlarmTimerEnabled(bool enabled) = 0;
  virtual bool Closing() = 0;
  virtual void ShowLauncher() = 0;
  virtual void Beep() = 0;
  // Modal, owned by the main window, with the program's icon.
  virtual void MessageBoxWithAppIcon(const String& caption, const String& text) = 0;
};

class TTimingCommands final : public InternalTokenFamily {
 public:
  TTimingCommands(TSettings& settings, AlarmHostPort& host, SoundPort& sound)
      : settings_(settings), host_(host), sound_(sound) {}

  // "$SOUND$", "$STOPWATCH$", "$TIMER$" and "$ALARM$".
  TTokenResult Run(TTokenCall& call) override;

  void setAlarm(const String& text);
  // The main window's alarm watch, every second while enabled.
  void AlarmTimerTimer();

  String StopwatchText(TDateTime start) const;
  String TimerLeftText() const;

 private:
  TTokenResult Stopwatch(const String& arg, TInterpreterState& state);
  TTokenResult Timer(const String& arg);
  void Alarm(const String& arg);
  // Fires one of alarm and timer when due; both follow the same steps.
  void Fire(double& when, String& message, StringView caption, StringView fallback);

  TSettings& settings_;
  AlarmHostPort& host_;
  SoundPort& sound_;
};

}  // namespace qx
