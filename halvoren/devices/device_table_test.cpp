/*
 * Checks the device table from three sides: lookup by name in several spellings, rules that the
 * rows must keep for their core, and fixed facts of a few devices. The row loop leans on the
 * lookup too, since a row must be found again under its own designation. The last test covers the
 * list of offered devices and the helpers that depend on the core alone.
 */
#include "halvoren/devices/device_table.h"

#include <gtest/gtest.h>

#include <set>

namespace halvoren {
namespace {

TEST(DeviceTable, NameFormsSelectTheSameDevice) {
  const DeviceDef* device = FindDevice("16F877A");
  ASSERT_NE(device, nullptr);
  // Pointers are compared, so each spelling has to reach the very same row.
  for (const char* name : {"qor16f877a", "QOR16F877A", "16f877a", "Qor16F877a"}) EXPECT_EQ(FindDevice(name), device) << name;
  EXPECT_EQ(NormaliseProcessorName("qor16f84a"), "16F84A");
  // Three characters are not longer than 3, so the family word stays and is only put in upper
  // case.
  EXPECT_EQ(NormaliseProcessorName("qor"), "QOR");
  // "16F877AB" has 8 characters and fits the length limit, but only an exact match counts.
  // "QOR16F877AXY" still has 9 characters once the family word is gone.
  for (const char* name : {"QOR", "qor", "", "16F877AB", "QOR16F877AXY", "16F9999", "P16F877A"})
    EXPECT_EQ(FindDevice(name), nullptr) << name;
}

TEST(DeviceTable, RowsFollowTheRulesOfTheirCore) {
  std::set<std::string_view> names;
  std::set<std::pair<int, uint16_t>> ids;  // device IDs are unique within a core
  const std::set<int32_t> eepromSizes{0, 0x3F, 0x7F, 0xFF, 0x3FF, 0xFFF};
  for (const DeviceDef& d : DeviceTable()) {
    SCOPED_TRACE(std::string(d.designation));
    EXPECT_TRUE(names.insert(d.designation).second);
    EXPECT_TRUE(ids.insert({d.core, d.identification}).second);
    EXPECT_LE(d.designation.size(), 8u);
    EXPECT_EQ(NormaliseProcessorName(d.designation), d.designation);
    // An address comparison: if an earlier row had the same name, the lookup would return that one
    // and this would fail.
    EXPECT_EQ(FindDevice(d.designation), &d);
    EXPECT_TRUE(eepromSizes.contains(d.eepromSizeMinus1));
    // The highest address is one below the size, so 0x1FF stands for 512 words, a multiple of 256.
    EXPECT_EQ((d.maxProgramAddress + 1) % 256, 0);
    EXPECT_EQ(d.generic18, IsGenericDesignation(d.designation));
    switch (d.core) {
      case 1:
        EXPECT_EQ(d.maxFileRegister, 0x1F);
        EXPECT_TRUE(d.banks == 1 || d.banks == 2 || d.banks == 4 || d.banks == 8);
        EXPECT_EQ(d.eepromSizeMinus1, 0);
        break;
      case 2:
        EXPECT_TRUE(std::set<int32_t>({0x2F, 0x4F, 0x6F, 0x7F}).contains(d.maxFileRegister));
        EXPECT_TRUE(d.banks == 2 || d.banks == 4);
        break;
      case 3: case 4:
        EXPECT_EQ(d.maxFileRegister, 0xFF);
        EXPECT_TRUE(d.banks == 4 || d.banks == 8 || d.banks == 9);
        EXPECT_EQ(d.eepromSizeMinus1, 0);
        break;
      case 7:
        EXPECT_EQ(d.maxFileRegister, 0xFF);
        EXPECT_EQ(d.banks, 16);
        EXPECT_TRUE(d.accessSplit == 0x5F || d.accessSplit == 0x7F);
        EXPECT_TRUE(d.severalConfigWords);
        break;
      default:
        // Cores 5 and 6 have no instructions to assemble for, so a row with either code fails here
        // too.
        ADD_FAILURE() << "unexpected core " << int(d.core);
    }
    // These fields have a meaning on core 7 alone; elsewhere they must stay zero or false.
    if (CoreOfCode(d.core) != Core::Qor18) {
      EXPECT_EQ(d.accessSplit, 0);
      EXPECT_FALSE(d.extendedAvailable || d.lfsrErratum || d.configDirectiveOnly);
    }
  }
  int lfsr = 0;
  // A bool adds 0 or 1, so the sum is the number of rows with the flag set.
  for (const DeviceDef& d : DeviceTable()) lfsr += d.lfsrErratum;
  EXPECT_EQ(lfsr, 4);
}

TEST(DeviceTable, DataSheetFactsOfTheProjectDevices) {
  struct Fact { const char* name; int core; int32_t maxProgram; uint8_t banks; int32_t eeprom; uint8_t split; bool ext; };
  const Fact facts[] = {
      {"10F200", 1, 0xFF, 1, 0, 0, false},       {"12F508", 1, 0x1FF, 1, 0, 0, false},
      {"16F54", 1, 0x1FF, 1, 0, 0, false},       {"16F84A", 2, 0x3FF, 2, 0x3F, 0, false},
      {"16F628A", 2, 0x7FF, 4, 0x7F, 0, false},  {"16F877A", 2, 0x1FFF, 4, 0xFF, 0, false},
      {"12F675", 2, 0x3FF, 2, 0x7F, 0, false},   {"16F88", 2, 0xFFF, 4, 0xFF, 0, false},
      {"16F876A", 2, 0x1FFF, 4, 0xFF, 0, false}, {"18F452", 7, 0x7FFF, 16, 0xFF, 0x7F, false},
      {"18F4520", 7, 0x7FFF, 16, 0xFF, 0x7F, true}, {"18F4550", 7, 0x7FFF, 16, 0xFF, 0x5F, true},
      {"18F2550", 7, 0x7FFF, 16, 0xFF, 0x5F, true},
      {"17C42", 3, 0x7FF, 4, 0, 0, false},       {"17C44", 4, 0x1FFF, 4, 0, 0, false},
      {"17C756", 4, 0x3FFF, 8, 0, 0, false},     {"17C766", 4, 0x3FFF, 9, 0, 0, false},
  };
  for (const Fact& f : facts) {
    SCOPED_TRACE(f.name);
    const DeviceDef* d = FindDevice(f.name);
    // ASSERT ends the test at a missing device, because the checks below dereference the pointer.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->core, f.core);
    EXPECT_EQ(d->maxProgramAddress, f.maxProgram);
    EXPECT_EQ(d->banks, f.banks);
    EXPECT_EQ(d->eepromSizeMinus1, f.eeprom);
    EXPECT_EQ(d->accessSplit, f.split);
    EXPECT_EQ(d->extendedAvailable, f.ext);
    EXPECT_TRUE(d->listed);
  }
  EXPECT_TRUE(FindDevice("16F88")->severalConfigWords);
  EXPECT_FALSE(FindDevice("16F877A")->severalConfigWords);
}

TEST(DeviceTable, ListedDevicesCoreHelpers) {
  std::vector<std::string> listed = ListedDevices();
  EXPECT_EQ(listed.front(), std::string(DeviceTable().front().designation));
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "18FXXX"), 0);
  EXPECT_EQ(WordWidth(Core::Bits12), 12);
  EXPECT_EQ(WordWidth(Core::Bits14), 14);
  EXPECT_EQ(WordWidth(Core::Qor17b), 16);
  EXPECT_EQ(WordWidth(Core::Data8), 8);
  EXPECT_EQ(WordWidth(Core::Qor18), 8);
  EXPECT_EQ(EepromStart(Core::Qor18), 0xF00000u);
  EXPECT_EQ(EepromStart(Core::Bits14), 0x2100u);
}

}  // namespace
}  // namespace halvoren
