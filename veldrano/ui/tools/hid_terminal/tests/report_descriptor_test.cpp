#include "veldrano/ui/tools/hid_terminal/report_descriptor.h"

#include <gtest/gtest.h>

namespace veldrano::tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ReportDescriptorTest, LengthsCountTheLongestReportAndTheIdentifierByte) {
  struct Case {
    const char* name;
    Bytes descriptor;
    ReportLengths expected;
  };
  const Case cases[] = {
      // The generated firmware's vendor page: 64 bytes in, 64 bytes out.
      {"64 in 64 out",
       {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x19, 0x01, 0x29, 0x40, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
        0x95, 0x40, 0x81, 0x00, 0x19, 0x01, 0x29, 0x40, 0x91, 0x00, 0xC0},
       {65, 65, false}},
      // A keyboard: 8 modifier bits and 7 bytes in (one item sized in bits),
      // 5 LED bits and 3 padding bits out.
      {"bits round up",
       {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x75, 0x08, 0x95, 0x07, 0x81, 0x01,
        0x75, 0x01, 0x95, 0x05, 0x91, 0x02, 0x75, 0x03, 0x95, 0x01, 0x91, 0x01, 0xC0},
       {9, 2, false}},
      // Two numbered input reports of 2 and 4 bytes: the longer counts.
      {"numbered reports",
       {0x85, 0x01, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0x85, 0x02, 0x95, 0x04, 0x81, 0x02}, {5, 0, true}},
      // Push and Pop keep the sizes; a two-byte count (300 bytes out).
      {"push pop and wide count",
       {0x75, 0x08, 0xA4, 0x96, 0x2C, 0x01, 0x91, 0x02, 0xB4, 0x95, 0x01, 0x81, 0x02}, {2, 301, false}},
      {"empty", {}, {0, 0, false}},
      // An item cut short at the end is left out; a long item is skipped.
      {"cut short", {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x95}, {2, 0, false}},
  };
  for (const Case& c : cases) {
    const ReportLengths got = ParseReportLengths(c.descriptor);
    EXPECT_EQ(got.input, c.expected.input) << c.name;
    EXPECT_EQ(got.output, c.expected.output) << c.name;
    EXPECT_EQ(got.numbered, c.expected.numbered) << c.name;
  }
}

}  // namespace
}  // namespace veldrano::tools
