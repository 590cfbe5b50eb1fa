/*
 * Checks what a device load leaves in the device records, message boxes, diagnostics and pin
 * directions. The FixtureDevice tests load device 16T1 once per test and compare single cells. The
 * GeneratedDatabase tests write a small database first, so that one kind of record can be varied
 * at a time. Both work on a LoadedDevice, which gathers the outcome of a load for the checks. Two
 * further tests load into a whole ProjectModel and check how access texts become bit codes.
 */
#include "veldrano/project/device/device_loader.h"

#include <gtest/gtest.h>

#include <memory>

#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/device/device_test_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano {
namespace {

using testing::LoadedDevice;

// Each test gets its own instance, so SetUp loads 16T1 afresh and no test sees cells or messages
// from another one.
class FixtureDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 1 starts with 9, which is neither input (1) nor output (0), so a test can tell pins the
    // load has set from pins it left alone. This must come before Load.
    loaded.pinDirection[1] = {9, 9, 9, 9, 9, 9, 9, 9};
    // A fatal failure in SetUp keeps the test body from running on a half-filled device.
    ASSERT_TRUE(loaded.Load("16T1"));
  }
  // loaded is not const here, so this goes through the map's non-const access even though the
  // caller gets a const reference.
  const RegisterMapCell& Cell(int bank, int offset, int bit = 0) { return loaded.device.RegisterMap(bank, offset, bit); }
  LoadedDevice loaded;
};

TEST_F(FixtureDevice, RegistersBitsAndAccessCodes) {
  const DeviceRecords& d = loaded.device;
  EXPECT_EQ(d.BankTopAddress, 127);
  EXPECT_EQ(d.BankCount, 1);
  EXPECT_EQ(Cell(0, 6).RegisterName, "PORTB");
  EXPECT_EQ(Cell(0, 6).Address, 6);
  EXPECT_EQ(Cell(0, 6, 7).BitName, "RB7");
  // The register name is repeated on each listed bit, not only in the bit-0 cell.
  EXPECT_EQ(Cell(0, 6, 7).RegisterName, "PORTB");
  EXPECT_TRUE(Cell(0, 6, 7).BitDefined);
  EXPECT_EQ(Cell(0, 6, 0).BitAccess, kBitReadOnly);
  EXPECT_EQ(Cell(0, 6, 2).BitAccess, kBitWriteOnly);
  EXPECT_EQ(Cell(0, 6, 4).BitAccess, kBitReadWrite);
  EXPECT_EQ(Cell(0, 5, 5).BitAccess, kBitUnimplemented);
  // An access list of one entry makes every listed bit read/write.
  EXPECT_EQ(Cell(0, 11, 7).BitAccess, kBitReadWrite);
  // A register listed with fewer than eight bits names only the listed ones.
  EXPECT_EQ(Cell(1, 14, 1).RegisterName, "PCON");
  // PCON lists too few bits to reach bit 2, so that cell reads as an empty one.
  EXPECT_EQ(Cell(1, 14, 2).RegisterName, "");
  // The full address is bank times bank size plus offset: 1 * 128 + 14 = 142 = 0x8E.
  EXPECT_EQ(Cell(1, 14).Address, 0x8E);
  EXPECT_EQ(d.VddMin, "2.0");
  EXPECT_EQ(d.VppMax, "14.0");
  EXPECT_TRUE(d.CalibrationPresent);
  EXPECT_EQ(d.CalibrationAddress, "3FF");
  EXPECT_EQ(d.ProgramMemoryWords, 8192);
  // Two bytes are counted per program word: 8192 * 2 = 16384.
  EXPECT_EQ(d.ProgramMemoryBytes, 16384);
  EXPECT_EQ(d.VectorOrigins.OrgStart, "000");
  EXPECT_EQ(d.PageSelectInstructions, 3);
  EXPECT_EQ(d.BankSelectInstructions, 1);
  EXPECT_EQ(d.WorkRegisterCounter, 4);
  EXPECT_EQ(d.PwmMaxResolution, 10);
  EXPECT_TRUE(d.DeviceCompatible);
  // A clean load shows no box and writes no diagnostic line, so a skipped record in the fixture
  // would fail here.
  EXPECT_TRUE(loaded.boxes.shown.empty());
  EXPECT_TRUE(loaded.diagnostics.lines.empty());
}

