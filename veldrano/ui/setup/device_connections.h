#pragma once
// The device view's connection list: for every pin that an enabled peripheral
// uses, its function, the pin text, the direction PinDirection gives it and
// whether that direction fits what the peripheral needs. Qt-free.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/project/device/device_records.h"

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::setup {

// One row of the list; item and icon only on the first row of a block.
struct ConnectionRow {
  std::string item;       // peripheral name
  int icon = 0;           // picture number, 0 for none
  std::string function;   // column 1
  std::string port;       // column 2: the pin text
  std::string direction;  // column 3
  std::string check;      // column 4: "Error" or ""
};

// The five column headers (texts 510..514).
std::vector<std::string> ConnectionHeaders();

// The direction of a pin text and whether it fits `required` (1 input, 0
// output). A blank pin has no direction and no verdict; a text outside the
// pin forms, or a run whose first bit is above its last, gives
// "non definita" and a failed check.
struct PinDirectionCheck {
  std::string text;
  std::optional<bool> ok;  // none for a blank pin
};
PinDirectionCheck DirectionOfPin(const PinDirectionTable& directions, std::string_view pin, int required);

// BuildConnectionRows: the rows of the enabled peripherals, in block order.
// Reads the device through look-ups, which leave FoundRegister behind.
std::vector<ConnectionRow> BuildConnectionRows(ProjectModel& model);

}  // namespace veldrano::setup
