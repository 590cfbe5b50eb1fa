#pragma once
// What a run's outputs may still take. A writer charges the bytes it is
// about to write; a charge that would take the outputs past the limit is
// refused and the writer leaves those bytes out. From then on every charge
// is refused, so no output grows further, and the run stops at its line.
#include <cstdint>

namespace halvoren {

class OutputBudget {
 public:
  explicit OutputBudget(std::uint64_t limit) : limit_(limit) {}

  bool Charge(std::uint64_t bytes) {
    if (exceeded_ || charged_ + bytes > limit_) {
      exceeded_ = true;
      return false;
    }
    charged_ += bytes;
    return true;
  }
  bool Exceeded() const { return exceeded_; }
  std::uint64_t Limit() const { return limit_; }
  void SetLimit(std::uint64_t bytes) { limit_ = bytes; }

 private:
  std::uint64_t limit_;
  std::uint64_t charged_ = 0;
  bool exceeded_ = false;
};

}  // namespace halvoren
