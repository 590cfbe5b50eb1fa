/*
 * Looks up port registers by name and records each one's place in the register map and its named
 * bits.
 */
#include "veldrano/ui/setup/device_ports.h"

#include <utility>

#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/model/device_project_load.h"
#include "veldrano/project/model/project_model.h"

namespace veldrano::setup {

bool FindDevicePort(ProjectModel& model, const std::string& name, DevicePort& port) {
  SymbolLookupContext lookup = MakeLookupContext(model);
  if (!FindRegisterSymbol(lookup, name)) return false;
  // Filled by the look-up above, so it is read only after that succeeded.
  const FoundRegister& at = model.device.FoundRegister;
  port.name = name;
  // GPIO and PORTA both map to index 0; PORTC gives 2.
  port.port = name == "GPIO" ? 0 : name.back() - 'A';
  port.bank = at.Bank;
  port.address = at.Address;
  // DevicePorts passes the same record for each port, so the pins of the port before must go
  // first.
  port.pins.clear();
  for (int bit = 0; bit < kBitLimit; ++bit) {
    const std::string& pin = std::as_const(model.device.RegisterMap)(at.Bank, at.Address, bit).BitName;
    if (!pin.empty() && pin != "-") port.pins.push_back(bit);
  }
  return true;
}

std::vector<DevicePort> DevicePorts(ProjectModel& model) {
  std::vector<DevicePort> ports;
  DevicePort port;
  if (FindDevicePort(model, "GPIO", port)) ports.push_back(port);
  for (char letter = 'A'; letter < 'A' + kPortLimit; ++letter) {
    if (FindDevicePort(model, std::string("PORT") + letter, port)) ports.push_back(port);
  }
  return ports;
}

}  // namespace veldrano::setup
