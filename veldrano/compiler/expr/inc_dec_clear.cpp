/*
 * Writes the assembler lines that add one to, subtract one from or zero a byte, word or long in
 * place. Each emitter has Resolve find the operand's size and addressing, then writes the low
 * byte's lines and one step per further byte. For an element with a variable index, the increment
 * and the clear name it in their first line only and reach its further bytes through the indirect
 * register, which must then point at the low byte.
 */
#include "veldrano/compiler/expr/inc_dec_clear.h"

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/core/element_index.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// What the three emitters need to know of their operand.
struct Target {
  int last = 0;                 // further bytes: 0 byte, 1 word, 2 long
  bool variableIndex = false;   // an element whose index is no literal
  // Looked up for a variable index only; otherwise it stays false whatever the device has.
  bool fsr0 = false;            // the device has FSR0L/INDF0 (else FSR/INDF)
};

// Looks the operand up, which the check found a register or variable.
bool Resolve(Compiler& c, const std::string& operand, Target& t) {
  SymbolLookupContext lookup = c.Lookup();
  if (!FindRegisterSymbol(lookup, operand)) throw GeneratorDefect("no register to count: " + operand);
  t.last = IsWordVariable(lookup, operand) ? 1 : IsLongVariable(lookup, operand) ? 2 : 0;
  t.variableIndex = IsVariablyIndexedElement(operand);
  if (t.variableIndex) t.fsr0 = FindRegisterSymbol(lookup, "FSR0L");
  return true;
}

void Bankisel(Compiler& c, const std::string& operand) {
  c.out.Line("        Bankisel " + StripArrayIndex(operand));
}

}  // namespace

void EmitInc(Compiler& c, const std::string& operand) {
  Target t;
  if (!Resolve(c, operand, t)) return;
  c.out.Line(AsmInstruction("INCF", operand + ",1"));
  for (int i = 1; i <= t.last; ++i) {
    if (!t.variableIndex) {
      // INCF sets Z when the byte wraps to 0, and a skipped INCF leaves Z clear, so once the carry
      // stops the higher bytes stay as they are.
      c.out.Line(AsmInstruction("Btfsc", "Status,z"));
      c.out.Line(AsmInstruction("INCF", AsmPlus(operand, i) + ",1"));
      continue;
    }
    const std::string label = "Label_" + std::to_string(c.records.LabelCounter);
    c.out.Line(AsmInstruction("Btfss", "Status,z"));
    c.out.Line(AsmInstruction("goto", label));
    if (t.fsr0) {
      c.out.Line(AsmInstruction("INCF", "FSR0L,1"));
      c.out.Line(AsmInstruction("INCF", "INDF0,1"));
    } else {
      Bankisel(c, operand);
      c.out.Line(AsmInstruction("INCF", "FSR,1"));
      // Has to be the last instruction here that changes Z: the next byte's test reads it, and
      // stepping FSR has just overwritten it.
      c.out.Line(AsmInstruction("INCF", "INDF,1"));
      // IRP is set and cleared within each step, because the jump may pass over any of them.
      EmitBitOp(c, BitOp::Clear, "IRP");
    }
    c.out.Line(label);
    ++c.records.LabelCounter;
  }
}

void EmitDec(Compiler& c, const std::string& operand) {
  Target t;
  if (!Resolve(c, operand, t)) return;
  c.out.Line(AsmInstruction("Movlw", ".1"));
  // SUBWF leaves C clear on a borrow, which the steps below test. For 0x0100 the low byte becomes
  // 0xFF with C clear, so 1 is taken from the high byte, giving 0x00FF.
  c.out.Line(AsmInstruction("Subwf", operand + ",1"));
  for (int i = 1; i <= t.last; ++i) {
    // Clrw and Movlw do not touch C, so W becomes 0 without a borrow and 1 with one.
    c.out.Line(AsmInstruction("Clrw", ""));
    c.out.Line(AsmInstruction("Btfss", "Status,C"));
    c.out.Line(AsmInstruction("Movlw", ".1"));
    c.out.Line(AsmInstruction("Subwf", AsmPlus(operand, i) + ",1"));
  }
}

void EmitClear(Compiler& c, const std::string& operand) {
  Target t;
  if (!Resolve(c, operand, t)) return;
  c.out.Line(AsmInstruction("clrf", operand));
  for (int i = 1; i <= t.last; ++i) {
    if (!t.variableIndex) {
      c.out.Line(AsmInstruction("clrf", AsmPlus(operand, i)));
    } else if (t.fsr0) {
      c.out.Line(AsmInstruction("INCF", "FSR0L,1"));
      c.out.Line(AsmInstruction("clrf", "INDF0"));
    } else {
      // No jump passes over these steps, so IRP is set once before the first and cleared after the
      // last.
      if (i == 1) Bankisel(c, operand);
      c.out.Line(AsmInstruction("INCF", "FSR,1"));
      c.out.Line(AsmInstruction("clrf", "INDF"));
      if (i == t.last) EmitBitOp(c, BitOp::Clear, "IRP");
    }
  }
}

}  // namespace veldrano::compiler