TEST_F(FixtureDevice, RecordEdgeCases) {
  const DeviceRecords& d = loaded.device;
  // OPTION is entered as OPTION_REG, in its bits and its symbol-list entry.
  EXPECT_EQ(Cell(1, 1).RegisterName, "OPTION_REG");
  EXPECT_EQ(Cell(1, 1, 3).RegisterName, "OPTION_REG");
  // List entries are "bank/offset" and name on lines of their own, so this search checks the
  // position and the name together.
  EXPECT_NE(d.DeviceSymbolList.str().find("\n1/1\nOPTION_REG\n"), std::string::npos);
  // The line feeds on both sides matter: without them the search would also hit OPTION_REG.
  EXPECT_EQ(d.DeviceSymbolList.str().find("\nOPTION\n"), std::string::npos);
  // TRISB replaces DDRB at the same address; the earlier list entry stays.
  EXPECT_EQ(Cell(1, 6).RegisterName, "TRISB");
  EXPECT_EQ(Cell(1, 6, 1).BitName, "TRISB1");
  EXPECT_NE(d.DeviceSymbolList.str().find("\n1/6\nDDRB\n"), std::string::npos);
  // A second register at PORTB's address adds only unknown bit names.
  EXPECT_EQ(Cell(0, 6).RegisterName, "PORTB");
  // Bit 1 had no such name before, so NEWB1 goes into its first further slot while the register
  // keeps the name PORTB.
  EXPECT_EQ(d.PinFunctionTable.Get(0, 6, 1, 0), "NEWB1");
  EXPECT_EQ(d.PinFunctionTable.Get(0, 6, 0, 1), "");  // RB0 was known: only INT below
  EXPECT_EQ(d.DeviceSymbolList.str().find("SHADOWB"), std::string::npos);
  // WREG2 is entered as WRE2 (its own case kept).
  EXPECT_EQ(Cell(0, 12, 0).BitName, "WRE2");
  EXPECT_EQ(Cell(0, 12, 1).BitName, "wre3");
  // Non-memory-mapped register and bits.
  EXPECT_EQ(Cell(0, 13).SecondName, "OPTIONX");
  EXPECT_EQ(Cell(0, 13, 1).BitText2, "XPS1");
  EXPECT_EQ(Cell(0, 13).RegisterName, "");
  // Pin functions: a new name lands in the pin's first free slot; the pin's own
  // bit name and unknown pins add nothing.
  EXPECT_EQ(d.PinFunctionTable.Get(0, 5, 4, 0), "T0CKI");
  EXPECT_EQ(d.PinFunctionTable.Get(0, 6, 0, 0), "INT");
  EXPECT_EQ(d.PinFunctionNameList.str().find("\nLOST\n"), std::string::npos);
  // Configuration words; a comma cuts the setting text.
  EXPECT_EQ(d.ConfigBitTable(0, 0, 0).WordName, "CONFIG");
  EXPECT_EQ(d.ConfigBitTable(0, 0, 0).WordValue, "3FFF");
  EXPECT_EQ(d.ConfigBitTable(0, 0, 0).FieldName, "FOSC");
  EXPECT_EQ(d.ConfigBitTable(0, 0, 1).SettingName, "XT");
  EXPECT_EQ(d.ConfigBitTable(0, 1, 0).FieldText, "Watchdog timer");
  EXPECT_EQ(d.ConfigBitTable(0, 1, 0).SettingText, "Enabled");
  // Ports: pins named "-" or empty are not counted; absent ports read -1.
  EXPECT_EQ(d.PortPinCount[0], 4);
  EXPECT_EQ(d.PortPinCount[1], 7);
  EXPECT_EQ(d.PortPinCount[2], -1);
  // Read-only pins preset as inputs, write-only as outputs, others untouched.
  EXPECT_EQ(loaded.pinDirection[1][0], 1);
  EXPECT_EQ(loaded.pinDirection[1][2], 0);
  EXPECT_EQ(loaded.pinDirection[1][4], 9);
  EXPECT_EQ(loaded.appAnsel, "0");
  EXPECT_EQ(loaded.indOldOpt, 15);  // the device has a bit AN8
}

