/*
 * Checks the CBLOCK runs and the #Define lines against register maps filled by hand. The tests
 * take a device through SkeletonFixture, place variables at chosen offsets and look only at the
 * lines that one call adds. They cover gaps, banks without a range, odd sizes, addresses in higher
 * banks, names that are skipped and the fixed aliases.
 */
#include "veldrano/compiler/skeleton/register_definitions.h"

#include <gtest/gtest.h>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/skeleton/skeleton_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::SkeletonFixture;

namespace {

using Lines = std::vector<std::string>;

Lines Definitions(SkeletonFixture& f) {
  // The length of the output is taken before the call, so lines already there do not enter the
  // comparison.
  const std::size_t from = f.Asm().size();
  WriteRegisterDefinitions(f.c());
  return f.LinesFrom(from);
}

Lines Aliases(SkeletonFixture& f) {
  const std::size_t from = f.Asm().size();
  WriteBitAliases(f.c());
  return f.LinesFrom(from);
}

}  // namespace

// 16F877A: free RAM 0x20-0x7F, 0xA0-0xEF, 0x110-0x16F, 0x190-0x1EF.
TEST(RegisterDefinitions, RunsOfVariablesFormOneBlockEachPerBank) {
  SkeletonFixture f("16F877A");
  ASSERT_TRUE(f.loaded);
  RegisterMapCell& counts = f.Place("counts", 0, 0x20);  // WORD array, highest index 3
  counts.IsWord = true;
  counts.ArrayLength = 3;
  f.Place("total", 0, 0x28).IsLong = true;
  f.Place("buf", 0, 0x30).ArrayLength = 9;  // after a gap
  f.Place("x", 1, 0x24);                   // not at the bank's first free byte
  f.Place("NON", 0, 0x40);                 // never listed
  f.Place("PORTB", 0, 0x41).BitDefined = true;
  // counts ends at 0x20 + 8 = 0x28, where total follows without a gap. total ends at 0x2B, so buf
  // at 0x30 needs a new block. Bank 1 first gets an empty block at 0xA0, then one for x at 0x80 +
  // 0x24 = 0xA4; banks 2 and 3 hold no variable and keep just the empty one.
  EXPECT_EQ(Definitions(f), (Lines{" CBLOCK        0X20",
                                   "counts:.8\t\t; 20",
                                   "total:.3\t\t; 28",
                                   " ENDC",
                                   " CBLOCK        0X30",
                                   "buf:.10\t\t; 30",
                                   " ENDC",
                                   " CBLOCK        0XA0",
                                   " ENDC",
                                   " CBLOCK        0XA4",
                                   "x:.1\t\t; A4",
                                   " ENDC",
                                   " CBLOCK        0X110",
                                   " ENDC",
                                   " CBLOCK        0X190",
                                   " ENDC"}));
}

TEST(RegisterDefinitions, BankWithoutFreeRangeGetsNoBlock) {
  SkeletonFixture f("16F877A");
  // First equal to Last marks a bank without a range, so banks 1 and 3 drop out and banks 0 and 2
  // remain.
  f.device().BankTable[1].Last = f.device().BankTable[1].First;
  f.device().BankTable[3].Last = f.device().BankTable[3].First;
  EXPECT_EQ(Definitions(f),
            (Lines{" CBLOCK        0X20", " ENDC", " CBLOCK        0X110", " ENDC"}));
}

// Damaged sizes must not stall or overrun the walk.
TEST(RegisterDefinitions, OddSizesNeitherStallNorOverrunTheWalk) {
  SkeletonFixture f("16F877A");
  f.Place("odd", 0, 0x50).ArrayLength = -1;  // no bytes at all
  RegisterMapCell& big = f.Place("big", 0, 0x7E);
  big.IsWord = true;
  big.ArrayLength = 40;  // runs past the bank's top
  const Lines lines = Definitions(f);
  ASSERT_GE(lines.size(), 8u);
  // odd is listed with 0 bytes and the walk still moves on by one offset. big has (40 + 1) * 2 =
  // 82 bytes, which carries the walk past the top and ends the bank.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 8),
            (Lines{" CBLOCK        0X20", " ENDC", " CBLOCK        0X50", "odd:.0\t\t; 50", " ENDC",
                   " CBLOCK        0X7E", "big:.82\t\t; 7E", " ENDC"}));
}

