// The installed device data: every device of the set loads, and its tables are
// those its data sheet gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "common/profile_file.h"
#include "common/program_folder.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/device_items.h"
#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/project/device/device_test_support.h"

namespace veldrano {
namespace {

// Both ends are inclusive and must equal the bank's First and Last; 0, 0 expects both to be 0, as
// for a bank with no RAM counted in it.
struct FreeRange {
  int bank, first, last;
};

// The rows of Facts fill these members by position, so a member added or moved here means changing
// every row.
struct DeviceFacts {
  const char* name;
  // bankCount is the highest bank number, not a count: the 16F628A has banks 0 to 3 and the value
  // 3. Likewise bankTop is the last offset within a bank, 127 or 255 for the banked devices.
  int bankCount, bankTop, bankSelect, pageSelect;
  int32_t programTop;  // pgmmem field 2: the highest program-memory address
  int statusBank, statusOffset;
  const char* orgHigh;
  const char* orgLow;
  // Not every bank needs an entry. The 18F452 row names bank 5 as the last with RAM and bank 6 as
  // the first without, which pins down where its RAM ends.
  std::vector<FreeRange> free;
};

// From the data sheets: program memory, data memory banks and general-purpose
// RAM per bank (the RAM shared by all banks counts in bank 0 only). The data
// give the highest program address in pgmmem, so one-page parts select no page.
const std::vector<DeviceFacts>& Facts() {
  // Built on the first call and shared by both tests. In the 16F rows pageSelect grows with
  // programTop: 2047 fits one page and needs 0 instructions, 4095 needs 1 and 8191 needs 2.
  static const std::vector<DeviceFacts> facts = {
      {"10F200", 0, 31, 0, 0, 255, 0, 3, "", "", {{0, 0x10, 0x1F}}},
      {"12F508", 0, 31, 0, 0, 511, 0, 3, "", "", {{0, 0x07, 0x1F}}},
      {"16F54", 0, 31, 0, 0, 511, 0, 3, "", "", {{0, 0x07, 0x1F}}},
      {"16F84A", 1, 127, 1, 0, 1023, 0, 3, "004", "", {{0, 0x0C, 0x4F}, {1, 0, 0}}},
      {"12F675", 1, 127, 1, 0, 1023, 0, 3, "004", "", {{0, 0x20, 0x5F}, {1, 0, 0}}},
      {"16F628A", 3, 127, 2, 0, 2047, 0, 3, "004", "", {{0, 0x20, 0x7F}, {1, 0x20, 0x6F}, {2, 0x20, 0x4F}, {3, 0, 0}}},
      {"16F88", 3, 127, 2, 1, 4095, 0, 3, "004", "", {{0, 0x20, 0x7F}, {1, 0x20, 0x6F}, {2, 0x10, 0x6F}, {3, 0x10, 0x6F}}},
      {"16F876A", 3, 127, 2, 2, 8191, 0, 3, "004", "", {{0, 0x20, 0x7F}, {1, 0x20, 0x6F}, {2, 0x10, 0x6F}, {3, 0x10, 0x6F}}},
      {"16F877A", 3, 127, 2, 2, 8191, 0, 3, "004", "", {{0, 0x20, 0x7F}, {1, 0x20, 0x6F}, {2, 0x10, 0x6F}, {3, 0x10, 0x6F}}},
      {"18F452", 15, 255, 1, 0, 16383, 15, 0xD8, "008", "018",
       {{0, 0, 255}, {1, 0, 255}, {5, 0, 255}, {6, 0, 0}, {14, 0, 0}, {15, 0, 0}}},
      {"18F4520", 15, 255, 1, 0, 16383, 15, 0xD8, "008", "018",
       {{0, 0, 255}, {1, 0, 255}, {5, 0, 255}, {6, 0, 0}, {14, 0, 0}, {15, 0, 0}}},
      {"18F4550", 15, 255, 1, 0, 16383, 15, 0xD8, "008", "018",
       {{0, 0, 255}, {1, 0, 255}, {7, 0, 255}, {8, 0, 0}, {14, 0, 0}, {15, 0, 0}}},
      {"18F2550", 15, 255, 1, 0, 16383, 15, 0xD8, "008", "018",
       {{0, 0, 255}, {1, 0, 255}, {7, 0, 255}, {8, 0, 0}, {14, 0, 0}, {15, 0, 0}}},
  };
  return facts;
}

// Every name of DeviceSymbolList stands at the bank and offset written before it.
void ExpectEveryListedNameAtItsPosition(const DeviceRecords& d) {
  // Drops the leading line feed, so that even entries are positions and odd ones names:
  // "\n0/6\nPORTB" becomes "0/6" and "PORTB".
  const std::vector<std::string> lines = SplitFields(d.DeviceSymbolList.str().substr(1), '\n');
  // Steps by pairs; a single entry left at the end, such as an empty one after the last line feed,
  // is not read.
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::size_t slash = lines[i].find('/');
    // Without a slash the numbers below cannot be cut out. The assertion leaves only this helper,
    // and the calling test goes on.
    ASSERT_NE(slash, std::string::npos) << lines[i];
    const int bank = std::stoi(lines[i].substr(0, slash));
    const int offset = std::stoi(lines[i].substr(slash + 1));
    const std::string& name = lines[i + 1];
    const RegisterMapCell& head = d.RegisterMap(bank, offset, 0);
    // Register names are held in the cell of bit 0. A name not found there may still be a bit name
    // or a pin function of any bit at the same offset, which the loops below try until one fits.
    bool found = head.RegisterName == name || head.SecondName == name;
    for (int bit = 0; bit < kBitLimit && !found; ++bit) {
      const RegisterMapCell& cell = d.RegisterMap(bank, offset, bit);
      found = cell.BitName == name || cell.BitText2 == name;
      for (int slot = 0; slot < kPinSlotLimit && !found; ++slot) found = d.PinFunctionTable.Get(bank, offset, bit, slot) == name;
    }
    EXPECT_TRUE(found) << name << " at " << lines[i];
  }
}

class DeviceDataSet : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so a build without the data reports
    // skipped tests and not failed ones.
    if (!std::filesystem::exists(Data() / "device/QorDevice.dev")) GTEST_SKIP() << "device data not installed";
    // Origins are read from the user's copy first: keep the user's folder out.
    setenv("XDG_CONFIG_HOME", testing::ScratchFolder("data_set_config").c_str(), 1);
  }
  static std::filesystem::path Data() { return VELDRANO_DATA_DIR; }
};