TEST_F(FixtureDevice, MirrorAndUnimplementedRanges) {
  EXPECT_EQ(Cell(0, 7).CellKind, kCellUnimplemented);
  EXPECT_EQ(Cell(0, 0x70).CellKind, kCellMirrorFirst);
  // Partners are stored as full addresses: 0x71 in bank 1 is 0x80 + 0x71 = 0xF1. The mirror cell
  // points back the same way, with 0x71.
  EXPECT_EQ(Cell(0, 0x71).MirrorSlots[0], 0xF1);
  EXPECT_EQ(Cell(1, 0x71).CellKind, kCellMirror);
  EXPECT_EQ(Cell(1, 0x71).MirrorSlots[0], 0x71);
  // The named shared register shows at its mirror too.
  EXPECT_EQ(Cell(1, 0x70).RegisterName, "SHARED");
  const DeviceRecords& d = loaded.device;
  // Offsets 0 to 7 of bank 0 are named or unimplemented, so the free range begins at 8. It runs to
  // 0x7F because the first range of a mirror group counts in bank 0.
  EXPECT_EQ(d.BankTable[0].First, 8);
  EXPECT_EQ(d.BankTable[0].Last, 0x7F);
  EXPECT_EQ(d.BankTable[1].First, 0);
  // Offsets 0x70 to 0x7F of bank 1 are mirrors of bank 0 and do not count as free again, so the
  // range ends at 0x6F.
  EXPECT_EQ(d.BankTable[1].Last, 0x6F);
  // Bank 0: 128 less 10 registers and one unimplemented; bank 1: 128 less 3 registers and 16 mirrors.
  EXPECT_EQ(d.FreeCellCount, 117 + 109);
  EXPECT_EQ(d.DataMemoryTotal, d.FreeCellCount);
  EXPECT_TRUE(d.Features.HasTimer0);
  EXPECT_FALSE(d.Features.HasTimer1);
  EXPECT_FALSE(d.Features.HasUsart);
}

TEST(DeviceLoader, BlockWithoutCompatibilityRunsIntoTheNext) {
  LoadedDevice loaded;
  EXPECT_TRUE(loaded.Load("16T2"));  // FSR comes from the following block
  EXPECT_EQ(loaded.device.RegisterMap(0, 4, 0).RegisterName, "FSR");
  EXPECT_EQ(loaded.device.RegisterMap(0, 1, 0).RegisterName, "TMR0");
  EXPECT_TRUE(loaded.boxes.shown.empty());
}

