/*
 * Turns a short command with an optional argument into one line of text for the launcher. Run
 * picks the routine by token; the password, random number and dice commands may return a
 * conversion error instead of an answer when their number does not read. The clock, the addresses
 * and the dice throws come from the system port. The reminder is the one value kept between calls:
 * it lives in the settings, which are written after it is set or cleared.
 */
#include "engine/AnswerTokens.h"


#include "support/tools.h"

namespace qx {

namespace {

using T = TInternalToken;

}  // namespace

// Works on runs of equal letters, one run per pass: "HH:mm tt" becomes "hh:nn ampm". Minutes must
// move to "n", because "m" is where the months go.
String ClassicFromLocaleFormat(StringView f) {
  String out;
  for (size_t i = 0; i < f.size();) {
    const char16_t c = f[i];
    if (c == u'\'') {
      // Quoted text passes through with its quotes, so letters inside it are not converted; an
      // unclosed quote takes the rest of the string.
      const size_t end = f.find(u'\'', i + 1);
      const size_t stop = end == StringView::npos ? f.size() : end + 1;
      out.append(f.substr(i, stop - i));
      i = stop;
      continue;
    }
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == c) ++n;
    switch (c) {
      case u'M': out.append(n, u'm'); break;
      case u'm': out.append(n, u'n'); break;
      case u'H': out.append(n, u'h'); break;
      case u't': out += u"ampm"; break;
      case u'g': break;
      default: out.append(n, c); break;
    }
    i += n;
  }
  // An era mark leaves its blank behind.
  return Trim(out);
}

String TimeAnswerText(StringView customtime, TDateTime now, const TDateNames& names) {
  if (!customtime.empty()) return FormatDateTimeText(customtime, now, names);
  return FormatDateTimeText(u"tt, dddd dd. mmmm yyyy", now, names) + u" (week " +
         IntToStr(IsoWeekOfYear(now)) + u")";
}

TTokenResult TAnswerTokens::Run(TTokenCall& call) {
  TTokenResult result = TTokenResult::Done(TNoAfter::SetTrue);
  switch (call.token) {
    case T::ShowIp: launcher_.ShowAnswer(system_.LocalIPs()); break;
    case T::Password: result = Password(call.argument); break;
    case T::Time: launcher_.ShowAnswer(TimeAnswerText(settings_.customtime, system_.Now(), system_.DateNames())); break;
    case T::FlipCoin: launcher_.ShowAnswer(system_.Random(2) == 0 ? u" -= Heads =-" : u" -= Tails =-"); break;
    case T::Random: result = RandomNumber(call.argument); break;
    case T::Roll: result = Roll(call.argument); break;
    case T::Reminder: Reminder(call.argument); break;
    default: return TTokenResult::NotHandled();
  }
  return result;
}

TTokenResult TAnswerTokens::Password(const String& argument) {
  String arg = LowerCase(argument);
  unsigned classes = kPasswordSmall | kPasswordCapitals | kPasswordDigits | kPasswordSigns;
  // The word may stand on either side of the length: "no 20" and "20no" both leave 20 and drop the
  // signs. "no" alone leaves nothing and gets the default length below.
  if (arg.find(u"no") != String::npos) {
    classes &= ~kPasswordSigns;
    arg = Trim(ReplaceAll(arg, u"no", u""));
  }
  if (arg.empty()) arg = u"16";
  const auto length = TryStrToInt(arg);
  if (!length) return TTokenResult::ConversionError(arg);
  if (*length > kMaxPasswordLength) {
    launcher_.ShowAnswer(u"Characters must be " + IntToStr(kMaxPasswordLength) + u" or less");
  } else if (const auto pw = GeneratePassword(*length, classes)) {
    launcher_.ShowAnswer(*pw);
  } else if (*length <= 3) {
    // Generation failed. For a length of 3 or less, zero and negative ones included, the length is
    // named as the cause, otherwise the random source.
    launcher_.ShowAnswer(kPasswordTooShortMessage);
  } else {
    launcher_.ShowAnswer(u"No random source for the password");
  }
  return TTokenResult::Done(TNoAfter::SetTrue);
}

