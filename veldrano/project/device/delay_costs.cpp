/*
 * Derives the cycle terms of two nested delay loops from a device's selection costs and adds them
 * up for given loop counts.
 */
#include "veldrano/project/device/delay_costs.h"

namespace veldrano {

DelayTerms DelayTermsOf(const DelayCosts& d) {
  const int64_t p = d.pageSelect, b = d.bankSelect;
  DelayTerms t{};
  t.a = d.resync ? p + b + (d.qor18 ? 3 : 2) : 0;
  t.T = t.a + 15 + 4 * b + 2 * p;
  t.B = b + 2;
  t.K = t.a + 4 + p + b;
  t.M = t.a + 5 + 2 * b + p;
  t.perOuter = d.qor18 ? 1 : 0;
  t.last = d.qor18 ? 1 : 0;
  return t;
}

int64_t DelayLoopCycles(const DelayCosts& costs, int j, int n) {
  const DelayTerms t = DelayTermsOf(costs);
  return t.B + t.K * n * j + t.M * j + t.perOuter * j + t.last;
}

int32_t LongestDelayCycles(const DelayCosts& costs) {
  // With all costs 0: 2 + 4*255*255 + 5*255 = 261377, plus T = 15 gives 261392.
  return static_cast<int32_t>(DelayLoopCycles(costs, kDelayMaxCount, kDelayMaxCount) + DelayTermsOf(costs).T);
}

}  // namespace veldrano