// Each listed device must fail with exactly one critical box. A new LoadedDevice per case keeps
// boxes from adding up across the loop.
TEST(DeviceLoader, FailuresAndTheirMessages) {
  struct Case {
    const char* device;
    const char* message;
  };
  const Case cases[] = {
      {"16T4", "16T4 Device not supported"},
      {"NOPE", "NOPE Device not supported"},
      {"16T5", "16T5 Device not supported registro FAR con indirizzo= 1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    LoadedDevice loaded;
    EXPECT_FALSE(loaded.Load(c.device));
    // Fatal on purpose: the next lines index shown[0], which must exist.
    ASSERT_EQ(loaded.boxes.shown.size(), 1U);
    EXPECT_EQ(loaded.boxes.shown[0].text, c.message);
    EXPECT_EQ(loaded.boxes.shown[0].icon, MessageIcon::Critical);
  }
  // A false compatibility record still leaves the registers read.
  LoadedDevice incompatible;
  incompatible.Load("16T4");
  EXPECT_EQ(incompatible.device.RegisterMap(0, 4, 0).RegisterName, "FSR");

  LoadedDevice missing;
  // This failure is silent, unlike those in the table: Load returns false and no box appears.
  EXPECT_FALSE(missing.Load("16T1", testing::ScratchFolder("no_database")));
  EXPECT_TRUE(missing.boxes.shown.empty());
}

// Three records are skipped but only one line is written. It quotes the first of them with its
// reason and counts the others as "and 2 more", and the load itself still succeeds.
TEST(DeviceLoader, OutOfLimitRecordsAreSkippedAndReportedOnce) {
  LoadedDevice loaded;
  EXPECT_TRUE(loaded.Load("16T6"));
  ASSERT_EQ(loaded.diagnostics.lines.size(), 1U);
  EXPECT_EQ(loaded.diagnostics.lines[0],
            "16T6: device record skipped \"field@EARLY@Field before any word\" (field before its configuration "
            "word) and 2 more");
  // The skipped field must not land in word 0, where a field read before its word could easily end
  // up.
  EXPECT_EQ(loaded.device.ConfigBitTable(0, 0, 0).FieldName, "");
  EXPECT_EQ(loaded.device.RegisterMap(0, 5, 0).RegisterName, "");
}

// Databases written for one case each.
class GeneratedDatabase : public ::testing::Test {
 protected:
  // Wraps the given records in a device header, an FSR register and a true compatibility record,
  // then loads the result as 16X. The records must end with a line break, or the FSR line would
  // join the last one. Calls within one test share the folder name and the same loaded object, so
  // a later load runs over the results of the earlier one.
  bool Load(const std::string& records) {
    folder = testing::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    testing::WriteText(folder / "device/QorDevice.dev", "MicroProc@16X\r\n" + records + "sfr@FSR@04@rw\r\ncompatibility@true\r\n");
    return loaded.Load("16X", folder);
  }
  std::filesystem::path folder;
  LoadedDevice loaded;
};

// The top offset depends on more than the gpr value. 95 becomes 127 and 20 becomes 31, the next
// values of the form 2^n - 1, and 128 drops to 127. 200 stays 200 with a two-field unusedregs
// record, but becomes 255 once that record has a third field.
TEST_F(GeneratedDatabase, BankTopNormalisation) {
  struct Case {
    const char* records;
    int top;
  };
  const Case cases[] = {
      {"gpr@95\r\nunusedregs@07@07\r\n", 127},
      {"gpr@20\r\nmirrorregs@0@0@0@0@\r\n", 31},
      {"gpr@200\r\nunusedregs@07@07\r\n", 200},
      {"gpr@200\r\nunusedregs@07@07@0\r\n", 255},
      {"gpr@128\r\nunusedregs@07@07\r\n", 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    ASSERT_TRUE(Load(c.records));
    EXPECT_EQ(loaded.device.BankTopAddress, c.top);
  }
}

TEST_F(GeneratedDatabase, UnusedRangesFollowTheFieldCountRule) {
  // Two ranges in fields 1..4 mark only the first; eight fields mark both.
  ASSERT_TRUE(Load("gpr@127\r\nunusedregs@10@11@20@21\r\n"));
  // Range bounds are hexadecimal and the end is included, so 10@11 covers offset 0x11.
  EXPECT_EQ(loaded.device.RegisterMap(0, 0x11, 0).CellKind, kCellUnimplemented);
  EXPECT_EQ(loaded.device.RegisterMap(0, 0x20, 0).CellKind, kCellOrdinary);
  ASSERT_TRUE(Load("gpr@127\r\nunusedregs@10@11@@@20@21@@\r\n"));
  // The empty fields are significant: they move the second range to fields 5 and 6 and bring the
  // record to eight fields.
  EXPECT_EQ(loaded.device.RegisterMap(0, 0x21, 0).CellKind, kCellUnimplemented);
}

// The banks value is the highest bank number, so 3 stands for four banks and needs two select
// instructions. On 16X the page count steps from 2 to 3 between 8191 and 8192 words. A bank number
// of 17 gives 0, and 18X expects one bank select and no page select even with 16384 words.
TEST_F(GeneratedDatabase, SelectInstructionCounts) {
  struct Case {
    const char* device;
    int banks, words, bankSelect, pageSelect;
  };
  const Case cases[] = {
      {"16X", 0, 512, 0, 0},    {"16X", 1, 2048, 1, 1},  {"16X", 3, 8191, 2, 2},
      {"16X", 3, 8192, 2, 3},   {"16X", 17, 0, 0, 0},    {"18X", 15, 16384, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    // The fixture's Load is bypassed because the device name varies here. The lines end in a bare
    // line feed, so that line ending is exercised as well.
    folder = testing::ScratchFolder("select");
    testing::WriteText(folder / "device/QorDevice.dev",
                       std::string("MicroProc@") + c.device + "\ngpr@255\nnumbanks@" + std::to_string(c.banks) +
                           "\npgmmem@0@" + std::to_string(c.words) + "@0\nsfr@FSR0L@04@rw\ncompatibility@true\n");
    LoadedDevice device;
    // The return value is not checked: only the two counts matter to this test.
    device.Load(c.device, folder);
    EXPECT_EQ(device.device.BankSelectInstructions, c.bankSelect);
    EXPECT_EQ(device.device.PageSelectInstructions, c.pageSelect);
  }
}

TEST_F(GeneratedDatabase, NegativeBankCountShowsTheNoticeAndGoesOn) {
  // No bank is scanned, so even FSR is not found.
  EXPECT_FALSE(Load("gpr@127\r\nnumbanks@-1\r\n"));
  // The text carries no device name, unlike the messages in FailuresAndTheirMessages.
  ASSERT_EQ(loaded.boxes.shown.size(), 1U);
  EXPECT_EQ(loaded.boxes.shown[0].text, "Device not supported");
  EXPECT_EQ(loaded.boxes.shown[0].buttons, MessageButtons::Ok);
}

// A bit has six further slots, 0 to 5, so F1 to F6 fill them in order. F7 finds no free slot and
// must stay out of the name list too, or a search would find a name with no cell behind it.
TEST_F(GeneratedDatabase, SeventhFurtherNameIsDropped) {
  ASSERT_TRUE(Load("gpr@127\r\nsfr@PORTA@05@RA0@rw\r\npinfunc@F1@RA0\r\npinfunc@F2@RA0\r\npinfunc@F3@RA0\r\n"
                 "pinfunc@F4@RA0\r\npinfunc@F5@RA0\r\npinfunc@F6@RA0\r\npinfunc@F7@RA0\r\n"));
  EXPECT_EQ(loaded.device.PinFunctionTable.Get(0, 5, 0, 5), "F6");
  EXPECT_EQ(loaded.device.PinFunctionNameList.str().find("F7"), std::string::npos);
}

// The split of 96 is 0x60, so bank 0 is access RAM up to 0x5F. The mask 16256 is 0x3F80, which has
// bits 7 to 13 set: bank 7 is unused while bank 14 is ordinary. Address FF2 falls in bank 15 at
// offset 0xF2.
TEST_F(GeneratedDatabase, AccessBankAndUnusedBanks) {
  ASSERT_TRUE(Load("gpr@255\r\nnumbanks@15\r\naccessbanksplitoffset@96\r\nunusedbankmask@16256\r\n"
                 "sfr@INTCON@FF2@rw\r\n"));
  const DeviceRecords& d = loaded.device;
  EXPECT_EQ(d.RegisterMap(0, 0x5F, 0).CellKind, kCellAccessRam);
  EXPECT_EQ(d.RegisterMap(0, 0x60, 0).CellKind, kCellOrdinary);
  EXPECT_EQ(d.RegisterMap(15, 0xF2, 0).CellKind, kCellAccessRam);
  EXPECT_EQ(d.RegisterMap(15, 0xF3, 0).CellKind, kCellUnimplemented);
  EXPECT_EQ(d.RegisterMap(7, 0, 0).CellKind, kCellUnimplemented);
  EXPECT_EQ(d.RegisterMap(14, 0, 0).CellKind, kCellOrdinary);
  // In bank 0 access RAM counts as free, so the range spans the whole bank.
  EXPECT_EQ(d.BankTable[0].First, 0);
  EXPECT_EQ(d.BankTable[0].Last, 255);
  // Bank 7 has no free cell, which is recorded as (0, 0).
  EXPECT_EQ(d.BankTable[7].First, 0);
  EXPECT_EQ(d.BankTable[7].Last, 0);
  EXPECT_EQ(d.BankTable[15].First, 0);
  // Above 0x5F bank 15 holds access RAM or unimplemented cells, and neither counts outside bank 0.
  EXPECT_EQ(d.BankTable[15].Last, 0x5F);
}

TEST_F(GeneratedDatabase, MirrorSlotsBeyondSeventeenAreSkipped) {
  std::string records = "gpr@127\r\nnumbanks@30\r\n";
  // Pairs offset 0x20 with 18 partners, from 0xA0 (i = 1) to 0x920 (i = 18), one more than the 17
  // slots hold.
  for (int i = 1; i <= 18; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "mirrorregs@20@20@%X@%X@\r\n", 0x20 + 0x80 * i, 0x20 + 0x80 * i);
    records += line;
  }
  ASSERT_TRUE(Load(records));
  // Slot 16 is the last one and holds the 17th partner, 0x20 + 0x880 = 0x8A0.
  EXPECT_EQ(loaded.device.RegisterMap(0, 0x20, 0).MirrorSlots[16], 0x20 + 0x80 * 17);
  ASSERT_EQ(loaded.diagnostics.lines.size(), 1U);
  EXPECT_NE(loaded.diagnostics.lines[0].find("more than 17 mirror pairings"), std::string::npos);
}

}  // namespace
}  // namespace veldrano

