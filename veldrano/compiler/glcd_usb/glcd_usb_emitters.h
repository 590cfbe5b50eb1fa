#pragma once
// The USB HID statement and the HID firmware.
namespace veldrano::compiler {

struct Compiler;

void TranslateHidStatement(Compiler& c);
// The USB HID firmware, after the passes when USB is enabled.
void GenerateUsbHidFirmware(Compiler& c);

}  // namespace veldrano::compiler
