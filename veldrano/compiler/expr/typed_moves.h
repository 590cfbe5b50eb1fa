#pragma once
// Typed moves between bit, byte, word (2 bytes, low first) and long (3 bytes)
// operands and literals. Operands are written into the instructions as given;
// array elements are expanded by the array post-pass.
#include <string>

namespace veldrano::compiler {

struct Compiler;

// The operands of a move: dst := src. byteIndex "0", "1" or "2" selects one
// byte (see the variants); any other text means none.
struct MoveOperands {
  std::string dst;
  std::string src;
  std::string byteIndex;
};

// dst := src. Looks the operands up only for their widths.
void EmitMove(Compiler& c, const std::string& dst, const std::string& src, const std::string& byteIndex);

// The variants; the names read destination-from-source.
void EmitMoveByteToByte(Compiler& c, const MoveOperands& m);
void EmitMoveWordToByte(Compiler& c, const MoveOperands& m);
void EmitMoveLongToByte(Compiler& c, const MoveOperands& m);
void EmitMoveConstToByte(Compiler& c, const MoveOperands& m);
void EmitMoveByteToWord(Compiler& c, const MoveOperands& m);
void EmitMoveWordToWord(Compiler& c, const MoveOperands& m);
void EmitMoveLongToWord(Compiler& c, const MoveOperands& m);
void EmitMoveConstToWord(Compiler& c, const MoveOperands& m);
void EmitMoveByteToLong(Compiler& c, const MoveOperands& m);
void EmitMoveWordToLong(Compiler& c, const MoveOperands& m);
void EmitMoveLongToLong(Compiler& c, const MoveOperands& m);
void EmitMoveConstToLong(Compiler& c, const MoveOperands& m);

// One byte dst := src: one movff on 18-series devices, movf/movwf elsewhere.
void EmitByteMove(Compiler& c, const std::string& dst, const std::string& src);
// Bit target := bit source.
void EmitBitCopy(Compiler& c, const std::string& target, const std::string& source);
// W := byte `byteIndex` of the operand (a literal's byte, or operand+k).
void EmitLoadW(Compiler& c, const std::string& operand, int byteIndex);

// The move dispatch on the widths of dst and src; `sourceIsLiteral` chooses
// the literal variants.
void DispatchMove(Compiler& c, const MoveOperands& m, bool sourceIsLiteral);

}  // namespace veldrano::compiler
