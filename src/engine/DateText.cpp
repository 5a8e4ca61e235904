/*
 * Splits a date value into calendar and clock parts and writes them out by a format string, using
 * a shared set of locale names and formats. FormatDateTimeText decodes once and hands the parts to
 * a Formatter, which walks the format from left to right and calls itself for letters that stand
 * for a whole stored format. The ISO week is worked out from the same decoded parts. The shared
 * names have no lock, so installing new ones must not overlap with formatting.
 */
#include "engine/DateText.h"

#include <cmath>
#include <cstdint>

#include "support/Calendar.h"

namespace qx {

namespace {

// The names are created on first use, so they are ready even if another static initialiser asks
// for them.
TDateNames& InstalledNames() {
  static TDateNames names;
  return names;
}

// The width is a minimum: 7 at width 2 gives "07", while 12 at width 1 stays "12".
String Padded(int v, int width) {
  String s = IntToStr(v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), u'0');
  return s;
}

bool AtText(StringView fmt, size_t i, StringView text) { return SameText(fmt.substr(i, text.size()), text); }

// Keeps references to the parts and names, so both must outlive the formatter.
class Formatter {
 public:
  Formatter(const TDateTimeParts& p, const TDateNames& n) : p_(p), n_(n) {}

  void Append(StringView fmt, int depth) {
    if (depth > 2) return;  // nested "t" and "c" formats cannot loop forever
    // The whole format is scanned in advance because the am/pm mark usually follows the hour it
    // affects. A nested format is scanned by itself and does not take over the outer one's clock.
    const bool twelve = UsesTwelveHour(fmt);
    char16_t last = 0;  // the last format letter, for "m" after "h"
    for (size_t i = 0; i < fmt.size();) {
      const char16_t c = fmt[i];
      if (c == u'"' || c == u'\'') {
        const size_t end = fmt.find(c, i + 1);
        // A quote without a partner runs to the end of the format. Quoted text leaves last alone,
        // so a minute "m" is still recognised after "h" and a quoted word.
        const size_t stop = end == StringView::npos ? fmt.size() : end;
        out_.append(fmt.substr(i + 1, stop - i - 1));
        i = stop == fmt.size() ? stop : stop + 1;
        continue;
      }
      char16_t token = UpperAZ(c);
      if (token == u'A') {
        if (AtText(fmt, i, u"am/pm")) {
          out_ += p_.hour < 12 ? u"am" : u"pm";
          i += 5;
        } else if (AtText(fmt, i, u"a/p")) {
          out_ += p_.hour < 12 ? u"a" : u"p";
          i += 3;
        } else if (AtText(fmt, i, u"ampm")) {
          out_ += p_.hour < 12 ? n_.TimeAMString : n_.TimePMString;
          i += 4;
        } else {
          out_ += c;
          ++i;
        }
        last = u'A';
        continue;
      }
      size_t run = 1;
      while (i + run < fmt.size() && UpperAZ(fmt[i + run]) == token) ++run;
      // Separators do not change last, so the "mm" in "hh:mm" still follows an hour and means
      // minutes. In "h:mm mm" the first run sets last to N, which makes the second one the month.
      // Three or more letters are a month name even after an hour.
      if (token == u'M' && last == u'H' && run <= 2) token = u'N';
      if (token >= u'A' && token <= u'Z') last = token;
      switch (token) {
        case u'Y': out_ += run >= 3 ? Padded(p_.year, 4) : Padded(p_.year % 100, 2); break;
        case u'M':
          if (run == 1 || run == 2) out_ += Padded(p_.month, static_cast<int>(run));
          else if (run == 3) out_ += n_.ShortMonthNames[static_cast<size_t>(p_.month - 1)];
          else out_ += n_.LongMonthNames[static_cast<size_t>(p_.month - 1)];
          break;
        case u'D':
          if (run <= 2) out_ += Padded(p_.day, static_cast<int>(run));
          else if (run == 3) out_ += n_.ShortDayNames[static_cast<size_t>(p_.dayOfWeek)];
          else if (run == 4) out_ += n_.LongDayNames[static_cast<size_t>(p_.dayOfWeek)];
          else if (run == 5) Append(n_.ShortDateFormat, depth + 1);
          else Append(n_.LongDateFormat, depth + 1);
          break;
        case u'H': {
          int h = p_.hour;
          // Hours 0 and 12 both become 12, and 13 becomes 1.
          if (twelve) h = h % 12 == 0 ? 12 : h % 12;
          out_ += Padded(h, run >= 2 ? 2 : 1);
          break;
        }
        case u'N': out_ += Padded(p_.minute, run >= 2 ? 2 : 1); break;
        case u'S': out_ += Padded(p_.second, run >= 2 ? 2 : 1); break;
        case u'Z': out_ += Padded(p_.millisecond, run >= 3 ? 3 : 1); break;
        case u'T': Append(run >= 2 ? n_.LongTimeFormat : n_.ShortTimeFormat, depth + 1); break;
        case u'C':
          for (size_t k = 0; k < run; ++k) {
            Append(n_.ShortDateFormat, depth + 1);
            // The time is left out at exactly midnight; milliseconds alone do not bring it back.
            if (p_.hour || p_.minute || p_.second) {
              out_ += u' ';
              Append(n_.LongTimeFormat, depth + 1);
            }
          }
          break;
        case u'/': out_.append(run, n_.DateSeparator); break;
        case u':': out_.append(run, n_.TimeSeparator); break;
        default: out_.append(fmt.substr(i, run)); break;
      }
      i += run;
    }
  }

