/*
 * Reads a pin such as PORTB,3 out of a text, checks it against the device's registers and then
 * shows or flips its entry in the model's PinDirection. An entry of 0 is an output, anything else
 * an input. FoundCell is given just the bit, so the HasRegister call before it must be for the
 * same port.
 */
#include "veldrano/sheet/editors/pin_toggle.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/sheet/pin_text.h"

namespace veldrano::sheet {

namespace {

constexpr int kPinWindow = 3;  // ToolOpenFlags entry of the pin window

// Null when port or bit lies outside the table, such as the -1 of a missing port letter.
int16_t* DirectionOf(ProjectModel& model, int port, int bit) {
  if (port < 0 || port >= kPortLimit || bit < 0 || bit >= kBitLimit) return nullptr;
  return &model.PinDirection[static_cast<std::size_t>(port)][static_cast<std::size_t>(bit)];
}

}  // namespace

bool IsPinValue(const std::string& value) {
  const std::string lower = vb::LCase(value);
  return lower.find("port") != std::string::npos || lower.find("gpio") != std::string::npos;
}

PinToggleCaption PinToggleCaptionFor(WizardContext& context, const std::string& value) {
  const std::optional<PinText> pin = ReadPinText(value);
  if (!pin || !context.device.HasRegister(pin->port)) return {};
  context.model.device.FoundRegister.Bit = static_cast<int16_t>(pin->bit);
  const RegisterMapCell* cell = context.device.FoundCell(pin->bit);
  if (cell == nullptr || cell->RegisterName.empty()) return {};
  const std::string& owner = cell->RegisterName;
  // GPIO counts as port 0, where its last letter would give 14; PORTB gives 1.
  const int port = vb::UCase(owner) == "GPIO" ? 0 : owner.back() - 'A';
  const int16_t* direction = DirectionOf(context.model, port, pin->bit);
  if (direction == nullptr) return {};
  if (*direction != 0) return {value + " Input ", kInputPinColour};
  return {value + " Output", kOutputPinColour};
}

void TogglePinDirection(WizardContext& context, const std::string& caption) {
  const std::optional<PinText> pin = ReadPinText(caption);
  if (!pin || !context.device.HasRegister(pin->port)) return;
  const RegisterMapCell* cell = context.device.FoundCell(pin->bit);
  // A bit that cannot be both read and written, such as GPIO3 of the 12F675, keeps its direction.
  if (cell == nullptr || cell->BitAccess != kBitReadWrite) return;
  int port = 0;
  if (vb::LCase(pin->port).find("gpi") == std::string::npos) {
    const std::string letter = vb::UCase(vb::Mid(pin->port, 5, 1));  // PORTB -> B
    port = letter.empty() ? -1 : letter[0] - 'A';
  }
  if (int16_t* direction = DirectionOf(context.model, port, pin->bit)) *direction ^= 1;
}

void PressPinToggle(WizardContext& context, const std::string& caption) {
  TogglePinDirection(context, caption);
  // Follows the flip so that the window is refilled with the new direction.
  if (context.model.ToolOpenFlags[kPinWindow]) context.host.RefreshPinWindow();
}

}  // namespace veldrano::sheet
