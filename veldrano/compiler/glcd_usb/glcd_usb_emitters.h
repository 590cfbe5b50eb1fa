#pragma once
// The graphic-LCD and USB HID statements and the HID firmware.
namespace veldrano::compiler {

struct Compiler;

void EmitGlcdStatement(Compiler& c);
void TranslateHidStatement(Compiler& c);
// The USB HID firmware, after the passes when USB is enabled.
void GenerateUsbHidFirmware(Compiler& c);

}  // namespace veldrano::compiler
