#include "veldrano/ui/setup/keypad_setup.h"

#include "veldrano/project/model/keypad_codes.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/ui/setup/device_ports.h"

namespace veldrano::setup {

const std::array<const char*, kKeypadKeys + 1> kKeyCaptions = kDefaultKeyCodes;

bool KeyEnabled(const KeypadLines& lines, int key) {
  if (key == kNoKeyButton) return true;
  if (key < 0 || key >= kKeypadKeys) return false;
  return lines[static_cast<std::size_t>(key % 4)] && lines[static_cast<std::size_t>(4 + key / 4)];
}

std::array<int, 3> KeyWires(int key) { return {7 - key / 4, 11 - key % 4, 3 - key % 4}; }

FocusWires FocusKey(std::string& focusKey, int key) {
  FocusWires wires;
  const std::string previous = focusKey.empty() ? "0" : focusKey;
  for (int k = 0; k < kKeypadKeys; ++k) {
    if (previous != std::to_string(k)) continue;
    for (int line : KeyWires(k)) wires.reset.push_back(line);
  }
  if (key >= 0 && key < kKeypadKeys) {
    for (int line : KeyWires(key)) wires.light.push_back(line);
  }
  focusKey = std::to_string(key);
  return wires;
}

std::vector<std::string> KeypadPinChoices(ProjectModel& model) {
  std::vector<std::string> choices;
  for (const DevicePort& port : DevicePorts(model)) {
    for (int bit : port.pins) choices.push_back(port.name + "," + std::to_string(bit));
  }
  return choices;
}

std::array<std::string, kKeypadKeys + 1> FillKeyCodes(KeypadSettings& keypad) {
  std::array<std::string, kKeypadKeys + 1> captions;
  for (std::size_t k = 0; k < captions.size(); ++k) {
    if (keypad.CommRet[k].empty()) keypad.CommRet[k] = kKeyCaptions[k];
    captions[k] = keypad.CommRet[k];
  }
  return captions;
}

std::optional<std::string> TypeKeyCode(KeypadSettings& keypad, int key, int code) {
  if (key < 0 || key > kNoKeyButton || code < 32 || code > 255 || code == 127 || code == '@' || code == '"') {
    return std::nullopt;
  }
  keypad.CommRet[static_cast<std::size_t>(key)] = std::string(1, static_cast<char>(code));
  return keypad.CommRet[static_cast<std::size_t>(key)];
}

}  // namespace veldrano::setup
