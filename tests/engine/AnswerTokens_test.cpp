/*
 * Checks the tokens that reply with a text: time, addresses, coin, password, random number, dice
 * and reminder, plus the conversion of system date formats. Commands run through an interpreter
 * rig into the token family, and the reply is read back from the recording launcher. Clock and
 * random source are faked, so each reply is exact; switching the draw mode gives the lower and
 * upper bound of a result. Launcher calls share one log, which shows the order of answer, badge
 * update and write.
 */
#include "engine/AnswerTokens.h"

#include <gtest/gtest.h>

#include <deque>

#include "engine/TokenFakes.h"

using namespace qx;
using qxtest::InterpreterRig;
using qxtest::RecordingLauncher;

namespace {

// 2024-03-05 (a Tuesday) 14:07:09.045, as days since 1899-12-30.
constexpr TDateTime kTuesday = 45356 + (14 * 3600 + 7 * 60 + 9 + 0.045) / 86400.0;

// Random stands for a draw from 0 to range - 1: Highest turns 6 into 5, Lowest always gives 0.
// Script hands out the listed values and falls back to 0 once they are used up. Each requested
// range is recorded, so tests can also count the draws.
struct FakeAnswerSystem : AnswerSystemPort {
  enum class Draw { Lowest, Highest, Script };
  Draw draw = Draw::Lowest;
  std::deque<uint32_t> script;
  std::vector<uint32_t> ranges;

  TDateTime Now() override { return kTuesday; }
  TDateNames DateNames() override { return {}; }
  String LocalIPs() override { return u"192.168.1.20, 10.0.0.5"; }
  uint32_t Random(uint32_t range) override {
    ranges.push_back(range);
    if (draw == Draw::Highest) return range - 1;
    if (draw == Draw::Script && !script.empty()) {
      const uint32_t v = script.front();
      script.pop_front();
      return v;
    }
    return 0;
  }
};

// The order of the members matters: the launcher is built on the log, the family on settings,
// system and launcher, and the rig on the family.
struct Rig {
  std::vector<std::string> log;
  TSettings settings;
  FakeAnswerSystem system;
  RecordingLauncher launcher{log};
  TAnswerTokens family{settings, system, launcher};
  InterpreterRig interp{family, InterpreterRig::Slot::Answers};

  std::string Answer(const String& command, const String& typed = u"") {
    // Cleared first, so a command that answers nothing returns an empty string and not the
    // previous reply. The log is left alone; tests that compare it clear it themselves.
    launcher.answers.clear();
    const auto o = interp.Run(command, typed);
    EXPECT_TRUE(o.handled);
    EXPECT_TRUE(o.noaftercommand);
    return launcher.answers.empty() ? std::string() : launcher.answers.back();
  }
};

}  // namespace

