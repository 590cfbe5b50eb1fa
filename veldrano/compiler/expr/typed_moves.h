#pragma once
// Typed moves between bit, byte, word (2 bytes, low first) and long (3 bytes)
// operands and literals. Operands are written into the instructions as given;
// array elements are expanded by the array post-pass.
#include <string>
#include <string_view>

#include "veldrano/compiler/core/operand_values.h"

namespace veldrano::compiler {

struct Compiler;

// No byte selected: the whole operand.
constexpr int kWholeOperand = -1;

// The operands of a move: dst := src. byteIndex 0, 1 or 2 selects one byte
// (see the variants); kWholeOperand none.
struct MoveOperands {
  OperandValue dst;
  OperandValue src;
  int byteIndex = kWholeOperand;
};

// dst := src, the variant chosen by the operands' kinds and bytes.
void EmitMove(Compiler& c, const OperandValue& dst, const OperandValue& src, int byteIndex = kWholeOperand);

// A byte index as a statement's record holds it: "0", "1" or "2"; any other
// text is kWholeOperand.
int MoveByteIndex(std::string_view index);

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
// W := byte `byteIndex` of the operand (a constant's byte, or operand+k).
void EmitLoadW(Compiler& c, const OperandValue& operand, int byteIndex);

// The move dispatch on the kinds and bytes of dst and src.
void DispatchMove(Compiler& c, const MoveOperands& m);

}  // namespace veldrano::compiler