namespace veldrano {
namespace {

// Runs the load through LoadProjectDevice. The source line and AppAnsel get other values first, so
// the checks below prove that the load resets them.
TEST(DeviceLoader, LoadsIntoTheProjectModel) {
  auto model = std::make_unique<ProjectModel>();
  model->DeviceName = "16T1";
  model->compiler.SourceLines[5] = "x = 1";
  model->PinoutSettings.AppAnsel = "3";
  DeviceLoadServices services;
  services.programFolder = testing::FixtureFolder();
  EXPECT_TRUE(LoadProjectDevice(*model, services));
  EXPECT_EQ(model->device.RegisterMap(0, 6, 0).RegisterName, "PORTB");
  EXPECT_EQ(model->PinDirection[1][0], 1);
  EXPECT_EQ(model->PinoutSettings.IndOLDopt, 15);
  EXPECT_EQ(model->PinoutSettings.AppAnsel, "0");
  EXPECT_EQ(model->compiler.SourceLines[5], "");
  SymbolLookupContext context = MakeLookupContext(*model, "dim");
  EXPECT_EQ(context.statementKeyword, "dim");
  // The lookup reports its hit through the model's own FoundRegister. TRISB sits at 1/6, hence
  // bank 1.
  EXPECT_TRUE(FindRegisterSymbol(context, "TRISB"));
  EXPECT_EQ(model->device.FoundRegister.Bank, 1);
}

}  // namespace
}  // namespace veldrano

