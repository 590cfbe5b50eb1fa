/*
 * Builds the status text from the model's device name and oscillator frequency; while no processor
 * is chosen, successive ticks alternate between a prompt and blanks.
 */
#include "veldrano/ui/main/status_line.h"

#include "veldrano/project/model/project_model.h"
#include "veldrano/project/helpers/shared_routines.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::ui {

std::string ProcessorStatusText(const ProjectModel& model) {
  return "Qor" + model.DeviceName + " OSC=" + FormatFrequency(model.OscillatorHz);
}

std::string StatusClock::Tick(const ProjectModel& model, const std::string& date, const std::string& time) {
  const std::string tail = " OSC=" + FormatFrequency(model.OscillatorHz) + "  " + date + "  " + time;
  if (!NoProcessorChosen(model)) {
    // Cleared so that the prompt, once needed again, is visible on the first tick, which flips the
    // flag to true.
    promptShown_ = false;
    return "Qor" + model.DeviceName + tail;
  }
  promptShown_ = !promptShown_;
  // Seven blanks: the width of "Device?".
  return (promptShown_ ? LoadText(500) : std::string(7, ' ')) + tail;
}

}  // namespace veldrano::ui