  String Take() { return std::move(out_); }

 private:
  static bool UsesTwelveHour(StringView fmt) {
    for (size_t i = 0; i < fmt.size(); ++i)
      if (AtText(fmt, i, u"am/pm") || AtText(fmt, i, u"a/p") || AtText(fmt, i, u"ampm")) return true;
    return false;
  }

  const TDateTimeParts& p_;
  const TDateNames& n_;
  String out_;
};

}  // namespace

const TDateNames& LocaleDateNames() { return InstalledNames(); }
void SetLocaleDateNames(const TDateNames& names) { InstalledNames() = names; }

TDateTimeParts DecodeDateTime(TDateTime value) {
  if (!IsValidDateTime(value)) return {};  // no date: the origin, not a day count out of range
  // Rounding down keeps the time part from being negative: -1.25 gives day -2 and 0.75 of a day,
  // 18:00.
  int64_t days = static_cast<int64_t>(std::floor(value));
  int64_t ms = std::llround((value - static_cast<double>(days)) * kMsPerDay);
  // A time within half a millisecond of midnight rounds up to a full day. Without the carry the
  // hour would come out as 24.
  if (ms >= kMsPerDay) {
    ++days;
    ms -= kMsPerDay;
  }
  TDateTimeParts p;
  CivilFromDays(days - kUnixDaysOffset, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  // Day 0 is a Saturday: (0 + 6) % 7 = 6, and day 1 gives 0, Sunday. The second step is for days
  // before that, where % can be negative: day -8 gives -2, then 5, Friday.
  p.dayOfWeek = static_cast<int>(((days + 6) % 7 + 7) % 7);
  return p;
}

String FormatDateTimeText(StringView format, TDateTime value, const TDateNames& names) {
  const TDateTimeParts parts = DecodeDateTime(value);
  Formatter f(parts, names);
  f.Append(format, 0);
  return f.Take();
}

int IsoWeekOfYear(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  const int64_t day = DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day));
  // The week belongs to the year of its Thursday.
  const int isoDay = p.dayOfWeek == 0 ? 7 : p.dayOfWeek;  // Monday 1 .. Sunday 7
  // A Sunday that falls on January 1 has isoDay 7, so its Thursday is three days earlier, in the
  // old year. If that year has 365 days, the Thursday is 362 days after its January 1, and 362 / 7
  // + 1 gives week 52.
  const int64_t thursday = day + (4 - isoDay);
  int y = 0, m = 0, d = 0;
  CivilFromDays(thursday, y, m, d);
  const int64_t jan1 = DaysFromCivil(y, 1, 1);
  return static_cast<int>((thursday - jan1) / 7 + 1);
}

}  // namespace qx