int64_t TAnswerTokens::Die(int64_t sides) {
  // A die without sides (or with fewer) shows 1.
  if (sides <= 1) return 1;
  // Clamped before the narrowing: 4294967296 sides would otherwise become a range of 0, below the
  // 1 that Random requires.
  return int64_t(system_.Random(uint32_t(std::min<int64_t>(sides, UINT32_MAX)))) + 1;
}

// An argument n gives 0 to n - 1, so the default of 100 gives 0 to 99.
TTokenResult TAnswerTokens::RandomNumber(const String& argument) {
  const String arg = argument.empty() ? String(u"100") : argument;
  const auto n = TryStrToInt(arg);
  if (!n) return TTokenResult::ConversionError(arg);
  // No number lies below a bound of 0 or less: 0 stands for the empty range.
  launcher_.ShowAnswer(IntToStr(*n <= 1 ? 0 : system_.Random(uint32_t(*n))));
  return TTokenResult::Done(TNoAfter::SetTrue);
}

// "2d6 + 3" loses its blanks, then its modifier 3, and leaves "2d6": two throws of six sides, 5 to
// 15 in all.
TTokenResult TAnswerTokens::Roll(const String& argument) {
  int64_t modifier = 0;
  String arg = ReplaceAll(argument, u" ", u"");
  for (char16_t sign : {u'+', u'-'}) {
    const size_t at = arg.find(sign);
    if (at == String::npos) continue;
    const String number = arg.substr(at + 1);
    const auto value = TryStrToInt(number);
    if (!value) return TTokenResult::ConversionError(number);
    modifier = sign == u'+' ? *value : -int64_t(*value);
    arg.resize(at);
  }
  arg = LowerCase(arg);

  int64_t total = 0;
  if (const size_t d = arg.find(u'd'); d != String::npos) {
    // A count or side number that does not read stops the reading and counts
    // 0 from there on: a missing count, as in "d20", rolls no dice.
    int64_t count = 0, sides = 0;
    if (const auto c = TryStrToInt(arg.substr(0, d))) {
      count = *c;
      sides = TryStrToInt(StringView(arg).substr(d + 1)).value_or(0);
    }
    if (count > kMaxDiceCount) {
      launcher_.ShowAnswer(u"Dice count range is 0-" + IntToStr(kMaxDiceCount));
      return TTokenResult::Done(TNoAfter::SetTrue);
    }
    // A negative count never enters the loop. "2d" reads no sides, so Die gives 1 twice and the
    // total is 2.
    for (int64_t k = 0; k < count; ++k) total += Die(sides);
  } else if (arg.empty()) {
    // Nothing or only a modifier was typed: "+2" throws one six-sided die and shows 3 to 8.
    total = Die(6);
  } else {
    const auto sides = TryStrToInt(arg);
    if (!sides) return TTokenResult::ConversionError(arg);
    total = Die(*sides);
  }
  launcher_.ShowAnswer(IntToStr(total + modifier));
  return TTokenResult::Done(TNoAfter::SetTrue);
}

void TAnswerTokens::Reminder(const String& argument) {
  const String arg = Trim(argument);
  static constexpr StringView kClearWords[] = {u"c", u"-", u"clear", u"off", u"stop"};
  bool clear = false;
  // The whole argument must match: "stop" clears, while "stop the oven" is stored as a reminder.
  for (StringView w : kClearWords) clear = clear || SameText(arg, w);
  if (clear) {
    // The old text goes into the answer first, because the next statement empties it.
    launcher_.ShowAnswer(u"Reminder(cleared): " + settings_.reminder);
    settings_.reminder.clear();
  } else if (!arg.empty()) {
    settings_.reminder = arg;
    launcher_.ShowAnswer(u"Reminder(set): " + arg);
  } else {
    launcher_.ShowAnswer(settings_.reminder.empty() ? String(u"Reminder: There is no reminder")
                                                    : u"Reminder: " + settings_.reminder);
  }
  launcher_.UpdateBadges();
  // An empty argument only shows the reminder, so there is nothing to save.
  if (!arg.empty()) launcher_.WriteSettings();
}

}  // namespace qx