TEST_F(DeviceDataSet, EveryDeviceLoadsWithItsDataSheetTables) {
  for (const DeviceFacts& f : Facts()) {
    SCOPED_TRACE(f.name);
    testing::LoadedDevice loaded;
    // The checks below read the loaded records, so a failed load ends the whole test, including
    // the devices still to come.
    ASSERT_TRUE(loaded.Load(f.name, Data()));
    // A load that succeeds must also be silent: no message box and no diagnostic line.
    EXPECT_TRUE(loaded.boxes.shown.empty());
    EXPECT_EQ(loaded.diagnostics.lines, std::vector<std::string>{});
    const DeviceRecords& d = loaded.device;
    EXPECT_EQ(d.BankCount, f.bankCount);
    EXPECT_EQ(d.BankTopAddress, f.bankTop);
    EXPECT_EQ(d.BankSelectInstructions, f.bankSelect);
    EXPECT_EQ(d.PageSelectInstructions, f.pageSelect);
    EXPECT_EQ(d.ProgramMemoryWords, f.programTop);
    // STATUS and its Z bit serve as a probe that register and bit names landed in the right bank,
    // offset and bit.
    EXPECT_EQ(d.RegisterMap(f.statusBank, f.statusOffset, 0).RegisterName, "STATUS");
    EXPECT_EQ(d.RegisterMap(f.statusBank, f.statusOffset, 2).BitName, "Z");
    for (const FreeRange& r : f.free) {
      SCOPED_TRACE(r.bank);
      EXPECT_EQ(d.BankTable[static_cast<std::size_t>(r.bank)].First, r.first);
      EXPECT_EQ(d.BankTable[static_cast<std::size_t>(r.bank)].Last, r.last);
    }
    ExpectEveryListedNameAtItsPosition(d);
    SymbolLookupContext lookup = loaded.Lookup(f.name);
    // The origins are loaded in a step of their own after the device, so they can be checked only
    // from here on; d refers to the loaded records and shows them.
    LoadDeviceOrigins(lookup, Data());
    EXPECT_EQ(d.VectorOrigins.OrgStart, "000");
    EXPECT_EQ(d.VectorOrigins.OrgHigh, f.orgHigh);
    EXPECT_EQ(d.VectorOrigins.OrgLow, f.orgLow);
  }
}

// Every device of the database is in the set above, has an include section and
// a per-device include.
TEST_F(DeviceDataSet, DatabaseIncludesAndSetAgree) {
  // An unreadable file counts as empty text, so it shows up as failed expectations below.
  const std::string database = common::ReadFileBytes(Data() / "device/QorDevice.dev").value_or("");
  const std::string collection = vb::LCase(common::ReadFileBytes(Data() / "device/QorINC.inc").value_or(""));
  std::vector<std::string> listed;
  for (const std::string& line : common::SplitLines(database)) {
    std::vector<std::string> fields = SplitFields(line);
    if (fields.size() >= 2 && vb::LCase(fields[0]) == "microproc") listed.push_back(fields[1]);
  }
  // Equal counts, together with the look-up of each listed name in Facts, show a device missing on
  // either side, provided neither side holds a name twice.
  EXPECT_EQ(listed.size(), Facts().size());
  for (const std::string& name : listed) {
    SCOPED_TRACE(name);
    bool known = false;
    for (const DeviceFacts& f : Facts()) known = known || name == f.name;
    EXPECT_TRUE(known);
    // Both texts are lower-cased, so the section is found however the collection writes it:
    // "16F84A" is sought as "microproc@16f84a".
    EXPECT_NE(collection.find(vb::LCase("microproc@" + name)), std::string::npos);
    EXPECT_TRUE(common::FindDataFile(Data(), "Inc/P" + name + ".inc").has_value());
  }
}

}  // namespace
}  // namespace veldrano
