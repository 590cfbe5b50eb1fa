/*
 * Checks the configuration data against the device table and against the device file in the data
 * folder, then feeds the parser malformed text. The device file is read line by line, with the
 * current device, its current byte and the bits of the open field carried from one line to the
 * next. A field is judged only when a later line, or the end of the file, closes it.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "common/profile_file.h"
#include "halvoren/devices/config_database.h"
#include "halvoren/devices/device_table.h"

namespace halvoren {
namespace {

TEST(AsmConfigDatabaseTest, EveryQor18DeviceTakingConfigHasADescriptor) {
  int devices = 0;
  for (const DeviceDef& d : DeviceTable()) {
    // The generic entry is passed over here because it must have no descriptor, as checked after
    // the loop.
    if (CoreOfCode(d.core) != Core::Qor18 || d.generic18) continue;
    ++devices;
    // The table's designations lack the family word that the descriptors carry: 18F452 is looked
    // up as QOR18F452.
    const ConfigDescriptor* desc = FindConfigDescriptor("QOR" + std::string(d.designation));
    ASSERT_NE(desc, nullptr) << d.designation;
    EXPECT_GE(desc->entries.size(), 4u);
    EXPECT_LE(desc->entries.size(), 12u);
    // The first and last entries give the whole span, because the parser accepts ascending
    // addresses only.
    EXPECT_LT(desc->entries.back().address - desc->entries.front().address, 16u) << d.designation;
    for (const ConfigByteEntry& e : desc->entries)
      for (const ConfigSetting& s : e.settings) {
        EXPECT_EQ(s.mask & ~e.implemented, 0u) << d.designation << " " << s.name;
        EXPECT_LE(s.name.size(), 10u);
        EXPECT_LE(s.values.size(), 16u);
      }
  }
  // Without this the test would pass on a table that has no such device.
  EXPECT_GT(devices, 0);
  EXPECT_EQ(FindConfigDescriptor("QOR18FXXX"), nullptr);
  // Designations match exactly: no case folding, the family word required.
  EXPECT_NE(FindConfigDescriptor("QOR18F452"), nullptr);
  EXPECT_EQ(FindConfigDescriptor("qor18f452"), nullptr);
  EXPECT_EQ(FindConfigDescriptor("18F452"), nullptr);
  EXPECT_EQ(FindConfigDescriptor("QOR18F45"), nullptr);
}

// The device database's configuration bytes (address, erased value and the
// bits of each field's settings) agree with the descriptors.
TEST(AsmConfigDatabaseTest, AgreesWithTheDeviceDatabase) {
  auto bytes = common::ReadFileBytes(std::string(VELDRANO_DATA_DIR) + "/device/QorDevice.dev");
  ASSERT_TRUE(bytes.has_value());
  const ConfigDescriptor* desc = nullptr;
  const ConfigByteEntry* entry = nullptr;
  std::uint32_t fieldBits = 0;
  std::string device;
  int checkedBytes = 0;
  // A field passes when the mask of a single setting holds all its bits: bits 06 fit mask 0E but
  // not mask 02. The bits are cleared afterwards, ready for the next field.
  auto closeField = [&] {
    if (!entry || fieldBits == 0) return;
    bool covered = false;
    for (const ConfigSetting& s : entry->settings) covered = covered || (fieldBits & ~s.mask) == 0;
    EXPECT_TRUE(covered) << device << " bits " << fieldBits << " at " << std::hex << entry->address;
    fieldBits = 0;
  };
  for (const std::string& line : common::SplitLines(*bytes)) {
    auto at = line.find('@');
    if (at == std::string::npos) continue;
    const std::string key = line.substr(0, at);
    std::string rest = line.substr(at + 1);
    if (key == "MicroProc") {
      // The pending field is closed before device and entry change, since the check and its
      // failure text read both.
      closeField();
      device = rest;
      // Devices of other families get a null descriptor, so their cfgbits, field and setting lines
      // are passed over.
      desc = device.rfind("18", 0) == 0 ? FindConfigDescriptor("QOR" + device) : nullptr;
      entry = nullptr;
      if (device.rfind("18", 0) == 0) {
        EXPECT_NE(desc, nullptr) << device;
      }
    } else if (key == "cfgbits" && desc) {
      closeField();
      const std::uint32_t address = std::stoul(rest.substr(0, rest.find('@')), nullptr, 16);
      const std::uint32_t erased = std::stoul(rest.substr(rest.find('@') + 1), nullptr, 16);
      entry = nullptr;
      for (const ConfigByteEntry& e : desc->entries)
        if (e.address == address) entry = &e;
      ASSERT_NE(entry, nullptr) << device << " " << rest;
      EXPECT_EQ(erased & ~entry->implemented, 0u) << device << " " << rest;
      ++checkedBytes;
    } else if (key == "field" && entry) {
      closeField();
    } else if (key == "setting" && entry) {
      fieldBits |= std::stoul(rest.substr(0, rest.find('@')), nullptr, 16);
    }
  }
  // The last field of the file has no later line to close it.
  closeField();
  EXPECT_GT(checkedBytes, 0);
}

TEST(AsmConfigDatabaseTest, MalformedDataIsRefusedWithItsLine) {
  // In turn: a byte before any device, descending addresses, a value outside its mask, a value
  // without "=", and a digit that is not hexadecimal.
  const char* bad[] = {
      "byte 300000 FF\n",
      "device QOR18FX\nbyte 300001 FF\nbyte 300000 FF\n",
      "device QOR18FX\nbyte 300000 FF\n  WDT 01 ON=02\n",
      "device QOR18FX\nbyte 300000 FF\n  WDT 01 ON\n",
      "device QOR18FX\nbyte 30000G FF\n",
  };
  for (const char* text : bad) EXPECT_THROW(ParseConfigDatabase(text), std::runtime_error) << text;
  auto good = ParseConfigDatabase("# note\ndevice QOR18FX QOR18FY\nbyte 300000 07\n  WDT 01 OFF=00 ON=01\n");
  ASSERT_EQ(good.size(), 1u);
  EXPECT_EQ(good[0].designations.size(), 2u);
  EXPECT_EQ(good[0].entries[0].settings[0].values[1].value, 1u);
}

}  // namespace
}  // namespace halvoren
