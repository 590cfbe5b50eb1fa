#pragma once
// The cost model of the generated busy waits: two nested countdown loops of
// at most 255 passes each plus filler instructions, with the bank selections
// of WREG1/WREG2 and the page selections of the jumps that the post-passes
// insert. The delay generator plans its loops by it, and the sheet shows the
// longest wait from it.
#include <cstdint>

namespace veldrano {

// The device's costs of one selection, in instructions, and the loop test.
struct DelayCosts {
  int pageSelect = 0;  // PageSelectInstructions
  int bankSelect = 0;  // BankSelectInstructions
  bool qor18 = false;  // the device designation begins with "18"
  bool resync = false; // each pass tests the MM53200 receive pin
};

// Cost terms, in instruction cycles.
struct DelayTerms {
  int64_t a;         // the resync test of one pass
  int64_t T;         // smallest loop request and largest filler tried
  int64_t B;         // loading the outer count
  int64_t K;         // one inner pass
  int64_t M;         // the outer work of one outer pass
  int64_t perOuter;  // 18-series: the skipped two-word jump of each inner loop
  int64_t last;      // 18-series: the skipped jump of the outer loop
};

inline constexpr int kDelayMaxCount = 255;

DelayTerms DelayTermsOf(const DelayCosts& costs);
// Cycles of the two loops with outer count j and inner count n.
int64_t DelayLoopCycles(const DelayCosts& costs, int j, int n);
// The longest wait that can be built: both loops at their largest count and
// the largest filler.
int32_t LongestDelayCycles(const DelayCosts& costs);

}  // namespace veldrano
