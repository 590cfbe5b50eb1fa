#pragma once
// The status cell of the build summary: processor, oscillator, date and time,
// with a blinking "Device?" prompt while no processor is chosen.
#include <string>

namespace veldrano {
struct ProjectModel;
}

namespace veldrano::ui {

// "Qor" + DeviceName + " OSC=" + the frequency in short form.
std::string ProcessorStatusText(const ProjectModel& model);

// The 500 ms status clock. The prompt blinks in the cell only: DeviceName is
// never set to the prompt, so a Save or New during a tick cannot store it.
class StatusClock {
 public:
  // The text of one tick; `date` and `time` as the user's locale writes them.
  std::string Tick(const ProjectModel& model, const std::string& date, const std::string& time);
  bool PromptShown() const { return promptShown_; }

 private:
  bool promptShown_ = false;
};

}  // namespace veldrano::ui
