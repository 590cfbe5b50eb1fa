#pragma once
// The Input/Output toggle of a pin row: its caption and the direction flip.
#include <string>

#include "veldrano/sheet/sheet_row.h"
#include "veldrano/sheet/wizard_context.h"

namespace veldrano::sheet {

inline constexpr OleColour kInputPinColour = 0x0000FF;  // red
inline constexpr OleColour kOutputPinColour = 0x000000;

struct PinToggleCaption {
  std::string text;  // the pin followed by " Input " or " Output"; empty for no pin
  OleColour colour = kOutputPinColour;
};

// Whether a right click on a row with this value shows the toggle: the value
// names a port or GPIO pin (any letter case).
bool IsPinValue(const std::string& value);

// The toggle's caption for a row whose value is a pin (PORTB,3 or GPIO,2), by
// the pin's direction; an empty caption when the value is no pin of the device.
PinToggleCaption PinToggleCaptionFor(WizardContext& context, const std::string& value);

// Flips the direction of the pin named at the start of `caption`, when the
// pin's bit is readable and writable.
void TogglePinDirection(WizardContext& context, const std::string& caption);

// A press on the toggle: flips the pin and refills the pin window when it is loaded.
void PressPinToggle(WizardContext& context, const std::string& caption);

}  // namespace veldrano::sheet
