/*
 * Drives the timing commands and the event sounds against fakes instead of a real clock, window or
 * player. The fixture's Run hands one token and its argument to the family under test, which
 * changes the shared settings or the stopwatch state and reports through the host. Moving host.now
 * forward and then calling AlarmTimerTimer stands in for the periodic tick, so no test waits.
 * Expected logs list the calls in order, so saving, showing and switching the watch are checked as
 * a sequence.
 */
#include "engine/Alarms.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/Dates.h"
#include "engine/DateText.h"
#include "engine/Interpreter.h"
#include "engine/TokenFakes.h"

using namespace qx;

namespace {

// Times here count in days, so a second is 1/86400 and can be added to host.now directly.
constexpr double kSecond = 1.0 / 86400;

// Answers are kept apart from the log, so a test can demand an empty log (nothing saved, no watch
// switched) although the command did answer.
struct FakeHost : AlarmHostPort {
  TDateTime now = qxtest::MakeDateTime(2026, 12, 13, 10, 0, 0);
  bool closing = false;
  std::vector<String> answers;
  std::vector<std::string> log;

  TDateTime Now() override { return now; }
  void Answer(const String& text) override { answers.push_back(text); }
  void SaveSettingsFile() override { log.push_back("save"); }
  void SetAlarmTimerEnabled(bool enabled) override { log.push_back(enabled ? "watch-on" : "watch-off"); }
  bool Closing() override { return closing; }
  void ShowLauncher() override { log.push_back("show"); }
  void Beep() override { log.push_back("beep"); }
  void MessageBoxWithAppIcon(const String& caption, const String& text) override {
    log.push_back("box:" + ToUtf8(caption) + ":" + ToUtf8(text));
  }
  String Last() const { return answers.empty() ? String() : answers.back(); }
};

// Has its own log, so the order between a sound and the host's calls is not checked.
struct FakeSound : SoundPort {
  std::vector<std::string> log;
  void PlaySoundFile(const String& path) override { log.push_back("file:" + ToUtf8(path)); }
  // The kind is logged as its number, so reordering EventSound changes the expected "event:"
  // lines.
  void PlayEventSound(EventSound kind) override { log.push_back("event:" + std::to_string(static_cast<int>(kind))); }
};

struct Timing : ::testing::Test {
  TSettings settings;
  FakeHost host;
  FakeSound sound;
  // Must stay below settings, host and sound: members are built in declaration order and the
  // family is constructed from these three.
  TTimingCommands family{settings, host, sound};
  // Carries the stopwatch start from one Run to the next within a test.
  TInterpreterState state;

