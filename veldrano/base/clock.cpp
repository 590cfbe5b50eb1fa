/*
 * Gives the date and time from SOURCE_DATE_EPOCH, in UTC, when it is set and not empty, else from
 * the system clock in local time.
 */
#include "veldrano/base/clock.h"

#include <cstdlib>
#include <ctime>

namespace veldrano {

DateTime SystemClock::Now() const {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    t = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    gmtime_r(&t, &tm);
  } else {
    localtime_r(&t, &tm);
  }
  // tm counts years from 1900 and months from 0: 100 and 0 become 2000 and 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

}  // namespace veldrano
