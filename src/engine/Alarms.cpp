/*
 * Runs the sound, stopwatch, timer and alarm commands and fires the timer and the alarm when they
 * are due. Both due times live in the settings as day numbers, with zero for off, and changes made
 * by a command are saved; the stopwatch's start lives in the interpreter state instead. Setting a
 * timer or an alarm switches on the host's periodic tick. AlarmTimerTimer compares the due times
 * with the clock on each tick, hands a due one to Fire and switches the tick off once both are
 * zero.
 */
#include "engine/Alarms.h"

#include <cmath>
#include <cstdint>

#include "engine/Substitute.h"
#include "store/ItemLines.h"
#include "support/Calendar.h"
#include "support/tools.h"

namespace qx {

namespace {

constexpr size_t kMaxMessage = 1000;

String Padded2(int64_t v) {
  String s = IntToStr(v);
  if (s.size() < 2) s.insert(s.begin(), u'0');
  return s;
}

// Splits "value message" at the first blank; the message is kept short.
void SplitMessage(String& text, String& message) {
  // Without a blank the message stays as the caller set it, which Timer relies on. "5 tea time"
  // becomes "5" and "tea time".
  const size_t blank = text.find(u' ');
  if (blank == String::npos) return;
  message = text.substr(blank + 1, kMaxMessage);
  text.erase(blank);
}

String WithMessage(const String& text, const String& message) {
  return message.empty() ? text : text + u" (" + message + u")";
}

// Milliseconds since midnight, rounded because a day fraction is seldom exact: x.5 gives 43200000.
int64_t MsOfDay(TDateTime t) {
  const double day = std::floor(t);
  return std::llround((t - day) * kMsPerDay);
}

}  // namespace

// Hours do not wrap into days: a span of 1.5 gives 36:00:00. A negative span, such as a timer just
// overdue, shows as 00:00:00.
String ElapsedText(TDateTime span) {
  int64_t ms = std::llround(span * kMsPerDay);
  if (ms < 0) ms = 0;
  const int64_t seconds = ms / 1000;
  return Padded2(seconds / 3600) + u":" + Padded2(seconds / 60 % 60) + u":" + Padded2(seconds % 60);
}

String AlarmDisplayText(TDateTime alarm, const TDateNames& names) {
  TDateNames display = names;
  // The separators are fixed, whatever the given names hold, so the text has the same shape under
  // each locale.
  display.DateSeparator = u'-';
  display.TimeSeparator = u':';
  return FormatDateTimeText(u"hh:mm, dd-mmm-yy", alarm, display);
}

// --- Event sounds -----------------------------------------------------------------
String ResolveSoundPath(const String& path, const String& exeFolder) {
  const bool absolute = StartsWith(path, u"\\") || StartsWith(path, u"/") ||
                        (path.size() >= 2 && path[1] == u':');
  if (absolute || exeFolder.empty() || path.empty()) return path;
  // The parts are joined as they are, so exeFolder must end with a separator.
  return exeFolder + path;
}

void TEventSounds::PlayResolved(const String& path) {
  // A missing file is passed over in silence.
  if (!path.empty() && player_.FileExists(path)) player_.Play(path);
}

void TEventSounds::PlayEventSound(EventSound kind) {
  const String& file = kind == EventSound::Failure ? settings_.failsound
                       : kind == EventSound::Alarm ? settings_.alarmsound
                                                   : settings_.successsound;
  // The alarm sounds even when event sounds are switched off.
  if (kind != EventSound::Alarm && !settings_.usesound) return;
  if (file.empty()) return;
  // Resolved here rather than by changing the process's current folder,
  // which the worker threads share.
  PlayResolved(ResolveSoundPath(ExpandPathVariables(file, false), exeFolder_));
}

// Relative paths start from startFolder_ here, but from exeFolder_ for event sounds.
void TEventSounds::PlaySoundFile(const String& path) { PlayResolved(ResolveSoundPath(path, startFolder_)); }

// --- Alarm, timer and stopwatch ---------------------------------------------------
String TTimingCommands::StopwatchText(TDateTime start) const { return u"h" + ElapsedText(host_.Now() - start); }

String TTimingCommands::TimerLeftText() const { return u"h" + ElapsedText(settings_.timer - host_.Now()); }

TTokenResult TTimingCommands::Run(TTokenCall& call) {
  switch (call.token) {
    case TInternalToken::Sound:
      sound_.PlaySoundFile(GetDelimitedValue(u"$SOUND$", call.upper));
      break;
    case TInternalToken::Stopwatch: return Stopwatch(call.argument, call.state);
    case TInternalToken::Timer: return Timer(call.argument);
    case TInternalToken::Alarm: Alarm(call.argument); break;
    default: return TTokenResult::NotHandled();
  }
  return TTokenResult::Done(TNoAfter::SetTrue);
}

TTokenResult TTimingCommands::Stopwatch(const String& arg, TInterpreterState& state) {
  const bool running = state.StopwatchStart != 0;
  if (arg == u"stop" && running) {
    host_.Answer(u" " + StopwatchText(state.StopwatchStart) + u" stopwatch stopped");
    state.StopwatchStart = 0;
  } else if (arg == u"start" || !running) {
    // "start" on a running stopwatch begins again from now.
    state.StopwatchStart = host_.Now();
    host_.Answer(u" Stopwatch started");
  } else {
    host_.Answer(u" " + StopwatchText(state.StopwatchStart));
  }
  return TTokenResult::Done(TNoAfter::SetTrue);
}

TTokenResult TTimingCommands::Timer(const String& arg) {
  const bool running = settings_.timer != 0;
  if (arg == u"stop") {
    if (!running) {
      host_.Answer(u" Timer was already stopped.");
    } else {
      // The time left is read before the timer is cleared, since TimerLeftText works from that
      // setting.
      host_.Answer(u" Timer stopped. Time left " + TimerLeftText());
      settings_.timer = 0;
      settings_.timermsg.clear();
      host_.SaveSettingsFile();
    }
    return TTokenResult::Done(TNoAfter::SetTrue);
  }
  if (arg.empty()) {
    if (!running) host_.Answer(u" Disabled, format: h:m:s or h:m or m");
    else host_.Answer(WithMessage(u" Time left : " + TimerLeftText(), settings_.timermsg));
    return TTokenResult::Done(TNoAfter::SetTrue);
  }

  String text = arg;
  // A new time without a message keeps the one already stored.
  String message = settings_.timermsg;
  SplitMessage(text, message);
  const StringList pieces = Split(text, u":");
  if (pieces.size() > 3) {
    // Not a time: a running timer stays as it was, and nothing claims it started.
    host_.Answer(u" Timer not changed, format: h:m:s or h:m or m");
    return TTokenResult::Done(TNoAfter::SetTrue);
  }
  int values[3] = {0, 0, 0};
  for (size_t i = 0; i < pieces.size(); ++i) {
    const auto v = TryStrToInt(pieces[i]);
    // Nothing has been stored yet, so a bad number leaves a running timer as it was.
    if (!v) return TTokenResult::ConversionError(pieces[i]);
    values[i] = *v;
  }
  double minutes = 0;
  // A single number is minutes, but the first of two or three is hours: "90" and "1:30" both give
  // 90, "1:30:30" gives 90.5.
  if (pieces.size() == 1) minutes = values[0];
  else minutes = values[0] * 60.0 + values[1] + (pieces.size() == 3 ? values[2] / 60.0 : 0);
  settings_.timermsg = message;
  // A day has 1440 minutes, so 90 minutes add 0.0625.
  settings_.timer = host_.Now() + minutes / 1440.0;
  host_.SaveSettingsFile();
  host_.Answer(u" Timer started, Time left " + TimerLeftText());
  host_.SetAlarmTimerEnabled(true);
  return TTokenResult::Done(TNoAfter::SetTrue);
}

void TTimingCommands::Alarm(const String& arg) {
  if (arg == u"stop") {
    if (settings_.alarm == 0) {
      host_.Answer(u" Alarm was already stopped.");
    } else {
      host_.Answer(u" Alarm stopped.");
      settings_.alarmmsg.clear();
      settings_.alarm = 0;
      host_.SaveSettingsFile();
    }
  } else if (!arg.empty()) {
    setAlarm(arg);
  } else if (settings_.alarm == 0) {
    host_.Answer(u" Disabled, format: h:m");
  } else {
    host_.Answer(WithMessage(u" Alarm active: " + AlarmDisplayText(settings_.alarm), settings_.alarmmsg));
  }
}

void TTimingCommands::setAlarm(const String& text) {
  String time = text;
  String message;
  SplitMessage(time, message);
  const TTimeOfDay tod = ParseTimeText(time);
  if (!tod.valid) {
    // A time that cannot be read would otherwise ring at midnight.
    host_.Answer(u" Alarm not set, format: h:m");
    return;
  }
  const TDateTime now = host_.Now();
  const int64_t alarmMs = (tod.hour * 60 + tod.minute) * int64_t{60000};
  const double today = std::floor(now);
  // A time already reached today means tomorrow: at 14:00, "13:30" and "14:00" ring the next day
  // and "15:00" today.
  const double day = MsOfDay(now) >= alarmMs ? today + 1 : today;
  settings_.alarmmsg = message;
  settings_.alarm = day + static_cast<double>(alarmMs) / kMsPerDay;
  host_.SaveSettingsFile();
  host_.Answer(WithMessage(u" Alarm set: " + AlarmDisplayText(settings_.alarm), settings_.alarmmsg));
  host_.SetAlarmTimerEnabled(true);
}

// when and message refer to the settings' own fields, so clearing them here switches the timer or
// the alarm off.
void TTimingCommands::Fire(double& when, String& message, StringView caption, StringView fallback) {
  when = 0;
  // Taken before the box opens: the watch keeps ticking while the box is
  // shown and must find nothing left to fire.
  const String text = IsBlank(message) ? String(fallback) : message;
  message.clear();
  if (host_.Closing()) return;
  host_.ShowLauncher();
  // PlayEventSound does nothing without a configured file, so the beep takes its place.
  if (!settings_.alarmsound.empty()) sound_.PlayEventSound(EventSound::Alarm);
  else host_.Beep();
  host_.MessageBoxWithAppIcon(String(caption), text);
  host_.SaveSettingsFile();
}

void TTimingCommands::AlarmTimerTimer() {
  // Not an exact match: a moment that passed between two ticks still fires on the next one.
  if (settings_.timer != 0 && host_.Now() >= settings_.timer)
    Fire(settings_.timer, settings_.timermsg, u"Timer", u"Quorelix timer!");
  if (settings_.alarm != 0 && host_.Now() >= settings_.alarm)
    Fire(settings_.alarm, settings_.alarmmsg, u"Alarm", u"Quorelix alarm!");
  // Reads the settings again after firing, so a timer or alarm set in the meantime keeps the tick
  // alive.
  if (settings_.timer == 0 && settings_.alarm == 0) host_.SetAlarmTimerEnabled(false);
}

}  // namespace qx
