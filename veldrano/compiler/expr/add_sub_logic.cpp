// x = a op b: the operator dispatch, addition, subtraction and bitwise logic.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/arithmetic.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/work_registers.h"
#include "veldrano/compiler/core/element_index.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

enum class Width { Byte, Word, Long, Literal };

// Constants are recognised before the byte count is looked at; a count other than 2 or 3 is taken
// as a byte.
Width WidthOf(const OperandValue& operand) {
  if (operand.IsConstant()) return Width::Literal;
  return operand.bytes == 3 ? Width::Long : operand.bytes == 2 ? Width::Word : Width::Byte;
}

// A literal yields 1 here just as a byte does, so callers must give constants their own treatment
// where the upper bytes matter.
int Bytes(Width w) { return w == Width::Long ? 3 : w == Width::Word ? 2 : 1; }

std::string Plus(const std::string& operand, int k) {
  return k == 0 ? operand : AsmPlus(operand, k);
}

void Line(Compiler& c, std::string_view mnemonic, const std::string& operands) {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

// The mnemonics that differ between addition and subtraction.
struct AddForm {
  const char* combine;      // addwf / Subwf
  const char* carrySkip;    // the test that lets a pending carry or borrow through
  const char* upperCarry;   // incf / DECF of the upper byte
};
// The skip tests are opposite because the carry flag is: addwf sets it on a carry, while Subwf
// clears it on a borrow.
constexpr AddForm kAdd{"addwf", "Btfsc", "incf"};
constexpr AddForm kSubtract{"Subwf", "Btfss", "DECF"};

// Unless all three are bytes, a is moved to WREG3, b is combined into it from the low byte up, and
// x is written last. That order lets x name the same variable as a or b.
void EmitAddOrSubtract(Compiler& c, const AddForm& f, const OperandValue& x, const OperandValue& a,
                       const OperandValue& right) {
  const Width wx = WidthOf(x), wa = WidthOf(a), wb = WidthOf(right);
  OperandValue second = right;
  // A reference, not a copy: when second is replaced by WREG2 or WREG4 below, b names the new
  // register in the lines emitted afterwards.
  const std::string& b = second.name;

  if (wx == Width::Byte && wa == Width::Byte && wb == Width::Byte) {
    // Subwf takes W away from the register, so b has to be the one in W: with a = 5 and b = 3 the
    // result is 2.
    Line(c, "Movf", b + ",0");
    Line(c, f.combine, a.name + ",0");
    Line(c, "Movwf", x.name);
    return;
  }
  // WREG3 as the second operand keeps its own value: copied aside before it
  // receives the first operand.
  int bBytes = Bytes(wb);
  if (vb::SameText(b, "WREG3")) {
    second = NamedOperand(c, "WREG2");
    EmitMove(c, second, right);
    bBytes = WorkRegisterBytes(c, b);
  }
  EmitMove(c, NamedOperand(c, "WREG3"), a);
  // Bytes the destination lacks are not computed, nor bytes beyond WREG3.
  const int bytes = std::min(Bytes(wx), WorkRegisterBytes(c, "WREG3"));
  // The carry tests below guard one instruction on b's upper bytes; on an
  // element with a variable index that instruction becomes several in the
  // array pass, so the element is copied aside first.
  const bool guardedElement = bytes >= 2 && bBytes >= 2 && IsVariablyIndexedElement(b);
  // A literal is staged too, because the Movf and Incfsz lines below need a register to address;
  // bBytes then becomes the width of WREG4.
  if (wb == Width::Literal || guardedElement) {
    const OperandValue staged = NamedOperand(c, "WREG4");
    EmitMove(c, staged, second);
    second = staged;
    bBytes = WorkRegisterBytes(c, b);
  }
  Line(c, "Movf", b + ",0");
  Line(c, f.combine, "WREG3,1");
  if (bytes >= 2) {
    if (bBytes >= 2) {
      // Movf leaves the carry flag alone, so the test still sees the low byte's carry. If one is
      // pending, Incfsz loads this byte plus one, and on 0xFF it wraps to zero and skips the
      // combine, leaving the flag set for the next byte. For 0x01FF + 0xFF01 the low byte becomes
      // 0x00 with a carry, the middle byte stays 0x01, and the third gains one: 0x10100.
      Line(c, "Movf", b + "+1,0");
      Line(c, f.carrySkip, "Status,c");
      Line(c, "Incfsz", b + "+1,0");
    } else {
      // With no byte of b left, only the carry or borrow is applied. It goes through W and the
      // combining instruction because incf and DECF do not update the carry flag on the 14-bit
      // PICs, and a third byte would need it.
      Line(c, "Movlw", ".1");
      Line(c, f.carrySkip, "Status,c");
    }
    Line(c, f.combine, "WREG3+1,1");
  }
  if (bytes >= 3) {
    if (bBytes >= 3) {
      Line(c, "Movf", b + "+2,0");
      Line(c, f.carrySkip, "Status,c");
      Line(c, "Incfsz", b + "+2,0");
      Line(c, f.combine, "WREG3+2,1");
    } else {
      // Nothing follows the top byte, so its own carry is not needed and a plain increment or
      // decrement will do: 0x00FFFF + 1 ends as 0x010000.
      Line(c, f.carrySkip, "Status,c");
      Line(c, f.upperCarry, "WREG3+2,1");
    }
  }
  EmitMove(c, x, NamedOperand(c, "WREG3"));
}

struct LogicOperator {
  std::string_view name;
  std::string_view mnemonic;
};
// Names are in upper case because FindLogic upper-cases the operator before comparing.
constexpr std::array<LogicOperator, 3> kLogic{{{"AND", "andwf"}, {"XOR", "xorwf"}, {"IOR", "iorwf"}}};

using ArithmeticEmitter = void (*)(Compiler&, const OperandValue& x, const OperandValue& a, const std::string& op,
                                   const OperandValue& b);
// Add, Subtract and Divide drop the operator text to fit the common signature; the multiply and
// logic emitters take it because each serves several operators.
void Add(Compiler& c, const OperandValue& x, const OperandValue& a, const std::string&, const OperandValue& b) {
  EmitAdd(c, x, a, b);
}
void Subtract(Compiler& c, const OperandValue& x, const OperandValue& a, const std::string&, const OperandValue& b) {
  EmitSubtract(c, x, a, b);
}
void Divide(Compiler& c, const OperandValue& x, const OperandValue& a, const std::string&, const OperandValue& b) {
  EmitDivide(c, x, a, b);
}
struct OperatorRow {
  std::string_view text;
  ArithmeticEmitter emit;
};
// Texts are compared exactly, so a logic operator reaches its row only in upper case.
constexpr std::array<OperatorRow, 8> kOperators{{{"+", Add},
                                                 {"-", Subtract},
                                                 {"/", Divide},
                                                 {"*", EmitMultiply},
                                                 {"**", EmitMultiply},
                                                 {"XOR", EmitBitwiseLogic},
                                                 {"AND", EmitBitwiseLogic},
                                                 {"IOR", EmitBitwiseLogic}}};

}  // namespace

