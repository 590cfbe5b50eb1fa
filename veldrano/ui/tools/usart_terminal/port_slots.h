#pragma once
// The terminal's four "Com" slots and the machine's serial devices: each slot
// names a device file; a slot the user set keeps its device, the others take
// the devices found in turn (USB serial adapters first), and a slot left
// over names none.
#include <array>
#include <string>
#include <vector>

namespace veldrano::tools {

inline constexpr int kComSlotCount = 4;
using ComSlots = std::array<std::string, kComSlotCount>;  // "" names no device

// `found`: the device files of the machine ("/dev/ttyUSB0", "/dev/ttyS0");
// `chosen`: the user's setting per slot ("" for none).
ComSlots AssignComSlots(std::vector<std::string> found, const ComSlots& chosen);

}  // namespace veldrano::tools
