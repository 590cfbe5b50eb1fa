#pragma once
// Whether the device has a register of a name, asked without moving the
// found register of the symbol look-ups.
#include <string_view>

namespace veldrano {

struct DeviceRecords;

bool NamesRegister(DeviceRecords& device, std::string_view name);

}  // namespace veldrano
