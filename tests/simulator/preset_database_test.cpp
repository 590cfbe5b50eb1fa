// Every device of the data set has a preset, and the preset's memory layout
// and register names agree with the device database as the project loads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "sim_error.h"
#include "simulator.h"
#include "veldrano/project/device/device_test_support.h"

namespace qorsim {
namespace {

const std::filesystem::path kData = VELDRANO_DATA_DIR;

// A name is what follows the ten characters of "MicroProc@" on a line. A file that can't be opened
// gives an empty list rather than an error.
std::vector<std::string> DatabaseDevices() {
  std::ifstream in(kData / "device/QorDevice.dev", std::ios::binary);
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the CR of a CRLF line end, which would otherwise become part of the device
    // name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("MicroProc@", 0) == 0) names.push_back(line.substr(10));
  }
  return names;
}

std::string Hex(uint32_t v) {
  std::ostringstream out;
  out << std::hex << std::uppercase << "0x" << v;
  return out.str();
}

TEST(PresetDatabase, EveryDeviceOfTheDataSetHasAPreset) {
  const std::vector<std::string> devices = DatabaseDevices();
  // An empty list would let the loop below pass without checking a device, so the count comes
  // first.
  ASSERT_GE(devices.size(), 13u);
  for (const std::string& name : devices) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SimDeviceFor(name).name, name);
  }
  EXPECT_THROW(SimDeviceFor("16F999"), SimError);
  // The lookup ignores case, while the preset keeps its upper-case name.
  EXPECT_EQ(SimDeviceFor("16f628a").name, "16F628A");
}

// Sizes, implemented cells, mirrors and register names, address by address.
TEST(PresetDatabase, LayoutAndRegistersAgreeWithTheDatabase) {
  for (const std::string& name : DatabaseDevices()) {
    SCOPED_TRACE(name);
    veldrano::testing::LoadedDevice loaded;
    ASSERT_TRUE(loaded.Load(name, kData));
    const veldrano::DeviceRecords& db = loaded.device;
    const SimDevice preset = SimDeviceFor(name);
    auto sim = Simulator::Create(preset);

    // The database holds the highest index, not the count, hence the + 1 here and below: a stored
    // BankCount of 3 means four banks.
    EXPECT_EQ(preset.programWords, static_cast<uint32_t>(db.ProgramMemoryWords) + 1);
    EXPECT_EQ(preset.banks, static_cast<uint32_t>(db.BankCount) + 1);
    EXPECT_EQ(preset.bankSize, static_cast<uint32_t>(db.BankTopAddress) + 1);
    if (preset.core == CoreKind::k18Series) {
      EXPECT_EQ(preset.accessSplit, static_cast<uint32_t>(db.AccessBankSplit));
    }

    // Mismatches are collected as text, so one run reports all those of a device instead of
    // stopping at the first.
    std::vector<std::string> wrong;
    std::map<std::string, uint32_t> dbNames;
    // The address runs linearly through the banks: with banks of 0x80, 0x110 is bank 2, offset
    // 0x10.
    for (uint32_t a = 0; a < preset.banks * preset.bankSize; ++a) {
      const int bank = static_cast<int>(a / preset.bankSize), offset = static_cast<int>(a % preset.bankSize);
      const veldrano::RegisterMapCell& cell = db.RegisterMap(bank, offset, 0);
      const int32_t simCell = sim->CellOf(a);
      const bool implemented = cell.CellKind != veldrano::kCellUnimplemented;
      if ((simCell >= 0) != implemented) wrong.push_back(Hex(a) + (implemented ? " missing" : " extra"));
      // Only an address backed by another address's cell needs a mirror entry; an unimplemented
      // one or one that is its own cell passes at once.
      bool partnerListed = simCell < 0 || simCell == static_cast<int32_t>(a);
      // A slot of 0 holds no partner. Any other must resolve to the same simulator cell as this
      // address.
      for (int32_t partner : cell.MirrorSlots) {
        if (partner != 0 && sim->CellOf(static_cast<uint32_t>(partner)) != simCell)
          wrong.push_back(Hex(a) + " not a mirror of " + Hex(static_cast<uint32_t>(partner)));
        partnerListed = partnerListed || partner == simCell;
      }
      // The database may list a mirror pair from one side only, so the slots of the cell that
      // backs this address are searched for it too.
      if (!partnerListed) {
        const auto& target = db.RegisterMap(simCell / static_cast<int>(preset.bankSize),
                                            simCell % static_cast<int>(preset.bankSize), 0);
        for (int32_t partner : target.MirrorSlots) partnerListed = partnerListed || partner == static_cast<int32_t>(a);
      }
      if (!partnerListed) wrong.push_back(Hex(a) + " mirrors " + Hex(static_cast<uint32_t>(simCell)) + " unlisted");

      if (!cell.RegisterName.empty()) {
        // A name found at several addresses keeps the last one. The reverse check below compares
        // cells, not addresses, so any mirror will do.
        dbNames[UpperName(cell.RegisterName)] = a;
        auto it = sim->Registers().find(UpperName(cell.RegisterName));
        if (it == sim->Registers().end() || sim->CellOf(it->second) != simCell)
          wrong.push_back(cell.RegisterName + " at " + Hex(a));
      }
      if (!cell.SecondName.empty()) {  // the OPTION and TRIS latches of the 12-bit core
        // The latches are compared by exact address, not by cell; a TRIS latch sits at kRegTris
        // plus the address of the cell that names it.
        const uint32_t expected = cell.SecondName == "OPTION_REG" ? kRegOption : kRegTris + a;
        auto it = sim->Registers().find(UpperName(cell.SecondName));
        if (it == sim->Registers().end() || it->second != expected) wrong.push_back(cell.SecondName + " latch");
      }
    }
    // Every name the simulator gives an implemented cell is the database's name of that cell.
    for (const auto& [regName, address] : sim->Registers()) {
      // Names outside data memory or on unimplemented cells have no database cell to compare with,
      // and W is left out by name.
      if (address >= sim->DataSize() || sim->CellOf(address) < 0 || regName == "W") continue;
      auto it = dbNames.find(regName);
      if (it == dbNames.end() || sim->CellOf(it->second) != sim->CellOf(address))
        wrong.push_back("simulator name " + regName + " at " + Hex(address));
    }
    EXPECT_EQ(wrong, std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace qorsim
