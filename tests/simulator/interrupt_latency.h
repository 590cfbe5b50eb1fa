#pragma once
// When an interrupt request is taken. The core samples its interrupt flags at
// the start of every instruction cycle; from the cycle that first sees a
// request, the instruction at the vector begins three cycles later, whether
// the instruction then running takes one cycle or two: that instruction
// completes, and the forced call fills the cycles left.
#include <algorithm>
#include <cstdint>
#include <optional>

namespace qorsim {

class InterruptLatency {
 public:
  static constexpr int kCycles = 3;

  // No request is pending at `now`.
  void Clear() { seenAt_.reset(); }
  // A request is pending at the start of the instruction beginning at `now`;
  // `age` cycles ago it was set, inside the instruction just run. True when
  // the entry comes now, false when this instruction runs first.
  bool EnterNow(uint64_t now, int age) {
    if (!seenAt_) seenAt_ = now - static_cast<uint64_t>(age);
    return *seenAt_ < now;
  }
  // The request was seen at the cycle `at` (a wake from SLEEP: the next
  // instruction runs, then the entry).
  void SeenAt(uint64_t at) { seenAt_ = at; }
  // The cycles of the entry at `now` that the latency leaves, at most the
  // forced call's `callCycles`; the request is then taken.
  int EntryCycles(uint64_t now, int callCycles) {
    const int left = static_cast<int>(*seenAt_ + kCycles - now);
    seenAt_.reset();
    return std::clamp(left, 1, callCycles);
  }

 private:
  std::optional<uint64_t> seenAt_;  // the cycle whose start first saw the request
};

}  // namespace qorsim
