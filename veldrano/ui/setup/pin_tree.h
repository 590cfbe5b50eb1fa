#pragma once
// The pin direction tree of the selected processor: one root per port register
// (GPIO first, then PORTA..PORTQ), one node per named pin with its direction
// text, and the switch of a pin between input and output. Qt-free; the pin
// window shows the roots and nodes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::setup {

// Picture numbers of the pin window's image list.
enum class PinPicture : int {
  Output = 1,
  Port = 2,
  Input = 3,
  FixedInput = 4,
  FixedOutput = 5,
};

inline constexpr uint32_t kInputPinColour = 0x0000C0;  // dark red (BGR)

struct PinNode {
  int bit = 0;
  std::string key;
  std::string text;
  bool input = false;  // also the check mark and the dark red text
  PinPicture picture = PinPicture::Output;
};

struct PinRoot {
  std::string key;           // the port letter
  std::string text;          // "GPIO", "PORTA", "PORTB/GPIO" ...
  std::string registerName;  // "GPIO" or "PORT" + letter
  int port = 0;              // PinDirection's port
  std::vector<PinNode> pins;
};

// The pin window's tree: the roots in tree order.
std::vector<PinRoot> BuildPinTree(ProjectModel& model);

// The pin's label: slot 0, then " - " and each further slot in use.
std::string PinLabel(ProjectModel& model, int bank, int address, int bit);

// A click on pin `bit` of `root`: the node as it is now, or nullopt when the
// pin does not switch (not read and write, a direction other than 0 or 1).
std::optional<PinNode> SwitchPin(ProjectModel& model, const PinRoot& root, int bit);

}  // namespace veldrano::setup
