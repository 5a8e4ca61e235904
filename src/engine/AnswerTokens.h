// Internal commands that compute a short answer for the input line: the time,
// the machine's addresses, a password, a coin flip, a random number, a dice
// roll and the reminder.
#pragma once

#include <cstdint>

#include "engine/DateText.h"
#include "engine/Interpreter.h"
#include "engine/TokenFamilyPorts.h"
#include "store/Setup.h"
#include "support/MyIniFiles.h"
#include "support/Text.h"

namespace qx {

// A format in the system's own letters (M month, m minute, H or h hour, t or
// tt the AM/PM mark, g the era) turned into the classic letters of
// FormatDateTimeText, so that the user's formats can be installed as names.
String ClassicFromLocaleFormat(StringView localeFormat);
// The "$TIME$" answer: by the setting "customtime" when it is set, otherwise
// the long time, the date and the ISO week.
String TimeAnswerText(StringView customtime, TDateTime now, const TDateNames& names = LocaleDateNames());

// What the answers need from the system.
struct AnswerSystemPort {
  virtual ~AnswerSystemPort() = default;
  virtual TDateTime Now() = 0;  // local time
  virtual TDateNames DateNames() = 0;  // the user's names and formats
  virtual String LocalIPs() = 0;  // every IPv4 address of the machine, joined by ", "
  // A whole number from 0 to range - 1; range is at least 1.
  virtual uint32_t Random(uint32_t range) = 0;
};

// Limits that keep a typed number from stalling the main thread.
constexpr int kMaxPasswordLength = 1024;
constexpr int kMaxDiceCount = 1000;

class TAnswerTokens : public InternalTokenFamily {
 public:
  TAnswerTokens(TSettings& settings, AnswerSystemPort& system, TokenLauncherPort& launcher)
      : settings_(settings), system_(system), launcher_(launcher) {}
  TTokenResult Run(TTokenCall& call) override;

 private:
  TTokenResult Password(const String& argument);
  TTokenResult RandomNumber(const String& argument);
  TTokenResult Roll(const String& argument);
  void Reminder(const String& argument);
  int64_t Die(int64_t sides);

  TSettings& settings_;
  AnswerSystemPort& system_;
  TokenLauncherPort& launcher_;
};

}  // namespace qx
