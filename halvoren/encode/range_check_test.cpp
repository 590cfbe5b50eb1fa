/*
 * Checks the masks, the range checks and the number texts with small worked values. The range
 * checks run against a fake context that records its reports, so a test can compare the changed
 * value as well as the message number and detail.
 */
#include "halvoren/encode/range_check.h"

#include <gtest/gtest.h>

#include "halvoren/encode/fake_encode_context_test.h"

namespace halvoren::encode {
namespace {

TEST(EncodeBitMaskTest, SmallestAllOnesMaskCoveringTheBound) {
  const std::pair<int32_t, int32_t> cases[] = {{-5, 1}, {0, 1}, {1, 1},     {2, 3},       {7, 7},
                                               {9, 15}, {31, 31}, {47, 63}, {95, 127},  {255, 255},
                                               {4095, 4095}, {0x1FFF, 0x1FFF}};
  for (auto [n, mask] : cases) EXPECT_EQ(BitMask(n), mask) << n;
}

TEST(EncodeRangeCheckTest, InsideBoundsLeavesValueAndReportsNothing) {
  test::FakeEncodeContext ctx;
  // Sits exactly on the lower bound, which shows that the bounds are inclusive.
  int32_t v = -255;
  EXPECT_TRUE(CheckRangeError(ctx, v, -255, 255));
  EXPECT_TRUE(CheckRangeBank(ctx, v, -255, 255));
  EXPECT_TRUE(CheckRangeWarn(ctx, v, -255, 255));
  EXPECT_EQ(v, -255);
  EXPECT_TRUE(ctx.reports.empty());
}

TEST(EncodeRangeCheckTest, NegativeValueIsMaskedByTheUpperBound) {
  int32_t v = -1;
  // All bits of -1 are set, so the mask 7 leaves 7.
  EXPECT_FALSE(InRange(v, 0, 7));
  EXPECT_EQ(v, 7);
}

TEST(EncodeRangeCheckTest, ErrorDetailIsWrittenInTheCurrentRadix) {
  struct Case {
    int radix;
    const char* detail;
  };
  // 300 is 0x12C and octal 454; the padding to four and five digits comes from HexWord and
  // OctalText.
  const Case cases[] = {{0, "300 not between 0 and 255"},
                        {1, "012C not between 0000 and 00FF"},
                        {2, "00454 not between 00000 and 00377"}};
  for (const Case& c : cases) {
    test::FakeEncodeContext ctx;
    ctx.radix = c.radix;
    // Set afresh for each radix, since the failing check masks it to 300 - 256 = 44.
    int32_t v = 300;
    EXPECT_FALSE(CheckRangeError(ctx, v, 0, 255));
    EXPECT_EQ(v, 44);
    ASSERT_EQ(ctx.reports.size(), 1u);
    EXPECT_EQ(ctx.reports[0], (test::Diagnostic{126, c.detail}));
  }
}

TEST(EncodeRangeCheckTest, BankAndWarnChecksReportTheirNumbersWithoutDetail) {
  test::FakeEncodeContext ctx;
  int32_t f = 0x25;
  EXPECT_FALSE(CheckRangeBank(ctx, f, 0, 31));
  EXPECT_EQ(f, 0x05);
  int32_t k = 300;
  // The mask comes from the upper bound 255 alone; the lower bound -255 plays no part, and 0x12C
  // becomes 0x2C.
  EXPECT_FALSE(CheckRangeWarn(ctx, k, -255, 255));
  EXPECT_EQ(k, 0x2C);
  EXPECT_EQ(ctx.reports, (std::vector<test::Diagnostic>{{302, ""}, {202, ""}}));
}

TEST(EncodeRadixTextTest, NegativeAndWideValues) {
  EXPECT_EQ(RadixText(-1, 1), "FFFF");
  EXPECT_EQ(RadixText(-129, 0), "-129");
  // 0x8000 already needs six octal digits, so no zeros are added; 0x10000 is past 0xFFFF and is
  // padded to ten.
  EXPECT_EQ(RadixText(0x8000, 2), "100000");
  EXPECT_EQ(RadixText(0x10000, 2), "0000200000");
}

}  // namespace
}  // namespace halvoren::encode
