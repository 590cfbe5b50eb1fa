#pragma once
// The choice lists of port pins, pin groups, weak pull-ups and analog inputs,
// read from the loaded device's register map. "gp2list" and "listw" also
// write into the project model.
#include <string>

#include "veldrano/sheet/lists/choice_list.h"

namespace veldrano::sheet {

// "porte07": every named pin (GPIO first, then PORTA..PORTQ) with "Input" or "Output".
void LoadPins(WizardContext& context, ChoiceList& list);
// "porteio": the same without the pins the device cannot drive (input-only
// pins), for the software I2C lines.
void LoadDrivablePins(WizardContext& context, ChoiceList& list);
// "porte4": the groups 0/3, 4/7 and 0/7 of each port.
void LoadPinGroups4(WizardContext& context, ChoiceList& list);
// "porte7": the whole 8-pin ports.
void LoadPinGroups8(WizardContext& context, ChoiceList& list);
// "porte0447": the low and high halves of each port.
void LoadPinHalves(WizardContext& context, ChoiceList& list);
// "wpu": the weak pull-up of each pin, as check boxes.
void LoadPullUps(WizardContext& context, ChoiceList& list);
// "gp2list": the inputs configured as analog; clears the GP2 enable on a
// device without ADCON0.
void LoadGp2Inputs(WizardContext& context, ChoiceList& list);
// "listw": the analog or digital state of each A/D pin, as check boxes; sets
// the analog-select bits from PinoutSettings.AppAnsel and the port
// configuration bits from PinoutSettings.IndOLDopt.
void LoadAnalogPins(WizardContext& context, ChoiceList& list);

// What an item of the pin list of `editorKey` is ("pin", "pin group",
// "port"); null for a list of other items.
const char* PinListKind(const std::string& editorKey);

// Sub-item texts of the check lists.
inline constexpr const char* kPullUpEnabled = " Pull-up enabled ";
inline constexpr const char* kPullUpDisabled = " Pull-up disabled ";
inline constexpr const char* kAnalogInput = " Analog Input";
inline constexpr const char* kDigitalIo = " Digital I/O ";

}  // namespace veldrano::sheet
