// PSET and NPSET: a routine reads the display byte that holds the pixel,
// sets or clears its bit and writes the byte back at the same address. x goes
// in GLCDCOL, y in GLCDLIN; both are as they were on return.
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/glcd/glcd_routines.h"

namespace veldrano::compiler {
namespace {

struct PixelRoutine {
  GlcdRoutine flag;
  const char* label;
  bool set;  // set the bit, else clear it
};
constexpr PixelRoutine kPset{GlcdRoutine::Pset, "LABEL_Glcd_Pset", true};
constexpr PixelRoutine kNpset{GlcdRoutine::Npset, "LABEL_Glcd_nPset", false};

void Op(Compiler& c, std::string_view mnemonic, const std::string& operands = "") {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

// The mask starts as bit 0 set (PSET) or bit 0 clear among ones (NPSET) and
// is rotated left y mod 8 times; the carry rotated in matches the bit that
// leaves, so the other bits keep their value.
void WriteRoutine(Compiler& c, const PixelRoutine& r) {
  const std::string label = r.label;
  Op(c, "goto", label + "_f");
  c.out.Line(label);
  EmitMove(c, NamedOperand(c, "GLCDREG"), NamedOperand(c, "GLCDLIN"));
  EmitMove(c, NamedOperand(c, "GLCDLIN_w"), NamedOperand(c, "GLCDLIN"));
  for (int k = 0; k < 3; ++k) {
    EmitBitOp(c, BitOp::Clear, "c");
    Op(c, "rrf", "GLCDLIN,1");
  }
  Op(c, "movlw", "0x007");
  Op(c, "andwf", "GLCDREG,1");
  Op(c, "andwf", "GLCDLIN,1");
  Op(c, "call", "LABEL_Glcd_Locate");
  Op(c, "call", "LABEL_Glcd_Read");
  Op(c, "movwf", "WREG2");
  Op(c, "call", "LABEL_Glcd_Locate");
  Op(c, "movf", "WREG2,0");
  EmitClear(c, "WREG3");
  if (r.set) {
    EmitBitOp(c, BitOp::Clear, "c");
    Op(c, "bsf", "WREG3,0");
  } else {
    Op(c, "decf", "WREG3,1");
    EmitBitOp(c, BitOp::Set, "c");
    Op(c, "bcf", "WREG3,0");
  }
  const int32_t n = c.records.LabelCounter;
  const std::string combine = "LABEL" + std::to_string(n);
  const std::string shift = "LABEL" + std::to_string(n + 1);
  c.records.LabelCounter = n + 2;
  Op(c, "movf", "GLCDREG,1");
  Op(c, "skpnz");
  Op(c, "GoTo", combine);
  c.out.Line(shift);
  Op(c, "rlf", "WREG3,1");
  Op(c, "decfsz", "GLCDREG,1");
  Op(c, "goto", shift);
  c.out.Line(combine);
  Op(c, r.set ? "iorwf" : "andwf", "WREG3,0");
  Op(c, "call", "LABEL_Data_Write_S");
  EmitMove(c, NamedOperand(c, "GLCDLIN"), NamedOperand(c, "GLCDLIN_w"));
  Op(c, "return");
  c.out.Line(label + "_f");
}

void EmitPixel(Compiler& c, const PixelRoutine& r, const OperandValue& x, const OperandValue& y) {
  if (FirstUseOf(c, r.flag)) WriteRoutine(c, r);
  if (vb::UCase(y.name) != "GLCDLIN") EmitMove(c, NamedOperand(c, "GLCDLIN"), y);
  if (vb::UCase(x.name) != "GLCDCOL") EmitMove(c, NamedOperand(c, "GLCDCOL"), x);
  Op(c, "call", r.label);
}

}  // namespace

void EmitGlcdPset(Compiler& c, const OperandValue& x, const OperandValue& y) { EmitPixel(c, kPset, x, y); }
void EmitGlcdNpset(Compiler& c, const OperandValue& x, const OperandValue& y) { EmitPixel(c, kNpset, x, y); }

}  // namespace veldrano::compiler
