/*
 * Reads the time once and derives both the seconds and the calendar fields from that value, so
 * they describe the same moment.
 */
#include "halvoren/run/run_clock.h"

#include <cstdlib>

namespace halvoren {

RunTime TakeRunTime(RunClock clock) {
  std::time_t now = 0;
  std::tm tm{};
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    gmtime_r(&now, &tm);
  } else {
    now = clock();
    localtime_r(&now, &tm);
  }
  // The tm fields count years from 1900 and months from 0: 124 and 0 become January 2024.
  return RunTime{static_cast<std::uint32_t>(now), tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                 tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace halvoren
