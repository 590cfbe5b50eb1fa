#pragma once
// Shows the picture of a peripheral or of the device's pin layout in the pin
// chart window.
#include <filesystem>
#include <string>

namespace veldrano {
class MessageBox;
struct ProjectModel;
}  // namespace veldrano

namespace veldrano::ui {

class PinChartWindow;

void ShowPeripheralPicture(const std::string& caption, ProjectModel& model, PinChartWindow& pinChart,
                           MessageBox& messages, const std::filesystem::path& programFolder);

}  // namespace veldrano::ui