// In the classic letters m is the month and n the minute, so "mm" after the hour has to become
// "nn" while "M" becomes "m". Quoted text passes through unchanged, and the era "gg" goes together
// with its blank.
TEST(LocaleFormat, SystemLettersBecomeClassicLetters) {
  struct Case {
    const char16_t* system;
    const char* classic;
    const char* text;
  } cases[] = {
      {u"h:mm:ss tt", "h:nn:ss ampm", "2:07:09 PM"},
      {u"HH:mm:ss", "hh:nn:ss", "14:07:09"},
      {u"M/d/yyyy", "m/d/yyyy", "3/5/2024"},
      {u"dddd, MMMM d, yyyy", "dddd, mmmm d, yyyy", "Tuesday, March 5, 2024"},
      {u"yyyy'\u5e74'M'\u6708'd'\u65e5'", "yyyy'\u5e74'm'\u6708'd'\u65e5'", "2024\u5e743\u67085\u65e5"},
      {u"gg yyyy/MM/dd", "yyyy/mm/dd", "2024/03/05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.system));
    const String classic = ClassicFromLocaleFormat(c.system);
    EXPECT_EQ(ToUtf8(classic), c.classic);
    EXPECT_EQ(ToUtf8(FormatDateTimeText(classic, kTuesday, TDateNames{})), c.text);
  }
}

TEST(AnswerTokens, TimeByDefaultOrByCustomFormat) {
  Rig rig;
  // March 5 is day 65 of 2024, a year that began on a Monday, so it falls in week 10.
  EXPECT_EQ(rig.Answer(u"$time$"), "14:07:09, Tuesday 05. March 2024 (week 10)");
  rig.settings.customtime = u"hh:nn";
  EXPECT_EQ(rig.Answer(u"$TIME$"), "14:07");
}

TEST(AnswerTokens, ShowIpAndCoin) {
  Rig rig;
  EXPECT_EQ(rig.Answer(u"$SHOWIP$"), "192.168.1.20, 10.0.0.5");
  rig.system.draw = FakeAnswerSystem::Draw::Script;
  // 0 is heads and 1 is tails, with a single draw from a range of 2 per flip.
  rig.system.script = {0, 1};
  EXPECT_EQ(rig.Answer(u"$FLIPCOIN$"), " -= Heads =-");
  EXPECT_EQ(rig.Answer(u"$FLIPCOIN$"), " -= Tails =-");
  EXPECT_EQ(rig.system.ranges, (std::vector<uint32_t>{2, 2}));
}

// The rig draws 0 each time, so the sign found in the first password is there by rule and not by
// luck.
TEST(AnswerTokens, Password) {
  const String signs = u"_.!#$%";
  auto hasSign = [&](const std::string& pw) { return FromUtf8(pw).find_first_of(signs) != String::npos; };
  Rig rig;
  std::string pw = rig.Answer(u"$PASSWORD$");
  EXPECT_EQ(pw.size(), 16u);
  EXPECT_TRUE(hasSign(pw));  // every class is represented
  // The length comes first and "no" leaves out the signs; "NO" alone keeps the default length of
  // 16.
  pw = rig.Answer(u"$PASSWORD$", u"12 no");
  EXPECT_EQ(pw.size(), 12u);
  EXPECT_FALSE(hasSign(pw));
  pw = rig.Answer(u"$PASSWORD$", u"NO");
  EXPECT_EQ(pw.size(), 16u);
  EXPECT_FALSE(hasSign(pw));
  // Lengths outside 4 to 1024 get an answer instead of a password, and the command still counts as
  // handled.
  EXPECT_EQ(rig.Answer(u"$PASSWORD$", u"3"), "Characters must be higher than 3");
  EXPECT_EQ(rig.Answer(u"$PASSWORD$", u"100000000"), "Characters must be 1024 or less");
}

TEST(AnswerTokens, NumbersThatDoNotReadStopTheCommand) {
  // "$REMINDER$" comes after all three in test order.
  for (const char16_t* cmd : {u"$PASSWORD$ $REMINDER$", u"$RANDOM$ $REMINDER$", u"$ROLL$ $REMINDER$"}) {
    SCOPED_TRACE(ToUtf8(cmd));
    Rig rig;
    // For dice it is the unreadable addend that raises the error; an unreadable count or number of
    // sides does not, as DiceRollBounds shows.
    const String typed = String(cmd).starts_with(u"$ROLL$") ? u"2d6+x" : u"many";
    const auto o = rig.interp.Run(cmd, typed);
    EXPECT_TRUE(o.handled);
    EXPECT_TRUE(rig.log.empty());  // the reminder test after it did not run
    // Had the reminder run, it would have stored the typed text.
    EXPECT_TRUE(rig.settings.reminder.empty());
    ASSERT_EQ(rig.interp.ui.errors.size(), 1u);
    EXPECT_NE(rig.interp.ui.errors[0].find("is not a valid integer value"), std::string::npos);
  }
}

TEST(AnswerTokens, RandomNumber) {
  Rig rig;
  rig.system.draw = FakeAnswerSystem::Draw::Highest;
  // The typed number is the size of the range, so 6 gives 0 to 5; without one it is 100.
  EXPECT_EQ(rig.Answer(u"$RANDOM$", u"6"), "5");
  EXPECT_EQ(rig.Answer(u"$RANDOM$"), "99");
  EXPECT_EQ(rig.system.ranges, (std::vector<uint32_t>{6, 100}));
  EXPECT_EQ(rig.Answer(u"$RANDOM$", u"0"), "0");
  EXPECT_EQ(rig.Answer(u"$RANDOM$", u"-4"), "0");
  EXPECT_EQ(rig.system.ranges.size(), 2u);  // no draw from an empty range
}

// "2d6+3" spans 2 * 1 + 3 = 5 to 2 * 6 + 3 = 15. A lone number is the sides of one die, and "-5"
// is the default die less 5, -4 to 1. A missing or unreadable count gives 0, while unreadable or
// zero sides make each die count 1.
TEST(AnswerTokens, DiceRollBounds) {
  struct Case {
    const char16_t* typed;
    const char* lowest;
    const char* highest;
  } cases[] = {
      {u"2d6+3", "5", "15"}, {u"d20", "0", "0"},    {u"20", "1", "20"},  {u"", "1", "6"},
      {u"2 d 6", "2", "12"}, {u"3D6-2", "1", "16"},  {u"-5", "-4", "1"},  {u"xd6", "0", "0"},
      {u"2dx", "2", "2"},    {u"0", "1", "1"},       {u"1000d2", "1000", "2000"},
      {u"1001d6", "Dice count range is 0-1000", "Dice count range is 0-1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    Rig rig;
    EXPECT_EQ(rig.Answer(u"$ROLL$", c.typed), c.lowest);
    rig.system.draw = FakeAnswerSystem::Draw::Highest;
    EXPECT_EQ(rig.Answer(u"$ROLL$", c.typed), c.highest);
  }
}

TEST(AnswerTokens, Reminder) {
  Rig rig;
  EXPECT_EQ(rig.Answer(u"$REMINDER$"), "Reminder: There is no reminder");
  // Only showing the reminder refreshes the badges but writes nothing.
  EXPECT_EQ(rig.log, (std::vector<std::string>{"answer:Reminder: There is no reminder", "badges"}));

  rig.log.clear();
  EXPECT_EQ(rig.Answer(u"$REMINDER$", u"call Anna"), "Reminder(set): call Anna");
  EXPECT_EQ(rig.settings.reminder, u"call Anna");
  EXPECT_EQ(rig.log.back(), "write");

  EXPECT_EQ(rig.Answer(u"$REMINDER$"), "Reminder: call Anna");
  for (const char16_t* word : {u"Off", u"c", u"-", u"STOP", u"clear"}) {
    // Set again for each word, because the round before cleared it. The answer still names the old
    // text, so it has to be taken before the clearing.
    rig.settings.reminder = u"x";
    rig.log.clear();
    EXPECT_EQ(rig.Answer(u"$REMINDER$", word), "Reminder(cleared): x");
    EXPECT_TRUE(rig.settings.reminder.empty());
    EXPECT_EQ(rig.log, (std::vector<std::string>{"answer:Reminder(cleared): x", "badges", "write"}));
  }
}
