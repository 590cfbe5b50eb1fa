#pragma once
// Single-bit instructions on bits given by name: a pin or register bit, a BIT
// variable, a pin-function alias or a bit-array element such as "flags(10)".
// Each member writes one line, or posts the undefined-name diagnostic.
#include <cstdint>
#include <string>

namespace veldrano::compiler {

struct Compiler;

enum class BitOp {
  Set,          // bsf
  Clear,        // bcf
  SkipIfClear,  // btfsc
  SkipIfSet,    // btfss
};

// The instruction on the named bit, appended. An undefined name is reported
// unless `reportUnknown` is false.
void EmitBitOp(Compiler& c, BitOp op, const std::string& name, bool reportUnknown = true);

// The same, inserted before line `lineIndex` of the program.
void InsertBitOp(Compiler& c, BitOp op, const std::string& name, long lineIndex);

// Operand suffix of element `index` of a bit array: "0x3" gives ",3", "0xA"
// gives "+1,2"; a text that is neither a literal nor a number gives "".
// Throws StatementFailure for a literal outside 16 bits.
std::string ConvertBitIndex(Compiler& c, std::string index);

}  // namespace veldrano::compiler
