/*
 * Checks how dates are turned into text and how $name$ variables in an info template are filled
 * in. Clock, tick count, memory figures and network addresses come from a fake, which keeps the
 * results fixed and lets a test move time forward by hand. The fake also counts its address and
 * memory queries, which is how the caching of addresses is observed.
 */
#include "engine/InfoVariables.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "common/Dates.h"
#include "engine/DateText.h"

using namespace qx;

namespace {

struct FakeInfo : InfoSystemPort {
  TMemoryStatus memory;
  StringList addresses{u"192.168.1.5", u"10.0.0.2"};
  TDateTime now = qxtest::MakeDateTime(2026, 12, 13, 14, 5, 9);  // a Sunday
  uint64_t tick = 1000;
  int lookups = 0, memoryReads = 0;

  TMemoryStatus MemoryStatus() override {
    ++memoryReads;
    return memory;
  }
  StringList LocalAddresses() override {
    ++lookups;
    return addresses;
  }
  TDateTime Now() override { return now; }
  uint64_t TickMs() override { return tick; }
};

// A value outside the calendar is no date: it reads as the origin instead of
// turning into a day count out of range.
TEST(DateText, ValuesOutsideTheCalendarGiveTheOrigin) {
  TDateNames n;
  // Day 0 is 1899-12-30. The two finite values near the limits lie one day outside them: 2958465
  // is the last day of 9999 and -693593 the first day of year 1, both accepted below.
  for (const double v : {1e19, -1e19, 2958466.0, -693594.0, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(FormatDateTimeText(u"yyyy-mm-dd hh:nn", v, n), u"1899-12-30 00:00") << v;
    TFormatSettings fs;
    EXPECT_EQ(DateTimeToStr(v, fs), u"1899/12/30") << v;
  }
  EXPECT_EQ(FormatDateTimeText(u"yyyy-mm-dd hh:nn", 2958465.5, n), u"9999-12-31 12:00");
  EXPECT_EQ(FormatDateTimeText(u"yyyy-mm-dd", -693593.0, n), u"0001-01-01");
}

TEST(DateText, FormatLetters) {
  // A day counts as 1.0, so 45 / 86400000 adds 45 milliseconds, which the "zzz" case shows as 045.
  const TDateTime t = qxtest::MakeDateTime(2026, 3, 5, 9, 7, 3) + 45.0 / 86400000;  // a Thursday
  TDateNames n;
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"t, ddd. dd-mm-yyyy", u"09:07, Thu. 05-03-2026"},
      {u"t, dddd dd. mmmm yyyy", u"09:07, Thursday 05. March 2026"},
      {u"hh:mm, dd-mmm-yy", u"09:07, 05-Mar-26"},  // "mm" after an hour is minutes
      {u"d/m/yy h:n:s.zzz", u"5/3/26 9:7:3.045"},
      {u"h:nn am/pm", u"9:07 am"},
      {u"tt 'dd' \"mm\"", u"09:07:03 dd mm"},
      {u"ddddd", u"05/03/2026"},
      {u"c", u"05/03/2026 09:07:03"},
      {u"[#]", u"[#]"},
  };
  for (const auto& [fmt, expected] : cases) EXPECT_EQ(FormatDateTimeText(fmt, t, n), expected) << ToUtf8(fmt);
  // Half past midnight reads 12:30, not 00:30, on the twelve-hour clock. "ampm" gives capitals in
  // either spelling, unlike "am/pm" above.
  EXPECT_EQ(FormatDateTimeText(u"hh:nn ampm", qxtest::MakeDateTime(2026, 1, 1, 0, 30), n), u"12:30 AM");
  EXPECT_EQ(FormatDateTimeText(u"hh:nn AMPM", qxtest::MakeDateTime(2026, 1, 1, 13, 0), n), u"01:00 PM");
}

TEST(DateText, IsoWeek) {
  // An ISO week belongs to the year that holds its Thursday. Sunday 2021-01-03 therefore still
  // falls in week 53, and Monday 2024-12-30 is already in week 1.
  const std::tuple<int, int, int, int> cases[] = {
      {2026, 1, 1, 1},    {2021, 1, 3, 53},  {2020, 12, 31, 53}, {2024, 12, 30, 1},
      {2026, 12, 13, 50}, {2027, 1, 4, 1},   {2015, 12, 31, 53}, {2018, 12, 31, 1},
  };
  for (const auto& [y, m, d, week] : cases) EXPECT_EQ(IsoWeekOfYear(qxtest::MakeDateTime(y, m, d, 12)), week) << y << m << d;
}

TEST(InfoVariables, Variables) {
  FakeInfo sys;
  // The fields are percentage, total and free. Used memory is the difference, 8192 - 5120 = 3072
  // MB, while the percentage is shown as delivered.
  sys.memory = {37, 8ull << 30, 5ull << 30};  // 8 GB: more than the old 32-bit call could tell
  TInfoVariables info(sys);
  TDateNames n;
  // Variable names are case-sensitive, so $MPCT$ stays as written. $ct$ follows the format passed
  // to the call, and an empty template gives an error text instead of an empty result.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"$mpct$ $mfree$ $mused$ $mtotal$", u"37% 5120MB 3072MB 8192MB"},
      {u"$MPCT$", u"$MPCT$"},
      {u"$dd$", u"14:05, Sun. 13-12-2026"},
      {u"$ddd$", u"14:05, Sunday 13. December 2026"},
      {u"week $wnum$", u"week 50"},
      {u"$ct$", u"2026.12.13"},
      {u"$v$", u"0.0.0.0 Build date: 18Oct2026"},
      {u"", kInfoEmptyError},
      {u"$ip1$ / $ip$", u"192.168.1.5 / 192.168.1.5, 10.0.0.2"},
  };
  for (const auto& [tmpl, expected] : cases)
    EXPECT_EQ(info.ExpandInfoVariables(tmpl, u"yyyy.mm.dd", n), expected) << ToUtf8(tmpl);
}

TEST(InfoVariables, AddressesAreLookedUpOncePerFiftySeconds) {
  FakeInfo sys;
  TInfoVariables info(sys);
  // Two uses in one template share a single lookup, and memory is not read when no variable asks
  // for it.
  EXPECT_EQ(info.ExpandInfoVariables(u"$ip$|$ip$", u""), u"192.168.1.5, 10.0.0.2|192.168.1.5, 10.0.0.2");
  EXPECT_EQ(sys.lookups, 1);
  EXPECT_EQ(sys.memoryReads, 0);

  // A failed lookup stays empty until the cache runs out.
  sys.addresses.clear();
  // The cached answer still holds at exactly the limit; one millisecond more brings the next
  // lookup.
  sys.tick += kAddressCacheMs;
  EXPECT_EQ(info.ExpandInfoVariables(u"[$ip$]", u""), u"[192.168.1.5, 10.0.0.2]");
  sys.tick += 1;
  EXPECT_EQ(info.ExpandInfoVariables(u"[$ip$]", u""), u"[]");
  sys.addresses = {u"10.1.1.1"};
  sys.tick += kAddressCacheMs;
  // The empty result was cached like any other and its time started anew, so the new address
  // appears only after a further full period plus one millisecond.
  EXPECT_EQ(info.ExpandInfoVariables(u"[$ip$]", u""), u"[]");
  EXPECT_EQ(sys.lookups, 2);
  sys.tick += 1;
  EXPECT_EQ(info.ExpandInfoVariables(u"[$ip$]", u""), u"[10.1.1.1]");
}

}  // namespace
