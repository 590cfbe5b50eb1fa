// H_LINE and V_LINE: a routine sets the pixel at (GLCDCOL, GLCDLIN), steps the
// column or the row and loops until it meets the low byte of GLCDREG1, then
// sets that last pixel. RECTANGLE is two of each.
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/glcd/glcd_routines.h"

namespace veldrano::compiler {
namespace {

struct StraightLine {
  GlcdRoutine flag;
  const char* label;
  const char* counter;  // the register stepped: GLCDCOL or GLCDLIN
};
constexpr StraightLine kHorizontal{GlcdRoutine::HLine, "LABEL_Glcd_HLine", "GLCDCOL"};
constexpr StraightLine kVertical{GlcdRoutine::VLine, "LABEL_Glcd_VLine", "GLCDLIN"};

void Op(Compiler& c, std::string_view mnemonic, const std::string& operands = "") {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

void WriteRoutine(Compiler& c, const StraightLine& s) {
  const std::string label = s.label;
  Op(c, "goto", label + "_f");
  c.out.Line(label);
  EmitGlcdPset(c, NamedOperand(c, "GLCDCOL"), NamedOperand(c, "GLCDLIN"));
  EmitInc(c, s.counter);
  EmitLoadW(c, NamedOperand(c, "GLCDREG1"), 0);
  Op(c, "SUBWF", std::string(s.counter) + ",0");
  Op(c, "SKPZ");
  Op(c, "GOTO", label);
  EmitGlcdPset(c, NamedOperand(c, "GLCDCOL"), NamedOperand(c, "GLCDLIN"));
  Op(c, "RETURN");
  c.out.Line(label + "_f");
}

// A load is left out when the operand already names its register.
void Load(Compiler& c, const char* reg, const OperandValue& operand) {
  if (vb::UCase(operand.name) != reg) EmitMove(c, NamedOperand(c, reg), operand, 0);
}

void Draw(Compiler& c, const StraightLine& s, const OperandValue& column, const OperandValue& line,
          const OperandValue& end) {
  if (FirstUseOf(c, s.flag)) WriteRoutine(c, s);
  Load(c, "GLCDCOL", column);
  Load(c, "GLCDLIN", line);
  Load(c, "GLCDREG1", end);
  Op(c, "CALL", s.label);
}

}  // namespace

void EmitGlcdHLine(Compiler& c, const OperandValue& x0, const OperandValue& x1, const OperandValue& y) {
  Draw(c, kHorizontal, x0, y, x1);
}

void EmitGlcdVLine(Compiler& c, const OperandValue& x, const OperandValue& y0, const OperandValue& y1) {
  Draw(c, kVertical, x, y0, y1);
}

void EmitGlcdRectangle(Compiler& c, const OperandValue& x0, const OperandValue& y0, const OperandValue& x1,
                       const OperandValue& y1) {
  EmitGlcdHLine(c, x0, x1, y0);
  EmitGlcdVLine(c, x0, y0, y1);
  EmitGlcdHLine(c, x0, x1, y1);
  EmitGlcdVLine(c, x1, y0, y1);
}

}  // namespace veldrano::compiler
