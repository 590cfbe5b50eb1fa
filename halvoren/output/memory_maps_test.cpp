/*
 * Calls the map methods directly and compares the messages they send with the list kept by a
 * recording reporter. Each test gets a fresh reporter and fresh maps. Within a test the steps
 * build on one another, and an unchanged message count shows that a step stayed silent.
 */
#include "halvoren/output/memory_maps.h"

#include <gtest/gtest.h>

#include "halvoren/diag/recording_reporter.h"

namespace halvoren {
namespace {

using Seen = std::vector<std::string>;

class MemoryMapsTest : public ::testing::Test {
 protected:
  RecordingReporter reporter;
  // Takes the reporter, so it has to be declared after it.
  MemoryMaps maps{reporter};
};

TEST_F(MemoryMapsTest, OverwriteReportedPerByteWithTheShownAddress) {
  maps.MarkUsed(0x20, true);
  maps.MarkUsed(0x21, true);
  EXPECT_TRUE(reporter.seen.empty());
  maps.MarkUsed(0x20, true);
  maps.MarkUsed(0x21, true);
  // Both bytes belong to word 0x10 (0x20 / 2 and 0x21 / 2), so one address shows twice.
  EXPECT_EQ(reporter.seen, (Seen{"E118 0010", "E118 0010"}));
  reporter.seen.clear();
  maps.MarkUsed(0x10020, false);  // same bit of the segment, byte-addressed core
  EXPECT_EQ(reporter.seen, (Seen{"E118 10020"}));
  maps.ClearUsedMap();
  maps.MarkUsed(0x20, false);
  EXPECT_EQ(reporter.seen.size(), 1u);
}

TEST_F(MemoryMapsTest, UsedQueriesCoverBlocksAndWholeMapBytes) {
  maps.MarkUsed(0x85, true);
  EXPECT_TRUE(maps.IsUsed(0x85));
  EXPECT_FALSE(maps.IsUsed(0x84));
  EXPECT_TRUE(maps.AnyUsed(0x80, 128));
  EXPECT_FALSE(maps.AnyUsed(0x00, 128));
  EXPECT_FALSE(maps.AnyUsed(0x100, 128));
  // 0x80 to 0x87 share one map byte, the one with the mark at 0x85.
  EXPECT_TRUE(maps.AnyUsed(0x80, 8));
  EXPECT_FALSE(maps.AnyUsed(0x88, 0));  // at least one map byte
  EXPECT_FALSE(maps.ByteAllUnused(0x80));
  EXPECT_FALSE(maps.ByteAllUsed(0x80));
  maps.MarkRunUsed(0x88, 0x8F);
  EXPECT_TRUE(maps.ByteAllUsed(0x8C));
  EXPECT_TRUE(maps.ByteAllUnused(0x90));
  maps.MarkRunUsed(0xFFF8, 0xFFFF);
  EXPECT_TRUE(maps.AnyUsed(0xFF80, 128));
}

TEST_F(MemoryMapsTest, RamChecksFollowMaxRamAndBadRam) {
  maps.CheckRamAddress(0x07);
  EXPECT_TRUE(reporter.seen.empty());  // no map in force
  maps.maxRam = 0x1FF;
  maps.ResetRamMap();
  maps.MarkBadRam(0x07);
  maps.CheckRamAddress(0x07);
  maps.CheckRamAddress(0x08);
  maps.CheckRamAddress(0x200);  // above MaxRam even though its bit is set
  maps.CheckRamAddress(0x10008);  // taken modulo 65536
  // One warning for 0x07, marked bad, and one for 0x200, past 0x1FF.
  EXPECT_EQ(reporter.seen, (Seen{"W219", "W219"}));
  maps.ResetLimits();
  maps.CheckRamAddress(0x07);
  EXPECT_EQ(reporter.seen.size(), 2u);
}

TEST_F(MemoryMapsTest, RomChecksFollowMaxRomAndBadRanges) {
  maps.CheckRomAddress(0x150);
  maps.AddBadRom(0x100, 0x1FF);
  maps.maxRom = 0x7FF;
  maps.CheckRomAddress(0x150);
  maps.CheckRomAddress(0x200);
  maps.CheckRomAddress(0x900);
  // 0x150 lies in the bad range and 0x900 above 0x7FF; 0x200 is just past the range.
  EXPECT_EQ(reporter.seen, (Seen{"W228", "W228"}));
  maps.AddBadRom(0x140, 0x160);  // overlapping ranges still give one warning
  maps.CheckRomAddress(0x150);
  EXPECT_EQ(reporter.seen.size(), 3u);
  maps.ClearBadRom();
  maps.CheckRomAddress(0x150);
  EXPECT_EQ(reporter.seen.size(), 3u);
}

}  // namespace
}  // namespace halvoren
