#include "veldrano/compiler/expr/typed_moves.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/literal_constants.h"

namespace veldrano::compiler {
namespace {

bool IsQor18(const Compiler& c) { return vb::Left(c.model.DeviceName, 2) == "18"; }

std::string& Slot(Compiler& c, int i) { return c.records.OperandScratch.at(static_cast<std::size_t>(i)); }

// The byte selected by slot 3, or -1 for none.
int ByteIndex(Compiler& c) {
  const std::string& k = Slot(c, 3);
  return k == "0" ? 0 : k == "1" ? 1 : k == "2" ? 2 : -1;
}

std::string Plus(const std::string& operand, int k) { return operand + "+" + std::to_string(k); }

void Movlw(Compiler& c, const std::string& literal) { c.out.Line(AsmInstruction("movlw", literal)); }
void Movwf(Compiler& c, const std::string& dst) { c.out.Line(AsmInstruction("movwf", dst)); }
void Clrf(Compiler& c, const std::string& dst) { c.out.Line(AsmInstruction("clrf", dst)); }

// Splits the source literal; true when it is zero, after clearing the destination.
bool ClearedForZero(Compiler& c) {
  SplitConstantBytes(c, Slot(c, 2));
  if (!IsZeroConstant(c)) return false;
  EmitClear(c, Slot(c, 0));
  return true;
}

// Byte moves of the first `bytes` bytes, dst+k <- src+k (byte 0 without "+0").
void MoveBytes(Compiler& c, int bytes) {
  const std::string dst = Slot(c, 0);
  const std::string src = Slot(c, 2);
  EmitByteMove(c, dst, src);
  for (int k = 1; k < bytes; ++k) EmitByteMove(c, Plus(dst, k), Plus(src, k));
}

// byte <- byte k of a word or long source.
void MoveSelectedByte(Compiler& c) {
  const std::string dst = Slot(c, 0);
  const std::string src = Slot(c, 2);
  const int k = ByteIndex(c);
  EmitByteMove(c, dst, k < 0 ? src : Plus(src, k));
}

// word or long <- byte: into byte k alone, or into byte 0 with the rest cleared.
void MoveByteIntoWide(Compiler& c, int bytes) {
  const std::string dst = Slot(c, 0);
  const std::string src = Slot(c, 2);
  const int k = ByteIndex(c);
  if (k >= 0) {
    EmitByteMove(c, Plus(dst, k), src);
    return;
  }
  EmitByteMove(c, dst, src);
  for (int i = 1; i < bytes; ++i) Clrf(c, Plus(dst, i));
}

}  // namespace

void EmitByteMove(Compiler& c, const std::string& dst, const std::string& src) {
  if (IsQor18(c)) {
    c.out.Line(AsmInstruction("movff", src + "," + dst));
  } else {
    c.out.Line(AsmInstruction("movf", src + ",0"));
    Movwf(c, dst);
  }
}

void EmitMoveByteToByte(Compiler& c) { EmitByteMove(c, std::string(Slot(c, 0)), std::string(Slot(c, 2))); }
void EmitMoveWordToByte(Compiler& c) { MoveSelectedByte(c); }
void EmitMoveLongToByte(Compiler& c) { MoveSelectedByte(c); }

void EmitMoveConstToByte(Compiler& c) {
  if (ClearedForZero(c)) return;
  Movlw(c, c.constantBytes.low);
  Movwf(c, Slot(c, 0));
}

void EmitMoveByteToWord(Compiler& c) { MoveByteIntoWide(c, 2); }
void EmitMoveWordToWord(Compiler& c) { MoveBytes(c, 2); }
void EmitMoveLongToWord(Compiler& c) { MoveBytes(c, 2); }

void EmitMoveConstToWord(Compiler& c) {
  if (ClearedForZero(c)) return;
  const std::string dst = Slot(c, 0);
  Movlw(c, c.constantBytes.low);
  Movwf(c, dst);
  Movlw(c, c.constantBytes.high);
  Movwf(c, Plus(dst, 1));
}

void EmitMoveByteToLong(Compiler& c) { MoveByteIntoWide(c, 3); }

void EmitMoveWordToLong(Compiler& c) {
  MoveBytes(c, 2);
  Clrf(c, Plus(Slot(c, 0), 2));
}

void EmitMoveLongToLong(Compiler& c) { MoveBytes(c, 3); }

void EmitMoveConstToLong(Compiler& c) {
  const std::string dst = Slot(c, 0);
  const int k = ByteIndex(c);
  if (k >= 0) {
    // Byte k alone, also for a zero: the other two bytes keep their values.
    SplitConstantBytes(c, Slot(c, 2));
    if (IsZeroConstant(c)) {
      Clrf(c, Plus(dst, k));
      return;
    }
    Movlw(c, c.constantBytes.low);
    Movwf(c, Plus(dst, k));
    return;
  }
  if (ClearedForZero(c)) return;
  Movlw(c, c.constantBytes.low);
  Movwf(c, dst);
  Movlw(c, c.constantBytes.high);
  Movwf(c, Plus(dst, 1));
  Movlw(c, c.constantBytes.upper);
  Movwf(c, Plus(dst, 2));
}

void EmitBitCopy(Compiler& c) {
  const std::string target = Slot(c, 0);
  const std::string source = Slot(c, 2);
  EmitBtfss(c, source);
  EmitBcf(c, target, -1);
  EmitBtfsc(c, source);
  EmitBsf(c, target);
}

void EmitLoadW(Compiler& c, const std::string& operand, int byteIndex) {
  if (IsLiteralConstant(operand) == -1) {
    SplitConstantBytes(c, operand);
    const ConstantBytes& b = c.constantBytes;
    if (byteIndex == 0) Movlw(c, b.low);
    else if (byteIndex == 1) Movlw(c, b.high);
    else if (byteIndex == 2) Movlw(c, b.upper);
    return;
  }
  c.out.Line(AsmInstruction("movf", (byteIndex <= 0 ? operand : Plus(operand, byteIndex)) + ",0"));
}

void DispatchMove(Compiler& c, bool sourceIsLiteral) {
  SymbolLookupContext lookup = c.Lookup();
  const std::string& dst = Slot(c, 0);
  const std::string& src = Slot(c, 2);
  const bool srcWord = IsWordVariable(lookup, src) == -1;
  const bool srcLong = !srcWord && IsLongVariable(lookup, src) == -1;

  // One row per destination width: word, long, literal and byte sources.
  struct Row {
    void (*fromWord)(Compiler&);
    void (*fromLong)(Compiler&);
    void (*fromConst)(Compiler&);
    void (*fromByte)(Compiler&);
  };
  static constexpr Row kToWord{EmitMoveWordToWord, EmitMoveLongToWord, EmitMoveConstToWord, EmitMoveByteToWord};
  static constexpr Row kToLong{EmitMoveWordToLong, EmitMoveLongToLong, EmitMoveConstToLong, EmitMoveByteToLong};
  static constexpr Row kToByte{EmitMoveWordToByte, EmitMoveLongToByte, EmitMoveConstToByte, EmitMoveByteToByte};

  const Row& row = IsWordVariable(lookup, dst) == -1   ? kToWord
                   : IsLongVariable(lookup, dst) == -1 ? kToLong
                                                       : kToByte;
  if (srcWord) row.fromWord(c);
  else if (srcLong) row.fromLong(c);
  else if (sourceIsLiteral) row.fromConst(c);
  else row.fromByte(c);
}

void EmitMove(Compiler& c, const std::string& dst, const std::string& src, const std::string& byteIndex) {
  // Copies first: the arguments may be the scratch slots themselves.
  std::string d = dst, s = src, k = byteIndex;
  Slot(c, 0) = std::move(d);
  Slot(c, 2) = std::move(s);
  Slot(c, 3) = std::move(k);
  DispatchMove(c, IsLiteralConstant(Slot(c, 2)) == -1);
}

}  // namespace veldrano::compiler
