// x = a / b: unsigned division through LABEL_DIV0, written once per build in
// the width of the declared work registers.
#include <string>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/arithmetic.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/work_registers.h"

namespace veldrano::compiler {
namespace {

// Repeated subtraction; a zero divisor returns quotient 0.
constexpr AsmRow kByteRoutine[] = {
    {"goto", "LABELDIV3"},       {"", "LABEL_DIV0"},      {"clrf", "WREG1"},         {"movf", "WREG3,0"},
    {"skpnz", ""},               {"return", ""},          {"", "LABEL_DIV1"},        {"movf", "WREG3,0"},
    {"subwf", "WREG2,1"},        {"btfsc", "STATUS,C"},   {"goto", "LABEL_DIV2"},    {"return", ""},
    {"", "LABEL_DIV2"},          {"incf", "WREG1,1"},     {"goto", "LABEL_DIV1"},    {"", "LABELDIV3"},
};

// Repeated subtraction on 16 bits; a zero divisor returns quotient 0.
constexpr AsmRow kWordRoutine[] = {
    {"goto", "LABELDIV3"},     {"", "LABEL_DIV0"},        {"clrf", "WREG1"},        {"clrf", "WREG1+1"},
    {"movf", "WREG3+1,0"},     {"skpnz", ""},             {"movf", "WREG3,0"},      {"skpnz", ""},
    {"return", ""},            {"", "LABEL_DIV1"},        {"movf", "WREG3+1,0"},    {"subwf", "WREG2+1,1"},
    {"btfss", "STATUS,C"},     {"return", ""},            {"movf", "WREG3,0"},      {"subwf", "WREG2,1"},
    {"btfsc", "STATUS,C"},     {"goto", "LABEL_DIV2"},    {"bsf", "STATUS,C"},      {"movlw", ".1"},
    {"subwf", "WREG2+1,1"},    {"btfss", "STATUS,C"},     {"return", ""},           {"", "LABEL_DIV2"},
    {"incf", "WREG1,1"},       {"btfsc", "STATUS,Z"},     {"incf", "WREG1+1,1"},    {"goto", "LABEL_DIV1"},
    {"return", ""},            {"", "LABELDIV3"},
};

// Restoring division in 24 steps: before the dividend copy and the clears ...
constexpr AsmRow kLongHead[] = {
    {"goto", "LABELDIV3"},
    {"", "LABEL_DIV0"},
    {"movlw", ".24"},
    {"movwf", "BCount"},
};
// ... and after them.
constexpr AsmRow kLongBody[] = {
    {"", "LABEL_DIV_0"},       {"bcf", "Status,c"},       {"rlf", "WREG4,1"},       {"rlf", "WREG4+1,1"},
    {"rlf", "WREG4+2,1"},      {"rlf", "WREG3,1"},        {"rlf", "WREG3+1,1"},     {"rlf", "WREG3+2,1"},
    {"movf", "WREG2+2,0"},     {"subwf", "WREG3+2,0"},    {"btfss", "Status,z"},    {"GoTo", "LABEL_DIV_1"},
    {"movf", "WREG2+1,0"},     {"subwf", "WREG3+1,0"},    {"btfss", "Status,z"},    {"GoTo", "LABEL_DIV_1"},
    {"movf", "WREG2,0"},       {"subwf", "WREG3,0"},      {"", "LABEL_DIV_1"},      {"btfss", "Status,c"},
    {"GoTo", "LABEL_DIV_2"},   {"movf", "WREG2,0"},       {"subwf", "WREG3,1"},     {"movlw", ".1"},
    {"btfss", "Status,c"},     {"subwf", "WREG3+1,1"},    {"btfss", "Status,c"},    {"decf", "WREG3+2,1"},
    {"movf", "WREG2+1,0"},     {"subwf", "WREG3+1,1"},    {"btfss", "Status,c"},    {"decf", "WREG3+2,1"},
    {"movf", "WREG2+2,0"},     {"subwf", "WREG3+2,1"},    {"bsf", "Status,c"},      {"", "LABEL_DIV_2"},
    {"rlf", "WREG1,1"},        {"rlf", "WREG1+1,1"},      {"rlf", "WREG1+2,1"},     {"decfsz", "BCount,1"},
    {"GoTo", "LABEL_DIV_0"},   {"Return", ""},            {"", "LABELDIV3"},
};

// A pass per unit of the quotient and one more, by subtraction; the long
// routine's 24 steps.
void EmitRoutine(Compiler& c, int bytes) {
  if (bytes == 1) {
    EmitRows(c, kByteRoutine);
    c.loopPasses["LABEL_DIV1"] = 0x100;
  } else if (bytes == 2) {
    EmitRows(c, kWordRoutine);
    c.loopPasses["LABEL_DIV1"] = 0x10000;
  } else {
    c.loopPasses["LABEL_DIV_0"] = 24;
    EmitRows(c, kLongHead);
    EmitMove(c, NamedOperand(c, "WREG4"), NamedOperand(c, "WREG1"));
    EmitClear(c, "WREG1");
    EmitClear(c, "WREG3");
    EmitRows(c, kLongBody);
  }
}

// True for a constant whose value needs more than `bytes` bytes.
bool WiderThan(const OperandValue& operand, int bytes) {
  ConstantBytes split;
  if (!operand.IsConstant() || SplitConstantBytes(operand, split) != LiteralSplit::Ok) return false;
  return ConstantByteCount(split) > bytes;
}

}  // namespace

void EmitDivide(Compiler& c, const OperandValue& x, const OperandValue& a, const OperandValue& b) {
  // The routine's width is the declared width of the work registers, so it
  // never reaches past them.
  const int bytes = WorkRegisterBytes(c, "WREG1");
  // A constant divisor wider than the routine is larger than every dividend
  // it holds: the quotient is 0 (cut to the routine's width it would not be).
  if (WiderThan(b, bytes) && !WiderThan(a, bytes)) {
    EmitClear(c, x.name);
    return;
  }
  bool& emitted = c.records.FeatureUse.DivideEmitted;
  if (!emitted) {
    emitted = true;
    EmitRoutine(c, bytes);
  }
  if (bytes == 3) {
    EmitMove(c, NamedOperand(c, "WREG1"), a);
    EmitMove(c, NamedOperand(c, "WREG2"), b);
  } else {
    EmitMove(c, NamedOperand(c, "WREG2"), a);
    EmitMove(c, NamedOperand(c, "WREG3"), b);
  }
  c.out.Line(AsmInstruction("call", "LABEL_DIV0"));
  EmitMove(c, x, NamedOperand(c, "WREG1"));
}

}  // namespace veldrano::compiler
