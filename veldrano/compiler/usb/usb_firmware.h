#pragma once
// The USB HID device firmware of an 18-series program, written once per
// build after the passes when USB is enabled: the descriptor-fetch routine,
// the descriptor tables (project include file) and the firmware routines.
namespace veldrano::compiler {

struct Compiler;

void GenerateUsbHidFirmware(Compiler& c);

}  // namespace veldrano::compiler
