#pragma once
// The statements of the peripheral libraries: dot-matrix display, 1-Wire,
// sensors, RC5, the software PWM, GET and PUT. Each reads its
// statement from the operands its check read unless arguments are named.
#include <array>
#include <cstdint>
#include <string>

#include <vector>

#include "veldrano/compiler/core/operand_values.h"

namespace veldrano::compiler {

struct Compiler;

// MATRIX PRINT: the items as the operand reader read them.
void EmitMatrixPrint(Compiler& c, const std::vector<OperandValue>& items);
void EmitMatrixBrght(Compiler& c, uint8_t& level);
void EmitMatrixBlink(Compiler& c, uint8_t& flag);
void EmitMatrixClear(Compiler& c);
void EmitMatrixTest(Compiler& c);
void EmitMatrixAttrib(Compiler& c, std::array<uint8_t, 4>& values);
void EmitOwReset(Compiler& c);
void EmitOwIn(Compiler& c);
void EmitOwOut(Compiler& c);
void EmitDs1820In(Compiler& c, const std::string& target, const std::string& sign);
void EmitGp2In(Compiler& c);
// The number of the text that refuses a software PWM of this period: 19
// when the settings give no step, 35 when a step is shorter than its loop;
// nullopt when it can be built.
std::optional<int> SoftPwmRefusal(Compiler& c, std::optional<int64_t> periodMicroseconds);
void EmitSoftPwm(Compiler& c);
void EmitGetPut(Compiler& c);

}  // namespace veldrano::compiler
