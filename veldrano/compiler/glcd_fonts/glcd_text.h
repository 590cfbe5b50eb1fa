#pragma once
// GLCD PRINT and PRINTASC: text and bytes at the display's current position,
// through one character routine per font, written once per build.
#include <string>
#include <vector>

#include "veldrano/compiler/core/operand_values.h"

namespace veldrano::compiler {

struct Compiler;

// PRINT item [& item ...]: a string through the current font (its table in
// the project include file, its comment line headed by `keyword`), a
// constant as one display column, a variable as its bytes, the most
// significant first.
void EmitGlcdPrint(Compiler& c, const std::string& keyword, const std::vector<OperandValue>& items);

// PRINTASC item [& item ...]: the character whose code is the item's low byte.
void EmitGlcdPrintAsc(Compiler& c, const std::vector<OperandValue>& items);

}  // namespace veldrano::compiler
