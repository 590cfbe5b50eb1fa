/*
 * Takes text typed into a sheet row and moves of the tuning slider into the project.
 * TextEditorChanged handles a changed text and acts on the oscillator row alone; TextEditorEnter
 * commits the text of the edited row, then shows the resulting value and rebuilds the page.
 * SetUpTuningSlider sets the range and state of the slider whose positions TuningSliderChanged
 * stores.
 */
#include "veldrano/sheet/editors/text_editor.h"

#include <cmath>

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/number_text.h"
#include "veldrano/sheet/pause_limits.h"
#include "veldrano/sheet/typed_value.h"

namespace veldrano::sheet {

namespace {

// The PAUSE limits shown on the general page follow the typed frequency.
void ShowPauseLimits(WizardContext& context, const EditedRow& edited, double frequency) {
  const PauseLimitTexts limits = PauseLimits(context.model, frequency);
  for (int row = 1; row <= edited.LastRow(); ++row) {
    const std::string& name = edited.page.rows[static_cast<std::size_t>(row - 1)].name;
    if (name == kPauseMinRow) context.host.SetValueCell(row, limits.shortest);
    if (name == kPauseMaxRow) context.host.SetValueCell(row, limits.longest);
  }
}

}  // namespace

// A returned text is the one the editor shows instead; nullopt lets the typed text stand.
std::optional<std::string> TextEditorChanged(WizardContext& context, const EditedRow& edited,
                                             const std::string& text) {
  if (vb::LCase(edited.Name()) != vb::LCase(kOscillatorRow)) return std::nullopt;
  // A frequency beyond any number is not taken: the editor shows the one kept.
  if (!std::isfinite(vb::Val(text))) return context.model.OscillatorHz;
  // Kept as typed: an empty row, 0 or no number stops the next build.
  context.model.OscillatorHz = text;
  const double frequency = vb::Val(text);
  if (frequency > 0) ShowPauseLimits(context, edited, frequency);
  else context.host.RefreshProjectWindows();
  context.host.MarkBasicEditorFilled();
  context.host.RefreshBuildSummary();
  return std::nullopt;
}

void TextEditorEnter(WizardContext& context, const EditedRow& edited, const std::string& text) {
  // Name and row are copied first, since storing may rebuild the page that `edited` refers to.
  const std::string name = edited.Name();
  const int row = edited.row;
  const std::string value = CommitTypedValue(context, name, text);
  context.host.SetValueCell(row, value);
  context.host.RebuildPage();
  context.host.RefreshBuildSummary();
}

void SetUpTuningSlider(WizardContext& context) {
  TuningSliderRange& slider = context.tuningSlider;
  // The highest CAL or TUN bit from 7 down to 3 sets the range: bit 5 gives (1 << 6) - 1 = 63.
  // Without such a bit the maximum stays as it was.
  for (int bit = 7; bit >= 3; --bit) {
    const std::string digit = std::to_string(bit);
    if (context.device.HasBit("CAL" + digit) || context.device.HasBit("TUN" + digit)) {
      slider.maximum = (1 << (bit + 1)) - 1;
      break;
    }
  }
  const bool calibrationMemory = context.model.device.CalibrationPresent;
  const bool keepCalibration = context.model.Calibration.Enabled;
  // Enabled when just one of the two flags is set; both or neither disable it.
  slider.enabled = calibrationMemory != keepCalibration;
}

std::string TuningSliderChanged(WizardContext& context, int position) {
  context.model.OscSettings.Tune = static_cast<uint8_t>(position);
  return TuningSliderText(position);
}

std::string TuningSliderText(int position) { return ValueToBin8(position); }

}  // namespace veldrano::sheet
