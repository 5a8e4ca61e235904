// Date and time text with the locale's month and day names, written with the
// classic format letters (d, m, y, h, n, s, z, t, c, am/pm), and the ISO week.
#pragma once

#include <array>

#include "support/MyIniFiles.h"
#include "support/Text.h"

namespace qx {

// The names and formats a date text is built from. The built-in values are
// English; the Windows layer installs the user's locale at start-up.
struct TDateNames {
  std::array<String, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                         u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  std::array<String, 12> LongMonthNames{u"January", u"February", u"March",     u"April",
                                        u"May",     u"June",     u"July",      u"August",
                                        u"September", u"October", u"November", u"December"};
  // Sunday first.
  std::array<String, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  std::array<String, 7> LongDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                     u"Thursday", u"Friday", u"Saturday"};
  String ShortDateFormat = u"dd/mm/yyyy";
  String LongDateFormat = u"dddd, d mmmm yyyy";
  String ShortTimeFormat = u"hh:nn";
  String LongTimeFormat = u"hh:nn:ss";
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  String TimeAMString = u"AM";
  String TimePMString = u"PM";
};

// The installed names (main thread), the built-in ones until something is installed.
const TDateNames& LocaleDateNames();
void SetLocaleDateNames(const TDateNames& names);

struct TDateTimeParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int dayOfWeek = 6;  // 0 Sunday .. 6 Saturday
};
// A value that is no date (see IsValidDateTime) gives the parts of the origin.
TDateTimeParts DecodeDateTime(TDateTime value);

// Format letters, case-insensitive: d dd ddd dddd ddddd dddddd, m mm mmm mmmm
// (m and mm right after an hour letter are minutes), yy yyyy, h hh, n nn,
// s ss, z zzz, t (short time) tt (long time), c (short date and long time),
// am/pm a/p ampm (12-hour clock), "/" and ":" the separators; text in single
// or double quotes is literal, every other character stands for itself.
String FormatDateTimeText(StringView format, TDateTime value, const TDateNames& names = LocaleDateNames());

// The ISO 8601 week of the year (1 to 53) of the date.
int IsoWeekOfYear(TDateTime value);

}  // namespace qx
