#pragma once
// Which picture of the img folder shows a peripheral or the chosen device's
// pin layout.
#include <string>

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::ui {

// Named pins of the device: PORTA..PORTQ summed, or GPIO's alone.
int DevicePinCount(ProjectModel& model);

// "img/..." relative to the program folder, or "" when the caption (trimmed,
// compared with case) has no picture for this device.
std::string PeripheralPictureFile(const std::string& caption, ProjectModel& model);

}  // namespace veldrano::ui
