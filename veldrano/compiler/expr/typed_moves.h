#pragma once
// Typed moves between bit, byte, word (2 bytes, low first) and long (3 bytes)
// operands and literals. Operands are written into the instructions as given;
// array elements are expanded by the array post-pass.
#include <string>

namespace veldrano::compiler {

struct Compiler;

// dst := src. byteIndex "0", "1" or "2" selects one byte (see the variants);
// any other text means none. Looks the operands up only for their widths.
void EmitMove(Compiler& c, const std::string& dst, const std::string& src, const std::string& byteIndex);

// The variants: OperandScratch slot 0 the destination, 2 the source, 3 the
// byte index. The names read destination-from-source.
void EmitMoveByteToByte(Compiler& c);
void EmitMoveWordToByte(Compiler& c);
void EmitMoveLongToByte(Compiler& c);
void EmitMoveConstToByte(Compiler& c);
void EmitMoveByteToWord(Compiler& c);
void EmitMoveWordToWord(Compiler& c);
void EmitMoveLongToWord(Compiler& c);
void EmitMoveConstToWord(Compiler& c);
void EmitMoveByteToLong(Compiler& c);
void EmitMoveWordToLong(Compiler& c);
void EmitMoveLongToLong(Compiler& c);
void EmitMoveConstToLong(Compiler& c);

// One byte dst := src: one movff on 18-series devices, movf/movwf elsewhere.
void EmitByteMove(Compiler& c, const std::string& dst, const std::string& src);
// Bit in OperandScratch slot 0 := bit in slot 2.
void EmitBitCopy(Compiler& c);
// W := byte `byteIndex` of the operand (a literal's byte, or operand+k).
void EmitLoadW(Compiler& c, const std::string& operand, int byteIndex);

// The move dispatch on the widths of slot 0 and slot 2; `sourceIsLiteral`
// chooses the literal variants.
void DispatchMove(Compiler& c, bool sourceIsLiteral);

}  // namespace veldrano::compiler
