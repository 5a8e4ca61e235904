// Day arithmetic of the proleptic Gregorian calendar, shared by every unit
// that turns dates into day numbers and back (H. Hinnant's civil algorithms).
#pragma once

#include <cstdint>

namespace qx {

// Days from 1970-01-01 to 1899-12-30, the origin of the day-number dates.
constexpr int64_t kUnixDaysOffset = 25569;
constexpr int64_t kMsPerDay = 86400000;

// The day numbers of dates (days since 1899-12-30, the fraction the time of
// day) cover 0001-01-01 up to 9999-12-31; a value outside, or no number at
// all, is no date and is never converted to a day count.
constexpr double kMinDateTime = -693593.0;
constexpr double kMaxDateTime = 2958466.0;  // 10000-01-01, excluded
constexpr bool IsValidDateTime(double v) { return v >= kMinDateTime && v < kMaxDateTime; }  // false for NaN

// Days since 1970-01-01 of a calendar date.
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The calendar date of a day number since 1970-01-01.
constexpr void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(1899, 12, 30) == -kUnixDaysOffset);
static_assert(DaysFromCivil(1, 1, 1) + kUnixDaysOffset == kMinDateTime);
static_assert(DaysFromCivil(10000, 1, 1) + kUnixDaysOffset == kMaxDateTime);

}  // namespace qx
