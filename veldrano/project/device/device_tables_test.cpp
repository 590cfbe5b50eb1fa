// Memory tables after a load, vector origins and the device include copy.
#include <gtest/gtest.h>

#include "common/profile_file.h"
#include "veldrano/project/device/device_include.h"
#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/project/device/device_test_support.h"

namespace veldrano {
namespace {

TEST(DeviceOrigins, KeysDefaultsAndTheirConditions) {
  testing::LoadedDevice device;
  ASSERT_TRUE(device.Load("16T1"));
  SymbolLookupContext lookup = device.Lookup("16T1");
  LoadDeviceOrigins(lookup, testing::FixtureFolder());
  // INTCON present: Org_High from the file; no IPEN: Org_Low empty whatever the file holds.
  EXPECT_EQ(device.device.VectorOrigins.OrgStart, "000");
  EXPECT_EQ(device.device.VectorOrigins.OrgHigh, "004");
  EXPECT_EQ(device.device.VectorOrigins.OrgLow, "");

  ASSERT_TRUE(device.Load("18T1"));
  SymbolLookupContext lookup18 = device.Lookup("18T1");
  LoadDeviceOrigins(lookup18, testing::FixtureFolder());
  EXPECT_EQ(device.device.VectorOrigins.OrgStart, "000");
  EXPECT_EQ(device.device.VectorOrigins.OrgHigh, "008");
  EXPECT_EQ(device.device.VectorOrigins.OrgLow, "018");
}

void SetCell(RegisterMapCell& cell, const char* name, uint8_t kind, int32_t slot0) {
  cell.RegisterName = name;
  cell.CellKind = kind;
  cell.MirrorSlots[0] = slot0;
}

TEST(DeviceMemoryTables, MirrorResolutionRules) {
  DeviceRecords d;
  ClearDeviceRecords(d);
  d.BankTopAddress = 127;
  d.BankCount = 3;
  RegisterMap& map = d.RegisterMap;
  // 0x20 in bank 0 is shared with bank 1; the mirror in bank 1 has its own name.
  SetCell(map(0, 0x20, 0), "A", kCellMirrorFirst, 0xA0);
  SetCell(map(1, 0x20, 0), "OWN", kCellMirror, 0x20);
  // 0x21: an unnamed mirror in bank 2 whose slot names bank 2, the source lies in bank 1.
  SetCell(map(1, 0x21, 0), "B", kCellMirrorFirst, 0x121);
  map(1, 0x21, 3).BitName = "B3";
  SetCell(map(2, 0x21, 0), "", kCellMirror, 0x121);
  // 0x22: the slot names a bank two above any kind-1 cell: stays empty.
  SetCell(map(0, 0x22, 0), "C", kCellMirrorFirst, 0);
  SetCell(map(3, 0x22, 0), "", kCellMirror, 0x122);
  ResolveMirrorRegisters(d);
  EXPECT_EQ(map(1, 0x20, 0).RegisterName, "OWN");
  EXPECT_EQ(map(2, 0x21, 0).RegisterName, "B");
  EXPECT_EQ(map(2, 0x21, 3).BitName, "B3");
  EXPECT_EQ(map(3, 0x22, 0).RegisterName, "");
  // 4 banks of 128, less 3 named kind-1 cells and 3 mirrors.
  EXPECT_EQ(d.FreeCellCount, 4 * 128 - 6);
}

TEST(DeviceMemoryTables, FreeRangesPerBank) {
  DeviceRecords d;
  ClearDeviceRecords(d);
  d.BankTopAddress = 127;
  d.BankCount = 2;
  for (int bank = 0; bank <= 2; ++bank) {
    for (int offset = 0; offset <= 127; ++offset) d.RegisterMap(bank, offset, 0).CellKind = kCellUnimplemented;
  }
  d.RegisterMap(0, 0x10, 0).CellKind = kCellAccessRam;  // counts in bank 0
  d.RegisterMap(0, 0x50, 0).CellKind = kCellMirrorFirst;
  d.RegisterMap(1, 0x40, 0).CellKind = kCellOrdinary;   // one free cell
  d.RegisterMap(2, 0x30, 0).CellKind = kCellAccessRam;  // not in other banks
  ComputeFreeRamRanges(d);
  EXPECT_EQ(d.BankTable[0].First, 0x10);
  EXPECT_EQ(d.BankTable[0].Last, 0x50);
  EXPECT_EQ(d.BankTable[1].First, 0x40);
  EXPECT_EQ(d.BankTable[1].Last, 0x40);
  EXPECT_EQ(d.BankTable[2].First, 0);
  EXPECT_EQ(d.BankTable[2].Last, 0);
}

TEST(DeviceMemoryTables, WaitLoopAndCatalogue) {
  // Both loops at 255 passes and the largest filler.
  EXPECT_EQ(MaxWaitLoopCycles("16F84A", 0, 0), 261377 + 15);
  EXPECT_EQ(MaxWaitLoopCycles("18F452", 0, 1), 327169 + 19);
  EXPECT_EQ(MaxWaitLoopCycles("16F877A", 1, 1), 392193 + 21);
  InterruptFlagCatalogue catalogue;
  FillInterruptFlagCatalogue(catalogue);
  EXPECT_EQ(catalogue[0][2][1], "INTF");
  EXPECT_EQ(catalogue[3][2][0], "GPIF");
  EXPECT_EQ(catalogue[3][2][1], "");
  EXPECT_EQ(catalogue[14][0][1], "CCP6IF");
  EXPECT_EQ(catalogue[37][0][0], "IOC7");
  EXPECT_EQ(catalogue[39][0][0], "");
}

class DeviceInclude : public ::testing::Test {
 protected:
  void SetUp() override {
    project = testing::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    testing::WriteText(project / "demo.MPT", "");
  }
  std::string Copy(const std::string& device) {
    return common::ReadFileBytes(project / ("P" + device + ".inc")).value_or("<none>");
  }
  std::filesystem::path project;
};

TEST_F(DeviceInclude, CopiesTheSectionByteForByteOnce) {
  EXPECT_TRUE(MakeDeviceInclude(project / "demo.MPT", "16T1", testing::FixtureFolder()));
  const std::string expected =
      "; include of 16T1, with a comma, \"quotes\" and   blanks\r\n    LIST\r\nSTATUS  EQU  H'0003'\r\n";
  EXPECT_EQ(Copy("16T1"), expected);
  // An existing copy is never overwritten.
  testing::WriteText(project / "P16T1.inc", "edited by the user\r\n");
  EXPECT_TRUE(MakeDeviceInclude(project / "demo.MPT", "16T1", testing::FixtureFolder()));
  EXPECT_EQ(Copy("16T1"), "edited by the user\r\n");
  // The head matches on the whole trimmed line in any case.
  EXPECT_TRUE(MakeDeviceInclude(project / "demo.MPT", "16t3", testing::FixtureFolder()));
  EXPECT_EQ(Copy("16t3"), "; 16T3 line\r\n");
}

TEST_F(DeviceInclude, NoSectionOrNoCollectionCreatesNothing) {
  EXPECT_FALSE(MakeDeviceInclude(project / "demo.MPT", "16T9", testing::FixtureFolder()));
  EXPECT_EQ(Copy("16T9"), "<none>");
  EXPECT_FALSE(MakeDeviceInclude(project / "demo.MPT", "16T1", project));
  EXPECT_EQ(Copy("16T1"), "<none>");
  EXPECT_FALSE(MakeDeviceInclude("", "16T1", testing::FixtureFolder()));
}

TEST_F(DeviceInclude, ShortPathIsRelativeToTheProjectFolder) {
  EXPECT_EQ(GetShortPath(project / "demo.MPT", project), "demo.MPT");
  const std::filesystem::path outside = testing::FixtureFolder() / "DEV_ini/16T1.ini";
  EXPECT_EQ(GetShortPath(outside, project), outside.string());
  EXPECT_EQ(GetShortPath(project / "missing.inc", project), "");
}

}  // namespace
}  // namespace veldrano
