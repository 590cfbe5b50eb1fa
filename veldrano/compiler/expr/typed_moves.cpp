#include "veldrano/compiler/expr/typed_moves.h"

#include <optional>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/emitted_lines.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/project/device/device_family.h"

namespace veldrano::compiler {
namespace {

// The byte selected by the move, or -1 for none.
int ByteIndex(const MoveOperands& m) { return m.byteIndex >= 0 && m.byteIndex <= 2 ? m.byteIndex : -1; }

// Byte k of a variable, a byte of its own.
OperandValue ByteOf(const OperandValue& operand, int k) {
  OperandValue byte = operand;
  if (k > 0) byte.name = AsmPlus(byte.name, k);
  byte.bytes = 1;
  return byte;
}

void Movlw(Compiler& c, const std::string& literal) { c.out.Line(AsmInstruction("movlw", literal)); }
void Clrf(Compiler& c, const std::string& dst) { c.out.Line(AsmInstruction("clrf", dst)); }

// Byte k of a literal: 0 the low byte, 1 the high, 2 the upper.
const std::string& ConstantByte(const ConstantBytes& b, int k) { return k == 0 ? b.low : k == 1 ? b.high : b.upper; }

// A literal that is not zero into the first `bytes` bytes of dst, low first.
std::vector<std::string> NonZeroConstantLines(const std::string& dst, const ConstantBytes& b, int bytes) {
  std::vector<std::string> lines;
  for (int k = 0; k < bytes; ++k) {
    lines.push_back(AsmInstruction("movlw", ConstantByte(b, k)));
    lines.push_back(AsmInstruction("movwf", k == 0 ? dst : AsmPlus(dst, k)));
  }
  return lines;
}

void WriteLines(Compiler& c, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) c.out.Line(line);
}

// The width of a variable a literal is moved into whole: a word, a long or a byte.
int WholeBytes(const OperandValue& dst) {
  return !dst.IsConstant() && (dst.bytes == 2 || dst.bytes == 3) ? dst.bytes : 1;
}

// The source literal's bytes, or nothing after clearing the destination for a zero.
std::optional<ConstantBytes> NonZeroSource(Compiler& c, const MoveOperands& m) {
  const ConstantBytes bytes = SplitConstantBytes(c, m.src);
  if (!IsZeroConstant(bytes)) return bytes;
  EmitClear(c, m.dst.name);
  return std::nullopt;
}

// Byte moves of the first `bytes` bytes, dst+k <- src+k (byte 0 without "+0").
void MoveBytes(Compiler& c, const MoveOperands& m, int bytes) {
  EmitByteMove(c, m.dst.name, m.src.name);
  for (int k = 1; k < bytes; ++k) EmitByteMove(c, AsmPlus(m.dst.name, k), AsmPlus(m.src.name, k));
}

// byte <- byte k of a word or long source.
void MoveSelectedByte(Compiler& c, const MoveOperands& m) {
  const int k = ByteIndex(m);
  EmitByteMove(c, m.dst.name, k < 0 ? m.src.name : AsmPlus(m.src.name, k));
}

// word or long <- byte: into byte k alone, or into byte 0 with the rest cleared.
void MoveByteIntoWide(Compiler& c, const MoveOperands& m, int bytes) {
  const int k = ByteIndex(m);
  if (k >= 0) {
    EmitByteMove(c, AsmPlus(m.dst.name, k), m.src.name);
    return;
  }
  EmitByteMove(c, m.dst.name, m.src.name);
  for (int i = 1; i < bytes; ++i) Clrf(c, AsmPlus(m.dst.name, i));
}

}  // namespace

void EmitByteMove(Compiler& c, const std::string& dst, const std::string& src) {
  for (const std::string& line : ByteMoveLines(c, dst, src)) c.out.Line(line);
}

std::vector<std::string> ConstantMoveLines(Compiler& c, const OperandValue& dst, const OperandValue& literal,
                                           int byteIndex) {
  const int bytes = WholeBytes(dst);
  const ConstantBytes b = SplitConstantBytes(c, literal);
  const int k = ByteIndex(MoveOperands{dst, literal, byteIndex});
  if (bytes == 3 && k >= 0) {
    // Byte k of a long takes the literal's low byte.
    if (IsZeroConstant(b)) return {AsmInstruction("clrf", AsmPlus(dst.name, k))};
    return {AsmInstruction("movlw", b.low), AsmInstruction("movwf", AsmPlus(dst.name, k))};
  }
  if (!IsZeroConstant(b)) return NonZeroConstantLines(dst.name, b, bytes);
  std::vector<std::string> lines;
  for (int i = 0; i < bytes; ++i) lines.push_back(AsmInstruction("clrf", i == 0 ? dst.name : AsmPlus(dst.name, i)));
  return lines;
}

std::vector<std::string> ByteMoveLines(Compiler& c, const std::string& dst, const std::string& src) {
  if (IsQor18Device(c.model.DeviceName)) return {AsmInstruction("movff", src + "," + dst)};
  return {AsmInstruction("movf", src + ",0"), AsmInstruction("movwf", dst)};
}

void EmitMoveByteToByte(Compiler& c, const MoveOperands& m) { EmitByteMove(c, m.dst.name, m.src.name); }
void EmitMoveWordToByte(Compiler& c, const MoveOperands& m) { MoveSelectedByte(c, m); }
void EmitMoveLongToByte(Compiler& c, const MoveOperands& m) { MoveSelectedByte(c, m); }

