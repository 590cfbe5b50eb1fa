#pragma once
// The line writers the firmware routines share.
#include <string>
#include <string_view>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/typed_moves.h"

namespace veldrano::compiler::usb_lines {

// One instruction in the program's column layout.
inline void Op(Compiler& c, std::string_view mnemonic, std::string_view operands = {}) {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

inline void Label(Compiler& c, const std::string& label) { c.out.Line(label); }

// dst := src, one byte (a literal, or a register moved with movff).
inline void Move(Compiler& c, const std::string& dst, const std::string& src) { EmitMove(c, dst, src, "0"); }

}  // namespace veldrano::compiler::usb_lines