void EmitArithmetic(Compiler& c, const OperandValue& x, const OperandValue& a, const std::string& op,
                    const OperandValue& b) {
  for (const OperatorRow& row : kOperators)
    if (row.text == op) {
      row.emit(c, x, a, op, b);
      return;
    }
}

void EmitAdd(Compiler& c, const OperandValue& x, const OperandValue& a, const OperandValue& b) {
  EmitAddOrSubtract(c, kAdd, x, a, b);
}
void EmitSubtract(Compiler& c, const OperandValue& x, const OperandValue& a, const OperandValue& b) {
  EmitAddOrSubtract(c, kSubtract, x, a, b);
}

namespace {

// The result points into the constant table and needs no freeing; it is null for an operator that
// is not bitwise logic.
const LogicOperator* FindLogic(const std::string& op) {
  const std::string upper = vb::UCase(op);
  const auto logic =
      std::find_if(kLogic.begin(), kLogic.end(), [&](const LogicOperator& l) { return l.name == upper; });
  return logic == kLogic.end() ? nullptr : &*logic;
}

}  // namespace

bool IsBitwiseLogic(const std::string& op) { return FindLogic(op) != nullptr; }

// For each byte of the target, b's byte is loaded into W, combined with a's and stored. No carry
// links the bytes, so each stands alone.
void EmitBitwiseLogic(Compiler& c, const OperandValue& target, const OperandValue& left, const std::string& op,
                      const OperandValue& right) {
  const LogicOperator* logic = FindLogic(op);
  if (!logic) return;
  const bool isAnd = logic->name == "AND";

  // A literal or narrower first operand goes second.
  OperandValue first = left, second = right;
  Width wa = WidthOf(first), wb = WidthOf(second);
  // A literal must not stay first, since the first operand's name becomes the register address of
  // the logic instruction. Exchanging the operands is harmless because AND, XOR and IOR are
  // commutative.
  const bool swap = wa == Width::Literal ||
                    (wa == Width::Long && wb != Width::Long && wb != Width::Literal) ||
                    (wa == Width::Word && wb != Width::Word && wb != Width::Literal);
  if (swap) {
    std::swap(first, second);
    std::swap(wa, wb);
  }
  if (wa == Width::Literal && wb == Width::Literal) return AddErrorOrDefect(c, LoadText(22));
  const std::string& x = target.name;
  const std::string& a = first.name;
  const OperandValue& b = second;
  const int xBytes = Bytes(WidthOf(target));
  const int aBytes = Bytes(wa);
  // A constant counts as three bytes, the widest target, so its own upper bytes are loaded instead
  // of zeros.
  const int bBytes = wb == Width::Literal ? 3 : Bytes(wb);
  const bool inPlace = x == a;

  for (int k = xBytes - 1; k >= 0; --k) {
    // A missing byte of the first operand counts as zero: AND gives zero.
    if (isAnd && k >= aBytes) {
      Line(c, "clrf", Plus(x, k));
      continue;
    }
    // A byte that b lacks is read as zero, which leaves a's byte unchanged under XOR and IOR and
    // clears it under AND.
    if (k < bBytes) EmitLoadW(c, b, k);
    else c.out.Line(AsmInstruction("clrw", ""));
    // When the target is also the first operand, the result goes straight into the register and
    // needs no movwf.
    if (k < aBytes && inPlace) {
      Line(c, logic->mnemonic, Plus(a, k) + ",1");
    } else {
      // Beyond a's width only XOR and IOR arrive here, and b's byte is stored as it is. For a word
      // target, a = 0x0F IOR b = 0x1234 stores 0x12 and then 0x3F.
      if (k < aBytes) Line(c, logic->mnemonic, Plus(a, k) + ",0");
      Line(c, "movwf", Plus(x, k));
    }
  }
}

}  // namespace veldrano::compiler
