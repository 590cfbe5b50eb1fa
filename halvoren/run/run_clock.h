#pragma once
// The run's date and time, read once when the run starts and shared by every
// file that records it. SOURCE_DATE_EPOCH fixes it (read as UTC); tests pass
// a clock of their own.
#include <cstdint>
#include <ctime>

namespace halvoren {

struct RunTime {
  std::uint32_t seconds = 0;  // since 1970, UTC
  // Local time; UTC when SOURCE_DATE_EPOCH fixed it.
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// A clock: seconds since 1970.
using RunClock = std::time_t (*)();

// Reads `clock` once, or takes SOURCE_DATE_EPOCH when it is set.
RunTime TakeRunTime(RunClock clock = [] { return std::time(nullptr); });

}  // namespace halvoren
