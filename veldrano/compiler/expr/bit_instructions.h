#pragma once
// Single-bit instructions on bits given by name: a pin or register bit, a BIT
// variable, a pin-function alias or a bit-array element such as "flags(10)".
// Each member writes one line, or posts the undefined-name diagnostic.
#include <cstdint>
#include <string>

namespace veldrano::compiler {

struct Compiler;

// The bit named by the argument, appended.
void EmitBsf(Compiler& c, const std::string& name);
// reportUnknown -1 reports an undefined name; any other value skips it silently.
void EmitBcf(Compiler& c, const std::string& name, int16_t reportUnknown);
void EmitBtfss(Compiler& c, const std::string& name);
void EmitBtfsc(Compiler& c, const std::string& name);

// The bit named by LineTokens(1), appended.
void EmitBsfOnToken(Compiler& c);
void EmitBcfOnToken(Compiler& c);
void EmitBtfssOnToken(Compiler& c);
void EmitBtfscOnToken(Compiler& c);

// The bit named by LineTokens(1), inserted before line `lineIndex` of the program.
void InsertBtfssAt(Compiler& c, long lineIndex);
void InsertBtfscAt(Compiler& c, long lineIndex);

// Operand suffix of element `index` of a bit array: "0x3" gives ",3", "0xA"
// gives "+1,2"; a text that is neither a literal nor a number gives "".
// Throws StatementFailure for a literal outside 16 bits.
std::string ConvertBitIndex(Compiler& c, std::string index);

}  // namespace veldrano::compiler
