#pragma once
// The port registers of the selected processor as the set-up windows list
// them: GPIO first, then PORTA..PORTQ, each with its named pins.
#include <string>
#include <vector>

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::setup {

struct DevicePort {
  std::string name;  // "GPIO" or "PORT" + letter
  int port = 0;      // PinDirection's port: 0 for GPIO, letter - 'A' otherwise
  int bank = 0;      // the register's place in RegisterMap
  int address = 0;
  std::vector<int> pins;  // bits whose name is neither empty nor "-"
};

std::vector<DevicePort> DevicePorts(ProjectModel& model);

// One port register into `port`; false when the device lacks it.
bool FindDevicePort(ProjectModel& model, const std::string& name, DevicePort& port);

}  // namespace veldrano::setup