namespace veldrano {
namespace {

// The access text is split at slashes, one code per listed bit in order. Codes are case-sensitive:
// "R" matches none, so B0 keeps the default 0, which is also what "u" gives.
TEST(DeviceLoaderAccess, UnknownAccessTextLeavesTheCode) {
  const std::filesystem::path folder = testing::ScratchFolder("access_codes");
  testing::WriteText(folder / "device/QorDevice.dev",
                     "MicroProc@16X\ngpr@127\nsfr@REG@10@B0@B1@B2@B3@R/w/rw/u\nsfr@FSR@04@rw/r\ncompatibility@true\n");
  testing::LoadedDevice loaded;
  ASSERT_TRUE(loaded.Load("16X", folder));
  // The const reference selects the map's const access, which reads a missing cell as an empty
  // one.
  const RegisterMap& map = loaded.device.RegisterMap;
  EXPECT_EQ(map(0, 0x10, 0).BitAccess, kBitUnimplemented);  // "R" is no code
  EXPECT_EQ(map(0, 0x10, 1).BitAccess, kBitWriteOnly);
  EXPECT_EQ(map(0, 0x10, 2).BitAccess, kBitReadWrite);
  EXPECT_EQ(map(0, 0x10, 3).BitAccess, kBitUnimplemented);
}

}  // namespace
}  // namespace veldrano
