#include "veldrano/ui/setup/pin_tree.h"

#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/setup/device_ports.h"

namespace veldrano::setup {

namespace {

bool FreeName(const std::string& name) { return name.empty() || name == "-"; }

std::string NodeText(int bit, bool input, const std::string& label) {
  return std::to_string(bit) + (input ? " Input " : " Output") + "  " + label;
}

// Children of the GPIO root take port A's keys.
std::string ChildKeyStart(const DevicePort& port) { return port.name == "GPIO" ? "PORTA" : port.name.substr(4); }

PinNode MakeNode(ProjectModel& model, const DevicePort& port, int bit) {
  const RegisterMapCell& cell = std::as_const(model.device.RegisterMap)(port.bank, port.address, bit);
  const bool fixed = cell.BitAccess != kBitReadWrite;
  PinNode node;
  node.bit = bit;
  node.key = ChildKeyStart(port) + std::to_string(bit);
  node.input = model.PinDirection[static_cast<std::size_t>(port.port)][static_cast<std::size_t>(bit)] != 0;
  node.text = NodeText(bit, node.input, PinLabel(model, port.bank, port.address, bit));
  if (node.input) {
    node.picture = fixed ? PinPicture::FixedInput : PinPicture::Input;
  } else {
    node.picture = fixed ? PinPicture::FixedOutput : PinPicture::Output;
  }
  return node;
}

}  // namespace

std::string PinLabel(ProjectModel& model, int bank, int address, int bit) {
  const PinFunctionTable& table = model.device.PinFunctionTable;
  std::string label = table.Get(bank, address, bit, 0);
  for (int slot = 1; slot < kPinSlotLimit; ++slot) {
    const std::string& name = table.Get(bank, address, bit, slot);
    if (!FreeName(name)) label += " - " + name;
  }
  return label;
}

std::vector<PinRoot> BuildPinTree(ProjectModel& model) {
  std::vector<PinRoot> roots;
  const bool family12 = vb::Left(model.DeviceName, 2) == "12";
  for (const DevicePort& port : DevicePorts(model)) {
    PinRoot root;
    root.registerName = port.name;
    root.port = port.port;
    root.key = port.name == "GPIO" ? "A" : port.name.substr(4);
    root.text = port.name;
    if (family12 && port.name == "PORTB") root.text += "/GPIO";
    for (int bit : port.pins) root.pins.push_back(MakeNode(model, port, bit));
    roots.push_back(std::move(root));
  }
  return roots;
}

std::optional<PinNode> SwitchPin(ProjectModel& model, const PinRoot& root, int bit) {
  DevicePort port;
  if (bit < 0 || bit >= kBitLimit || !FindDevicePort(model, root.registerName, port)) return std::nullopt;
  if (std::as_const(model.device.RegisterMap)(port.bank, port.address, bit).BitAccess != kBitReadWrite) {
    return std::nullopt;
  }
  int16_t& direction = model.PinDirection[static_cast<std::size_t>(port.port)][static_cast<std::size_t>(bit)];
  if (direction != 0 && direction != 1) return std::nullopt;
  direction = direction == 0 ? 1 : 0;
  return MakeNode(model, port, bit);
}

}  // namespace veldrano::setup
