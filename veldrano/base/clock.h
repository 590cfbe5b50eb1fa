#pragma once
// Date and time for generated headers and listings; fixed in tests.
#include <string>

namespace veldrano {

struct DateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int weekday = 6;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() const = 0;
};

// Local time, or SOURCE_DATE_EPOCH (as UTC) when that variable is set.
class SystemClock final : public Clock {
 public:
  DateTime Now() const override;
};

class FixedClock final : public Clock {
 public:
  explicit FixedClock(DateTime t) : time(t) {}
  DateTime Now() const override { return time; }
  DateTime time;
};

}  // namespace veldrano