TEST(RegisterDefinitions, Qor18BanksUseTheirFullAddress) {
  SkeletonFixture f("18F452");
  ASSERT_TRUE(f.loaded);
  f.Place("w1", 2, 0x10).IsWord = true;
  const Lines lines = Definitions(f);
  // Bank 2 starts at 2 * 0x100 = 0x200, so offset 0x10 becomes 0x210. The lines just before it are
  // the empty block at the start of the bank.
  const auto it = std::find(lines.begin(), lines.end(), " CBLOCK        0X210");
  ASSERT_NE(it, lines.end());
  EXPECT_EQ(*(it - 1), " ENDC");
  EXPECT_EQ(*(it - 2), " CBLOCK        0X200");
  EXPECT_EQ(*(it + 1), "w1:.2\t\t; 210");
}

TEST(BitAliases, NamedBitsOfHolderBytesInBitOrder) {
  SkeletonFixture f("16F877A");
  RegisterMapCell& holder = f.Place("VBITS0", 0, 0x22);
  holder.HoldsBitVariables = true;
  f.device().RegisterMap(0, 0x22, 0).BitName = "ready";
  f.device().RegisterMap(0, 0x22, 2).BitName = "NON";
  f.device().RegisterMap(0, 0x22, 5).BitName = "flagB";
  f.device().RegisterMap(0, 0x22, 7).BitName = "dev";
  f.device().RegisterMap(0, 0x22, 7).BitDefined = true;
  f.Place("VBITS1", 1, 0x30).HoldsBitVariables = true;
  f.device().RegisterMap(1, 0x30, 1).BitName = "late";
  f.device().RegisterMap(0, 0x23, 0).BitName = "notHeld";  // byte holds no BIT variables
  // The name NON, the bit with BitDefined and the name in a byte without HoldsBitVariables leave
  // no line. The others come out by bank, then offset, then bit number.
  EXPECT_EQ(Aliases(f), (Lines{"#Define    ready    VBITS0,0", "#Define    flagB    VBITS0,5",
                               "#Define    late    VBITS1,1"}));
}

TEST(BitAliases, FixedAliasesOfSmallDevicesAndComparators) {
  SkeletonFixture small("12F675");
  ASSERT_TRUE(small.loaded);
  // The first two characters of the device name, here 12, bring in both TRISIO aliases.
  EXPECT_EQ(Aliases(small), (Lines{"#Define TRISB   TRISIO", "#Define TRISO   TRISIO"}));

  SkeletonFixture mid("16F877A");
  EXPECT_TRUE(Aliases(mid).empty());

  // A device that names its comparator register CM1CON0.
  SkeletonFixture cmp("16F877A");
  DeviceRecords& d = cmp.device();
  // The line feeds on both sides make the search match the whole name; the 7 characters replaced
  // are CMCON and these two line feeds.
  const std::size_t at = d.DeviceSymbolList.str().find("\nCMCON\n");
  ASSERT_NE(at, std::string::npos);
  d.DeviceSymbolList = std::string(d.DeviceSymbolList.str()).replace(at, 7, "\nCM1CON0\n");
  // The cells of the map take the new name as well, so that the symbol list and the map agree.
  for (int b = 0; b <= d.BankCount; ++b)
    for (int a = 0; a <= d.BankTopAddress; ++a)
      if (d.RegisterMap(b, a, 0).RegisterName == "CMCON") d.RegisterMap(b, a, 0).RegisterName = "CM1CON0";
  EXPECT_EQ(Aliases(cmp), (Lines{"#Define CM1CON0    CMCON0", "#Define CM1CON1    CMCON1"}));
}
