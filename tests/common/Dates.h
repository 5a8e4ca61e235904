// Instants for tests, built from their calendar parts as the program's clock
// would give them: days since 30 December 1899 and the time as a fraction.
#pragma once

#include "engine/DateText.h"
#include "support/Calendar.h"

namespace qxtest {

inline qx::TDateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  const int64_t days =
      qx::DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + qx::kUnixDaysOffset;
  return static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

}  // namespace qxtest