  // Runs one token with an argument as the interpreter hands it over.
  TTokenResult Run(TInternalToken token, String argument, StringView command = u"") {
    const String upper = UpperCase(command);
    TTokenCall call{token, command, upper, argument, {}, nullptr, state, nullptr};
    return family.Run(call);
  }
};

// One number means minutes, two mean h:m and three h:m:s. So "5" is 5 * 60 = 300 seconds and
// "1:30" is 90 minutes, 5400 seconds; the text after the first blank becomes the message.
TEST_F(Timing, TimerForms) {
  struct Case {
    const char16_t* arg;
    double seconds;
    const char16_t* message;
    const char16_t* answer;
  };
  const Case cases[] = {
      {u"5 tea is ready", 300, u"tea is ready", u" Timer started, Time left h00:05:00"},
      {u"1:30", 5400, u"", u" Timer started, Time left h01:30:00"},
      {u"0:0:45", 45, u"", u" Timer started, Time left h00:00:45"},
      // A day and more still reads as hours, not wrapped at 24.
      {u"30:0", 108000, u"", u" Timer started, Time left h30:00:00"},
  };
  for (const Case& c : cases) {
    // Assigned in place, so the family sees the reset and no case inherits the timer or message of
    // the one before.
    settings = TSettings();
    host.log.clear();
    const TTokenResult r = Run(TInternalToken::Timer, c.arg);
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(r.noaftercommand, TNoAfter::SetTrue);
    // The tolerance is in days too: 1e-9 is just under a tenth of a millisecond, enough for
    // rounding but far below one second.
    EXPECT_NEAR(settings.timer - host.now, c.seconds * kSecond, 1e-9) << ToUtf8(c.arg);
    EXPECT_EQ(settings.timermsg, c.message);
    EXPECT_EQ(host.Last(), c.answer);
    EXPECT_EQ(host.log, (std::vector<std::string>{"save", "watch-on"}));
  }
}

TEST_F(Timing, TimerRejectsWhatIsNoTime) {
  settings.timer = host.now + 60 * kSecond;
  settings.timermsg = u"old";
  // Three colons: the running timer is kept and nothing claims a start.
  EXPECT_TRUE(Run(TInternalToken::Timer, u"1:2:3:4").handled);
  EXPECT_EQ(host.Last(), u" Timer not changed, format: h:m:s or h:m or m");
  EXPECT_DOUBLE_EQ(settings.timer, host.now + 60 * kSecond);
  EXPECT_TRUE(host.log.empty());

  // The conversion error arrives in the result instead of as an answer. "later" must not replace
  // the old message, so nothing may be stored before the whole time has been read.
  const TTokenResult bad = Run(TInternalToken::Timer, u"1:xx later");
  EXPECT_EQ(bad.error, u"'xx' is not a valid integer value");
  EXPECT_EQ(settings.timermsg, u"old");
  EXPECT_TRUE(host.log.empty());
}

TEST_F(Timing, TimerStopAndQuery) {
  // An empty argument only asks; neither it nor a stop without a timer may save anything.
  Run(TInternalToken::Timer, u"");
  EXPECT_EQ(host.Last(), u" Disabled, format: h:m:s or h:m or m");
  Run(TInternalToken::Timer, u"stop");
  EXPECT_EQ(host.Last(), u" Timer was already stopped.");
  EXPECT_TRUE(host.log.empty());

  Run(TInternalToken::Timer, u"2 pizza");
  // 120 seconds set less 30 passed leaves 90, shown as h00:01:30.
  host.now += 30 * kSecond;
  Run(TInternalToken::Timer, u"");
  EXPECT_EQ(host.Last(), u" Time left : h00:01:30 (pizza)");
  host.log.clear();
  Run(TInternalToken::Timer, u"stop");
  EXPECT_EQ(host.Last(), u" Timer stopped. Time left h00:01:30");
  EXPECT_EQ(settings.timer, 0);
  EXPECT_EQ(settings.timermsg, u"");
  // Stopping saves but leaves the watch on; the next tick that finds nothing pending can switch it
  // off.
  EXPECT_EQ(host.log, (std::vector<std::string>{"save"}));
}

// The clock stands at 10:00 on the 13th. A time later than that is taken for today, as 11:15 is,
// and 9:30 or 10:00 itself moves to the 14th.
TEST_F(Timing, AlarmTodayOrTomorrow) {
  const TDateTime today = qxtest::MakeDateTime(2026, 12, 13);
  const TDateTime tomorrow = qxtest::MakeDateTime(2026, 12, 14);
  struct Case {
    const char16_t* arg;
    TDateTime expected;
    const char16_t* answer;
  };
  const Case cases[] = {
      {u"11:15", today + 11.25 / 24, u" Alarm set: 11:15, 13-Dec-26"},
      {u"9:30 call mom", tomorrow + 9.5 / 24, u" Alarm set: 09:30, 14-Dec-26 (call mom)"},
      {u"10:00", tomorrow + 10.0 / 24, u" Alarm set: 10:00, 14-Dec-26"},  // the same minute is past
  };
  for (const Case& c : cases) {
    host.log.clear();
    Run(TInternalToken::Alarm, c.arg);
    EXPECT_NEAR(settings.alarm, c.expected, 1e-9) << ToUtf8(c.arg);
    EXPECT_EQ(host.Last(), c.answer);
    EXPECT_EQ(host.log, (std::vector<std::string>{"save", "watch-on"}));
  }
  Run(TInternalToken::Alarm, u"");
  // Settings are not reset between the cases, so this reads the last one. The missing "(call mom)"
  // shows that an alarm without text clears the earlier message.
  EXPECT_EQ(host.Last(), u" Alarm active: 10:00, 14-Dec-26");
}

TEST_F(Timing, AlarmStopAndUnreadableTime) {
  Run(TInternalToken::Alarm, u"");
  EXPECT_EQ(host.Last(), u" Disabled, format: h:m");
  Run(TInternalToken::Alarm, u"stop");
  EXPECT_EQ(host.Last(), u" Alarm was already stopped.");

  // Unreadable time: no alarm at midnight, nothing saved.
  Run(TInternalToken::Alarm, u"soon wake up");
  EXPECT_EQ(host.Last(), u" Alarm not set, format: h:m");
  EXPECT_EQ(settings.alarm, 0);
  EXPECT_EQ(settings.alarmmsg, u"");
  EXPECT_TRUE(host.log.empty());

  Run(TInternalToken::Alarm, u"12:00 lunch");
  host.log.clear();
  // Stopping clears time and text together, so an old text cannot turn up with a later alarm.
  Run(TInternalToken::Alarm, u"stop");
  EXPECT_EQ(host.Last(), u" Alarm stopped.");
  EXPECT_EQ(settings.alarm, 0);
  EXPECT_EQ(settings.alarmmsg, u"");
  EXPECT_EQ(host.log, (std::vector<std::string>{"save"}));
}

TEST_F(Timing, StopwatchTransitions) {
  Run(TInternalToken::Stopwatch, u"stop");  // not running: starts it
  EXPECT_EQ(host.Last(), u" Stopwatch started");
  host.now += 7 * kSecond;
  Run(TInternalToken::Stopwatch, u"");
  EXPECT_EQ(host.Last(), u" h00:00:07");
  host.now += 3 * kSecond;
  Run(TInternalToken::Stopwatch, u"start");  // restarts
  EXPECT_EQ(host.Last(), u" Stopwatch started");
  // 3725 seconds are 1 h, 2 min and 5 s. The 10 seconds before the restart must not be counted.
  host.now += 3725 * kSecond;
  Run(TInternalToken::Stopwatch, u"stop");
  EXPECT_EQ(host.Last(), u" h01:02:05 stopwatch stopped");
  // Zero is the mark for "not running", which the first stop of this test relied on to start the
  // watch.
  EXPECT_EQ(state.StopwatchStart, 0);
}

// Timer and alarm are due one minute apart, so each can be seen firing alone, and the watch may
// only go off after the second.
TEST_F(Timing, WatchFiresOnceWithDefaultsAndSwitchesItselfOff) {
  settings.timer = host.now + 60 * kSecond;
  settings.alarm = host.now + 120 * kSecond;
  settings.alarmmsg = u"stand up";
  host.now += 59 * kSecond;
  family.AlarmTimerTimer();
  EXPECT_TRUE(host.log.empty());

  // Exactly 60 seconds have passed now; reaching the due time is enough to fire.
  host.now += 1 * kSecond;
  family.AlarmTimerTimer();
  family.AlarmTimerTimer();  // a tick while the box would still be open
  // One set of entries for two ticks: the timer is already cleared at the second. Without a
  // message or sound set, the default text and the beep are used. There is no "watch-off" because
  // the alarm is still pending.
  EXPECT_EQ(host.log, (std::vector<std::string>{"show", "beep", "box:Timer:Quorelix timer!", "save"}));
  EXPECT_EQ(settings.timer, 0);

  host.log.clear();
  // With a sound file set, the alarm asks for its event sound in place of the beep.
  settings.alarmsound = u"ring.wav";
  host.now += 60 * kSecond;
  family.AlarmTimerTimer();
  EXPECT_EQ(host.log, (std::vector<std::string>{"show", "box:Alarm:stand up", "save", "watch-off"}));
  EXPECT_EQ(sound.log, (std::vector<std::string>{"event:2"}));
  EXPECT_EQ(settings.alarmmsg, u"");
}

TEST_F(Timing, WatchWhileClosingClearsWithoutShowing) {
  settings.timer = host.now - kSecond;
  settings.timermsg = u"late";
  host.closing = true;
  family.AlarmTimerTimer();
  // Neither a box nor a save appears: while closing, the due timer is only dropped from the
  // settings in memory.
  EXPECT_EQ(host.log, (std::vector<std::string>{"watch-off"}));
  EXPECT_EQ(settings.timer, 0);
  EXPECT_EQ(settings.timermsg, u"");
}

// Through the interpreter: the argument arrives lower-cased, and "$SOUND$"
// plays the file between its two tokens.
TEST_F(Timing, ThroughTheInterpreter) {
  qxtest::RecordingInterpreterUi ui;
  InterpreterPorts ports;
  // The ports take plain pointers, so ui and the family have to outlive the interpreter.
  ports.ui = &ui;
  ports.timing = &family;
  TInternalCommands interpreter(qxtest::WithDecliningFamilies(ports));
  bool noadd = false, noafter = false;
  EXPECT_TRUE(interpreter.CheckDoInternalCMD(u"$ALARM$", u"11:00 Call Mom", noadd, noafter, false, nullptr, false));
  EXPECT_TRUE(noafter);
  EXPECT_EQ(settings.alarmmsg, u"call mom");

  // Reset so that the check below cannot pass on the value left by the first command.
  noafter = false;
  EXPECT_TRUE(interpreter.CheckDoInternalCMD(u" $sound$c:\\Media\\ding.wav$sound$ ", u"", noadd, noafter, false,
                                             nullptr, false));
  EXPECT_TRUE(noafter);
  // The path comes out in upper case although it was typed in mixed case. Windows ignores case in
  // file names, so the same file is found.
  EXPECT_EQ(sound.log, (std::vector<std::string>{"file:C:\\MEDIA\\DING.WAV"}));
}

// --- Event sounds ---------------------------------------------------------------

struct FakePlayer : MediaPlayerPort {
  // The pretended disk. Lookups compare the full path exactly, so a path joined to the wrong
  // folder counts as missing.
  std::set<String> files;
  std::vector<String> played;
  bool FileExists(const String& path) override { return files.count(path) > 0; }
  void Play(const String& path) override { played.push_back(path); }
};

// With usesound off, success and failure fall silent, but the alarm still plays.
TEST(EventSounds, UseSoundGatesAllButTheAlarm) {
  struct Case {
    bool usesound;
    EventSound kind;
    const char16_t* expected;  // empty: silent
  };
  const Case cases[] = {
      {true, EventSound::Success, u"C:\\Q\\ok.wav"},   {true, EventSound::Failure, u"D:\\fail.wav"},
      {true, EventSound::Alarm, u"C:\\Q\\alarm.wav"},  {false, EventSound::Success, u""},
      {false, EventSound::Failure, u""},                {false, EventSound::Alarm, u"C:\\Q\\alarm.wav"},
  };
  for (const Case& c : cases) {
    TSettings s;
    s.usesound = c.usesound;
    s.successsound = u"ok.wav";  // relative: the program's folder
    s.failsound = u"D:\\fail.wav";
    s.alarmsound = u"alarm.wav";
    FakePlayer player;
    // All three files exist, so silence in a case can only come from the switch.
    player.files = {u"C:\\Q\\ok.wav", u"D:\\fail.wav", u"C:\\Q\\alarm.wav"};
    // The first folder completes the event sounds, the second the paths given to PlaySoundFile;
    // both end in a backslash.
    TEventSounds sounds(s, player, u"C:\\Q\\", u"C:\\Start\\");
    sounds.PlayEventSound(c.kind);
    const std::vector<String> expected =
        String(c.expected).empty() ? std::vector<String>{} : std::vector<String>{c.expected};
    EXPECT_EQ(player.played, expected) << c.usesound << static_cast<int>(c.kind);
  }
}

TEST(EventSounds, MissingOrEmptyFilesStaySilent) {
  TSettings s;
  // Switched on, so that only the missing files can explain the silence.
  s.usesound = true;
  s.failsound = u"C:\\gone.wav";
  FakePlayer player;
  player.files = {u"C:\\Start\\x.wav"};
  TEventSounds sounds(s, player, u"C:\\Q\\", u"C:\\Start\\");
  sounds.PlayEventSound(EventSound::Success);  // no file set
  sounds.PlayEventSound(EventSound::Failure);  // file missing
  sounds.PlaySoundFile(u"");
  sounds.PlaySoundFile(u"C:\\nothing.wav");
  EXPECT_TRUE(player.played.empty());
  // A relative path is completed with the start folder: "x.wav" becomes "C:\Start\x.wav", the one
  // file that exists here.
  sounds.PlaySoundFile(u"x.wav");
  EXPECT_EQ(player.played, (std::vector<String>{u"C:\\Start\\x.wav"}));
}

}  // namespace
