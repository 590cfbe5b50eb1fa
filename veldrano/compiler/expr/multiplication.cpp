// x = a * b and x = a ** b: unsigned multiplication through LABEL_MUL0,
// written once per build in the width of the declared work registers.
#include <string>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/arithmetic.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/work_registers.h"
#include "veldrano/compiler/core/device_family.h"

namespace veldrano::compiler {
namespace {

// Repeated addition: W the low byte, WREG3 the high byte of the product. A
// zero multiplier returns at once with both 0 (the loop would run 256 times).
constexpr AsmRow kByteRoutine[] = {
    {"goto", "LABELMUL2"},    {"", "LABEL_MUL0"},       {"clrw", ""},             {"clrf", "WREG3"},
    {"movf", "WREG1,1"},      {"skpnz", ""},            {"return", ""},           {"", "LABEL_MUL1"},
    {"addwf", "WREG2,0"},     {"skpnc", ""},            {"incf", "WREG3,1"},      {"decfsz", "WREG1,1"},
    {"goto", "LABEL_MUL1"},   {"return", ""},           {"", "LABELMUL2"},
};

// The same for the 12-bit core, whose return is RETLW: the product's low byte
// waits in WREG1 (0 when the loop ends) instead of W.
constexpr AsmRow kByteRoutine12[] = {
    {"goto", "LABELMUL2"},    {"", "LABEL_MUL0"},       {"clrw", ""},             {"clrf", "WREG3"},
    {"movf", "WREG1,1"},      {"skpnz", ""},            {"return", ""},           {"", "LABEL_MUL1"},
    {"addwf", "WREG2,0"},     {"skpnc", ""},            {"incf", "WREG3,1"},      {"decfsz", "WREG1,1"},
    {"goto", "LABEL_MUL1"},   {"movwf", "WREG1"},       {"return", ""},           {"", "LABELMUL2"},
};

// Shift and add on 16 bits.
constexpr AsmRow kWordRoutine[] = {
    {"goto", "LABELMUL3"},     {"", "LABEL_MUL0"},        {"clrf", "WREG3"},         {"clrf", "WREG3+1"},
    {"movlw", ".16"},          {"movwf", "WREG4"},        {"", "LABEL_MUL1"},        {"rrf", "WREG1+1,1"},
    {"rrf", "WREG1,1"},        {"btfss", "STATUS,C"},     {"goto", "LABEL_MUL2"},    {"movf", "WREG2+1,0"},
    {"addwf", "WREG3+1,1"},    {"movf", "WREG2,0"},       {"addwf", "WREG3,1"},      {"btfsc", "STATUS,C"},
    {"incf", "WREG3+1,1"},     {"", "LABEL_MUL2"},        {"bcf", "STATUS,C"},       {"rlf", "WREG2,1"},
    {"rlf", "WREG2+1,1"},      {"decfsz", "WREG4,1"},     {"goto", "LABEL_MUL1"},    {"return", ""},
    {"", "LABELMUL3"},
};

// Shift and add on 24 bits.
constexpr AsmRow kLongRoutine[] = {
    {"goto", "LABELMUL3"},    {"", "LABEL_MUL0"},       {"MOVLW", ".25"},         {"MOVWF", "BCount"},
    {"CLRF", "WREG1"},        {"CLRF", "WREG1+1"},      {"CLRF", "WREG1+2"},      {"BCF", "Status,c"},
    {"", "LABEL_MUL_2"},      {"DECF", "BCount,1"},     {"Btfsc", "Status,z"},    {"Return", ""},
    {"RRF", "WREG3+2,1"},     {"RRF", "WREG3+1,1"},     {"RRF", "WREG3,1"},       {"BTFSS", "Status,c"},
    {"GoTo", "LABEL_MUL_4"},  {"Movf", "WREG4,0"},      {"Addwf", "WREG1,1"},     {"Movf", "WREG4+1,0"},
    {"Btfsc", "Status,c"},    {"Incfsz", "WREG4+1,0"},  {"Addwf", "WREG1+1,1"},   {"Movf", "WREG4+2,0"},
    {"Btfsc", "Status,c"},    {"Incfsz", "WREG4+2,0"},  {"Addwf", "WREG1+2,1"},   {"", "LABEL_MUL_4"},
    {"BCF", "Status,c"},      {"RLF", "WREG4,1"},       {"RLF", "WREG4+1,1"},     {"RLF", "WREG4+2,1"},
    {"GoTo", "LABEL_MUL_2"},  {"", "LABELMUL3"},
};

}  // namespace

void EmitMultiply(Compiler& c, const OperandValue& target, const OperandValue& a, const std::string& op,
                  const OperandValue& b) {
  const std::string& x = target.name;
  // The routine's width is the declared width of the work registers, so it
  // never reaches past them.
  const int bytes = WorkRegisterBytes(c, "WREG1");
  const bool twelveBitCore = IsTwelveBitCore(c);
  bool& emitted = c.records.FeatureUse.MultiplyEmitted;
  if (!emitted) {
    emitted = true;
    if (bytes == 1 && twelveBitCore) EmitRows(c, kByteRoutine12);
    else if (bytes == 1) EmitRows(c, kByteRoutine);
    else if (bytes == 2) EmitRows(c, kWordRoutine);
    else EmitRows(c, kLongRoutine);
    // A pass per unit of a byte multiplier, per bit of a word's; the long
    // loop counts BCount down from 25.
    if (bytes == 1) c.loopPasses["LABEL_MUL1"] = 255;
    else if (bytes == 2) c.loopPasses["LABEL_MUL1"] = 16;
    else c.loopPasses["LABEL_MUL_2"] = 25;
  }
  EmitMove(c, NamedOperand(c, "WREG2"), a);
  if (bytes == 3) {
    EmitMove(c, NamedOperand(c, "WREG4"), a);
    EmitMove(c, NamedOperand(c, "WREG3"), b);
  } else {
    EmitMove(c, NamedOperand(c, "WREG1"), b);
  }
  c.out.Line(AsmInstruction("call", "LABEL_MUL0"));
  if (bytes == 1) {
    if (op == "**") c.out.Line(AsmInstruction("movf", "WREG3,0"));
    else if (twelveBitCore) c.out.Line(AsmInstruction("movf", "WREG1,0"));
    c.out.Line(AsmInstruction("movwf", x));
    return;
  }
  const std::string product = bytes == 2 ? "WREG3" : "WREG1";
  // ** of bytes: the product's high byte, whatever width the routine has.
  if (op != "**") {
    EmitMove(c, target, NamedOperand(c, product));
    return;
  }
  EmitByteMove(c, x, product + "+1");
  for (int k = 1; k < VariableBytes(c, x); ++k) c.out.Line(AsmInstruction("clrf", AsmPlus(x, k)));
}

}  // namespace veldrano::compiler
