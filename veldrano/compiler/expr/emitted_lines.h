#pragma once
// The lines of single emitters as values, for code that counts its lines
// before it writes them: a bit instruction, a literal's move and a byte move.
#include <optional>
#include <string>
#include <vector>

#include "veldrano/compiler/core/operand_values.h"
#include "veldrano/compiler/expr/bit_instructions.h"

namespace veldrano::compiler {

struct Compiler;

// The line EmitBitOp writes; nothing for a bit whose register cell has no
// name, or for an undefined name (reported as EmitBitOp reports it).
std::optional<std::string> BitOpLine(Compiler& c, BitOp op, const std::string& name, bool reportUnknown = true);

// The lines EmitMove writes for a literal into a variable that is not an
// array element, byteIndex as EmitMove takes it.
std::vector<std::string> ConstantMoveLines(Compiler& c, const OperandValue& dst, const OperandValue& literal,
                                           int byteIndex);

// The lines EmitByteMove writes.
std::vector<std::string> ByteMoveLines(Compiler& c, const std::string& dst, const std::string& src);

}  // namespace veldrano::compiler
