#pragma once
// Timer 0 counting instruction cycles through an optional prescaler. A write
// to the timer clears the prescaler and holds the count for the two cycles
// after the write's own.
#include <cstdint>

namespace qorsim {

class Timer0 {
 public:
  void Reset() { *this = Timer0(); }
  void Written() {
    written_ = true;
    prescale_ = 0;
  }
  void ClearPrescaler() { prescale_ = 0; }

  // Counts the cycles of one instruction; returns true on an overflow.
  // OverflowAge() then tells how many of them came after the overflow's.
  bool Count(int cycles, bool running, bool prescaled, unsigned ratio, uint32_t& value,
             uint32_t mask) {
    age_ = 0;
    if (written_) {
      written_ = false;
      hold_ = 2;
      return false;
    }
    bool overflow = false;
    for (int i = 0; i < cycles; ++i) {
      if (overflow) ++age_;
      if (hold_ > 0) {
        --hold_;
        continue;
      }
      if (!running) continue;
      if (prescaled && ++prescale_ < ratio) continue;
      prescale_ = 0;
      value = (value + 1) & mask;
      if (value == 0) overflow = true;
    }
    return overflow;
  }
  int OverflowAge() const { return age_; }

 private:
  unsigned prescale_ = 0;
  int hold_ = 0;
  bool written_ = false;
  int age_ = 0;
};

}  // namespace qorsim
