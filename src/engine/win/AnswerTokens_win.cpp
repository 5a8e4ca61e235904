/*
 * Supplies date and time names and formats from the user's Windows locale, the local time, and
 * random numbers. Each locale text has a fallback that is used when the system gives none.
 */
#include "engine/win/AnswerTokens_win.h"
#include "support/win/tools_win.h"

#include <random>

#include "support/SystemPorts.h"
#include "ui/WinText.h"

namespace qx {

namespace {

String LocaleText(LCTYPE type, const wchar_t* fallback) {
  wchar_t buf[128];
  // The count includes the terminating null: Monday gives 7 and 6 characters are kept. 0 is a
  // failure and 1 an empty text; both take the fallback.
  const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buf, 128);
  return n > 1 ? FromW(buf, size_t(n - 1)) : FromW(fallback);
}

// The first character of a format that is neither a letter nor quoted: the
// separator the format uses.
char16_t SeparatorOf(const String& format, char16_t fallback) {
  // Quoted literals and blanks are passed over, so dd.MM.yyyy yields the full stop.
  bool quoted = false;
  for (char16_t c : format) {
    if (c == u'\'') quoted = !quoted;
    else if (!quoted && !((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) && c != u' ') return c;
  }
  return fallback;
}

}  // namespace

TDateNames UserDateNames() {
  TDateNames l;
  for (int i = 0; i < 7; ++i) {
    // The system counts from Monday, the names from Sunday.
    const int k = (i + 6) % 7;
    // For Sunday i is 0 and k is 6, which selects LOCALE_SDAYNAME7. The name already in the slot
    // serves as the fallback.
    l.LongDayNames[i] = LocaleText(LOCALE_SDAYNAME1 + k, W(l.LongDayNames[i]));
    l.ShortDayNames[i] = LocaleText(LOCALE_SABBREVDAYNAME1 + k, W(l.ShortDayNames[i]));
  }
  for (int i = 0; i < 12; ++i) {
    l.LongMonthNames[i] = LocaleText(LOCALE_SMONTHNAME1 + i, W(l.LongMonthNames[i]));
    l.ShortMonthNames[i] = LocaleText(LOCALE_SABBREVMONTHNAME1 + i, W(l.ShortMonthNames[i]));
  }
  const String shortDate = LocaleText(LOCALE_SSHORTDATE, L"yyyy/MM/dd");
  const String longTime = LocaleText(LOCALE_STIMEFORMAT, L"HH:mm:ss");
  l.ShortDateFormat = ClassicFromLocaleFormat(shortDate);
  l.LongDateFormat = ClassicFromLocaleFormat(LocaleText(LOCALE_SLONGDATE, L"dddd, MMMM d, yyyy"));
  l.LongTimeFormat = ClassicFromLocaleFormat(longTime);
  l.ShortTimeFormat = ClassicFromLocaleFormat(LocaleText(LOCALE_SSHORTTIME, L"HH:mm"));
  l.DateSeparator = SeparatorOf(shortDate, u'/');
  l.TimeSeparator = SeparatorOf(longTime, u':');
  l.TimeAMString = LocaleText(LOCALE_S1159, L"AM");
  l.TimePMString = LocaleText(LOCALE_S2359, L"PM");
  return l;
}

TDateTime TWinAnswerSystem::Now() { return LocalNow(); }

uint32_t TWinAnswerSystem::Random(uint32_t range) {
  // Also keeps the modulo below from dividing by zero.
  if (range <= 1) return 0;
  // Uniform without modulo bias; the strong source first, a seeded engine
  // when it fails.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % range;
  // For range 10 the limit is 4294967290, a multiple of 10, so each remainder is equally likely;
  // the six values from there up are drawn again.
  for (int tries = 0; tries < 64; ++tries) {
    uint32_t v = 0;
    if (!ToolsSystem().RandomBytes(reinterpret_cast<uint8_t*>(&v), sizeof v)) break;
    if (v < limit) return v % range;
  }
  // Reached after a failed read or 64 rejected draws; seeded once, on first use.
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<uint32_t>(0, range - 1)(engine);
}

}  // namespace qx