void EmitMoveConstToByte(Compiler& c, const MoveOperands& m) {
  if (const std::optional<ConstantBytes> b = NonZeroSource(c, m)) WriteLines(c, NonZeroConstantLines(m.dst.name, *b, 1));
}

void EmitMoveByteToWord(Compiler& c, const MoveOperands& m) { MoveByteIntoWide(c, m, 2); }
void EmitMoveWordToWord(Compiler& c, const MoveOperands& m) { MoveBytes(c, m, 2); }
void EmitMoveLongToWord(Compiler& c, const MoveOperands& m) { MoveBytes(c, m, 2); }

void EmitMoveConstToWord(Compiler& c, const MoveOperands& m) {
  if (const std::optional<ConstantBytes> b = NonZeroSource(c, m)) WriteLines(c, NonZeroConstantLines(m.dst.name, *b, 2));
}

void EmitMoveByteToLong(Compiler& c, const MoveOperands& m) { MoveByteIntoWide(c, m, 3); }

void EmitMoveWordToLong(Compiler& c, const MoveOperands& m) {
  MoveBytes(c, m, 2);
  Clrf(c, AsmPlus(m.dst.name, 2));
}

void EmitMoveLongToLong(Compiler& c, const MoveOperands& m) { MoveBytes(c, m, 3); }

void EmitMoveConstToLong(Compiler& c, const MoveOperands& m) {
  if (ByteIndex(m) >= 0) {
    // Byte k alone, also for a zero: the other two bytes keep their values.
    WriteLines(c, ConstantMoveLines(c, m.dst, m.src, m.byteIndex));
    return;
  }
  if (const std::optional<ConstantBytes> b = NonZeroSource(c, m)) WriteLines(c, NonZeroConstantLines(m.dst.name, *b, 3));
}

void EmitBitCopy(Compiler& c, const std::string& target, const std::string& source) {
  // Copies: the arguments may be statement tokens.
  const std::string t = target, s = source;
  if (BitsInSeparateBanks(c, t, s)) {
    // Through the carry, which every bank reaches: no bank change follows a skip.
    EmitBitOp(c, BitOp::Clear, "C");
    EmitBitOp(c, BitOp::SkipIfClear, s);
    EmitBitOp(c, BitOp::Set, "C");
    EmitBitOp(c, BitOp::Clear, t);
    EmitBitOp(c, BitOp::SkipIfClear, "C");
    EmitBitOp(c, BitOp::Set, t);
    return;
  }
  EmitBitOp(c, BitOp::SkipIfSet, s);
  EmitBitOp(c, BitOp::Clear, t);
  EmitBitOp(c, BitOp::SkipIfClear, s);
  EmitBitOp(c, BitOp::Set, t);
}

void EmitLoadW(Compiler& c, const OperandValue& operand, int byteIndex) {
  if (operand.IsConstant()) {
    const ConstantBytes b = SplitConstantBytes(c, operand);
    if (byteIndex == 0) Movlw(c, b.low);
    else if (byteIndex == 1) Movlw(c, b.high);
    else if (byteIndex == 2) Movlw(c, b.upper);
    return;
  }
  c.out.Line(AsmInstruction("movf", (byteIndex <= 0 ? operand.name : AsmPlus(operand.name, byteIndex)) + ",0"));
}

void DispatchMove(Compiler& c, const MoveOperands& m) {
  const bool sourceIsConstant = m.src.IsConstant();
  const bool srcWord = !sourceIsConstant && m.src.bytes == 2;
  const bool srcLong = !sourceIsConstant && m.src.bytes == 3;

  // One row per destination width: word, long, literal and byte sources.
  using Variant = void (*)(Compiler&, const MoveOperands&);
  struct Row {
    Variant fromWord;
    Variant fromLong;
    Variant fromConst;
    Variant fromByte;
  };
  static constexpr Row kToWord{EmitMoveWordToWord, EmitMoveLongToWord, EmitMoveConstToWord, EmitMoveByteToWord};
  static constexpr Row kToLong{EmitMoveWordToLong, EmitMoveLongToLong, EmitMoveConstToLong, EmitMoveByteToLong};
  static constexpr Row kToByte{EmitMoveWordToByte, EmitMoveLongToByte, EmitMoveConstToByte, EmitMoveByteToByte};

  const bool dstVariable = !m.dst.IsConstant();
  const Row& row = dstVariable && m.dst.bytes == 2   ? kToWord
                   : dstVariable && m.dst.bytes == 3 ? kToLong
                                                     : kToByte;
  // One byte of a WORD or LONG is a BYTE, widened with zeros.
  if ((srcWord || srcLong) && ByteIndex(m) >= 0) {
    row.fromByte(c, MoveOperands{m.dst, ByteOf(m.src, ByteIndex(m)), kWholeOperand});
    return;
  }
  if (srcWord) row.fromWord(c, m);
  else if (srcLong) row.fromLong(c, m);
  else if (sourceIsConstant) row.fromConst(c, m);
  else row.fromByte(c, m);
}

void EmitMove(Compiler& c, const OperandValue& dst, const OperandValue& src, int byteIndex) {
  DispatchMove(c, MoveOperands{dst, src, byteIndex});
}

int MoveByteIndex(std::string_view k) { return k == "0" ? 0 : k == "1" ? 1 : k == "2" ? 2 : kWholeOperand; }

}  // namespace veldrano::compiler
