#pragma once
// A small fixture device for the set-up windows' tests: port registers in
// bank 0 with their bit names, access and pin function slots.
#include <array>
#include <string>
#include <vector>

#include "veldrano/project/model/project_model.h"

namespace veldrano::setup::testing {

struct FixturePin {
  int bit;
  std::string name;
  int access = kBitReadWrite;
  std::vector<std::string> functions = {};  // PinFunctionTable slots
};

inline void AddFixturePort(ProjectModel& model, const std::string& name, int address,
                           const std::vector<FixturePin>& pins) {
  DeviceRecords& d = model.device;
  d.BankCount = 0;
  d.BankTopAddress = 127;
  if (d.DeviceSymbolList.empty()) d.DeviceSymbolList = "\n";
  d.DeviceSymbolList += "0/" + std::to_string(address) + "\n" + name + "\n";
  d.RegisterMap(0, address, 0).RegisterName = name;
  for (const FixturePin& pin : pins) {
    RegisterMapCell& cell = d.RegisterMap(0, address, pin.bit);
    cell.BitName = pin.name;
    cell.BitAccess = static_cast<uint8_t>(pin.access);
    for (std::size_t slot = 0; slot < pin.functions.size(); ++slot) {
      d.PinFunctionTable.Set(0, address, pin.bit, static_cast<int>(slot), pin.functions[slot]);
    }
  }
}

}  // namespace veldrano::setup::testing
