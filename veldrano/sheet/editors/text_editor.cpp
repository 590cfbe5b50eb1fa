#include "veldrano/sheet/editors/text_editor.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/project/device/device_memory_tables.h"
#include "veldrano/project/device/number_text.h"
#include "veldrano/sheet/typed_value.h"

namespace veldrano::sheet {

namespace {

// The PAUSE limits shown on the general page: one instruction cycle and the
// longest wait loop, in microseconds.
void ShowPauseLimits(WizardContext& context, const EditedRow& edited, double frequency) {
  const double cycle = 1 / (frequency / 4) * 1000000;
  const DeviceRecords& device = context.model.device;
  const double longest =
      cycle * MaxWaitLoopCycles(context.model.DeviceName, device.PageSelectInstructions, device.BankSelectInstructions);
  for (int row = 1; row <= edited.LastRow(); ++row) {
    const std::string& name = edited.page.rows[static_cast<std::size_t>(row - 1)].name;
    if (name == "PAUSE Min=") context.host.SetValueCell(row, DecimalText(cycle) + " uS");
    if (name == "PAUSE Max=") context.host.SetValueCell(row, DecimalText(longest) + " uS");
  }
}

}  // namespace

std::optional<std::string> TextEditorChanged(WizardContext& context, const EditedRow& edited,
                                             const std::string& text) {
  if (vb::LCase(edited.Name()) != vb::LCase(kOscillatorRow)) return std::nullopt;
  std::optional<std::string> replacement;
  context.model.OscillatorHz = text;
  if (vb::Val(text) == 0) {
    context.host.RefreshProjectWindows();
    context.host.MarkBasicEditorFilled();
    context.model.OscillatorHz = std::string(1, '1');  // the editor never stays at 0
    replacement = context.model.OscillatorHz;
  }
  const double frequency = vb::Val(context.model.OscillatorHz);
  if (frequency > 0) ShowPauseLimits(context, edited, frequency);
  context.host.MarkBasicEditorFilled();
  context.host.RefreshBuildSummary();
  return replacement;
}

void TextEditorEnter(WizardContext& context, const EditedRow& edited, const std::string& text) {
  const std::string name = edited.Name();
  const int row = edited.row;
  const std::string value = CommitTypedValue(context, name, text);
  context.host.SetValueCell(row, value);
  context.host.RebuildPage();
  context.host.RefreshBuildSummary();
}

std::string TuningSliderChanged(WizardContext& context, int position) {
  context.model.OscSettings.Tune = static_cast<uint8_t>(position);
  return TuningSliderText(position);
}

std::string TuningSliderText(int position) { return ValueToBin8(position); }

}  // namespace veldrano::sheet
