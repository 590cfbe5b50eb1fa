#pragma once
// The text editor and the tuning slider of the sheet: what a change of the
// typed text, Enter and a slider move do to the project model.
#include <optional>
#include <string>

#include "veldrano/sheet/editors/edited_row.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

// The general page's oscillator row, whose typed frequency is stored at once.
inline constexpr const char* kOscillatorRow = "Oscillator: Hz";

// After every change of the editor's text. On the oscillator row: stores the
// frequency, rewrites the "PAUSE Min=" and "PAUSE Max=" rows and the build
// summary. The text is kept as typed, also empty, 0 or no number, which the
// build refuses. A text beyond any number is not taken: the result is then
// the frequency kept, for the editor to show. Other rows: nothing, nullopt.
std::optional<std::string> TextEditorChanged(WizardContext& context, const EditedRow& edited,
                                             const std::string& text);

// Enter: the entry after its checks goes into the row's Value cell and the
// store, the page is rebuilt and the build summary rewritten.
void TextEditorEnter(WizardContext& context, const EditedRow& edited, const std::string& text);

// The tuning set-up of the general page's tuning row: the slider's maximum
// follows the device's highest tuning bit (CAL7/TUN7 255 down to CAL3/TUN3
// 15; none keeps the previous maximum); it works exactly when one of
// "calibration memory present" and "keep the calibration bits" holds.
void SetUpTuningSlider(WizardContext& context);

// The tuning slider moved to `position`: OSC.Tune takes it; the result is the
// text the read-only editor beside it shows (eight binary digits).
std::string TuningSliderChanged(WizardContext& context, int position);
// The thumb is being dragged: the text only, nothing is stored.
std::string TuningSliderText(int position);

}  // namespace veldrano::sheet
