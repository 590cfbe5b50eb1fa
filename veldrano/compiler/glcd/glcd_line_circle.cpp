// LINE and CIRCLE: each has a routine written as BASIC lines that the
// compile of the statement compiles in place, once per build, behind a jump. LINE works out
// every pixel's minor coordinate from the start point by a multiply and a
// divide; CIRCLE steps x from 0 and keeps y on the circle by comparing two
// squared-distance errors, setting the eight symmetric pixels each step.
#include <span>
#include <string>
#include <string_view>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/glcd/glcd_line_circle.h"
#include "veldrano/compiler/glcd/glcd_routines.h"

namespace veldrano::compiler {
namespace {

// The four direction cases leave x0 <= x1. A right-to-left horizontal line
// takes the fourth case; two equal points draw their one pixel without a
// division by a zero extent.
constexpr const char* kLineRoutine[] = {
    "on LineBIT",
    "If GLCD_Y0 <= GLCD_Y1 And GLCD_X0 <= GLCD_X1 Then",
    "GLCDREG1 = GLCD_Y1 - GLCD_Y0",
    "GLCDREG3 = GLCD_X1 - GLCD_X0",
    "GoTo LineTR1",
    "End If",
    "If GLCD_Y0 > GLCD_Y1 And GLCD_X0 > GLCD_X1 Then",
    "Call GLCDswap",
    "GLCDREG1 = GLCD_Y1 - GLCD_Y0",
    "GLCDREG3 = GLCD_X1 - GLCD_X0",
    "GoTo LineTR1",
    "End If",
    "If GLCD_Y0 >= GLCD_Y1 And GLCD_X0 <= GLCD_X1 Then",
    "GLCDREG1 = GLCD_Y0 - GLCD_Y1",
    "GLCDREG3 = GLCD_X1 - GLCD_X0",
    "toggle LineBIT",
    "GoTo LineTR1",
    "End If",
    "If GLCD_Y0 <= GLCD_Y1 And GLCD_X0 > GLCD_X1 Then",
    "Call GLCDswap",
    "GLCDREG1 = GLCD_Y0 - GLCD_Y1",
    "GLCDREG3 = GLCD_X1 - GLCD_X0",
    "toggle LineBIT",
    "GoTo LineTR1",
    "End If",
    "LineTR1:",
    "If GLCDREG3 = .0 Then",
    "GLCDREG3 = .1",
    "End If",
    "If GLCDREG1 > GLCDREG3 Then GoTo LineTR2",
    "For GLCDREG4 = GLCD_X0 To GLCD_X1",
    "If GLCDREG4 >= GLCD_X0 Then",
    "GLCDREG2 = GLCDREG4 - GLCD_X0",
    "End If",
    "If GLCD_X0 > GLCDREG4 Then",
    "toggle LineBIT",
    "GLCDREG2 = GLCD_X0 - GLCDREG4",
    "End If",
    "GLCDREG5 = GLCDREG1 * GLCDREG2",
    "GLCDREG5 = GLCDREG5 / GLCDREG3",
    "If LineBIT = .0 Then",
    "If GLCDREG5 >= GLCD_Y0 Then",
    "GLCDREG5 = GLCDREG5 - GLCD_Y0",
    "GoTo LineS1",
    "End If",
    "If GLCDREG5 < GLCD_Y0 Then",
    "GLCDREG5 = GLCD_Y0 - GLCDREG5",
    "End If",
    "LineS1:",
    "End If",
    "If LineBIT = .1 Then",
    "GLCDREG5 = GLCDREG5 + GLCD_Y0",
    "End If",
    "PSet GLCDREG4, GLCDREG5",
    "Next",
    "asm return",
    "LineTR2: 'delta invertito",
    "If GLCD_Y0 > GLCD_Y1 Then Call GLCDswap",
    "For GLCDREG5 = GLCD_Y0 To GLCD_Y1",
    "If GLCDREG5 >= GLCD_Y0 Then",
    "GLCDREG2 = GLCDREG5 - GLCD_Y0",
    "End If",
    "If GLCD_Y0 > GLCDREG5 Then",
    "toggle LineBIT",
    "GLCDREG2 = GLCD_Y0 - GLCDREG5",
    "End If",
    "GLCDREG4 = GLCDREG3 * GLCDREG2",
    "GLCDREG4 = GLCDREG4 / GLCDREG1",
    "If LineBIT = .0 Then",
    "If GLCDREG4 >= GLCD_X0 Then",
    "GLCDREG4 = GLCDREG4 - GLCD_X0",
    "GoTo LineS2",
    "End If",
    "If GLCDREG4 < GLCD_X0 Then",
    "GLCDREG4 = GLCD_X0 - GLCDREG4",
    "End If",
    "LineS2:",
    "End If",
    "If LineBIT = .1 Then",
    "GLCDREG4 = GLCDREG4 + GLCD_X0",
    "End If",
    "PSet GLCDREG4, GLCDREG5",
    "Next",
    "asm return",
};

constexpr const char* kCircleRoutine[] = {
    "Do",
    "GLCDCOL = GLCD_X0 + GLCDREG4",
    "GLCDLIN = GLCD_Y0 + GLCDREG5",
    "PSet GLCDCOL, GLCDLIN",
    "If GLCD_X0 >= GLCDREG4 Then",
    "GLCDCOL = GLCD_X0 - GLCDREG4",
    "GLCDLIN = GLCD_Y0 + GLCDREG5",
    "PSet GLCDCOL, GLCDLIN",
    "If GLCD_Y0 >= GLCDREG5 Then",
    "GLCDLIN = GLCD_Y0 - GLCDREG5",
    "PSet GLCDCOL, GLCDLIN",
    "End If",
    "End If",
    "If GLCD_Y0 >= GLCDREG5 Then",
    "GLCDLIN = GLCD_Y0 - GLCDREG5",
    "GLCDCOL = GLCD_X0 + GLCDREG4",
    "PSet GLCDCOL, GLCDLIN",
    "End If",
    "GLCDCOL = GLCD_X0 + GLCDREG5",
    "GLCDLIN = GLCD_Y0 + GLCDREG4",
    "PSet GLCDCOL, GLCDLIN",
    "If GLCD_Y0 >= GLCDREG4 Then",
    "GLCDLIN = GLCD_Y0 - GLCDREG4",
    "PSet GLCDCOL, GLCDLIN",
    "If GLCD_X0 >= GLCDREG5 Then",
    "GLCDCOL = GLCD_X0 - GLCDREG5",
    "PSet GLCDCOL, GLCDLIN",
    "End If",
    "End If",
    "If GLCD_X0 >= GLCDREG5 Then",
    "GLCDCOL = GLCD_X0 - GLCDREG5",
    "GLCDLIN = GLCD_Y0 + GLCDREG4",
    "PSet GLCDCOL, GLCDLIN",
    "End If",
    "inc GLCDREG4 ",
    "GLCDREG1 = GLCDREG4 * GLCDREG4",
    "GLCDREG2 = GLCDREG5 * GLCDREG5",
    "GLCDREG3 = GLCD_Y1 * GLCD_Y1",
    "GLCDREG1 = GLCDREG1 + GLCDREG2",
    "If GLCDREG1 >= GLCDREG3 Then",
    "GLCDREG1 = GLCDREG1 - GLCDREG3",
    "GoTo CircleS1",
    "End If",
    "If GLCDREG1 < GLCDREG3 Then",
    "GLCDREG1 = GLCDREG3 - GLCDREG1",
    "End If",
    "CircleS1:",
    "GLCDREG2 = GLCDREG4 * GLCDREG4",
    "GLCDREG3 = GLCDREG5 - .1",
    "GLCDREG3 = GLCDREG3 * GLCDREG3",
    "GLCDREG2 = GLCDREG2 + GLCDREG3",
    "GLCDREG3 = GLCD_Y1 * GLCD_Y1",
    "If GLCDREG2 >= GLCDREG3 Then",
    "GLCDREG2 = GLCDREG2 - GLCDREG3",
    "GoTo CircleS2",
    "End If",
    "If GLCDREG2 < GLCDREG3 Then",
    "GLCDREG2 = GLCDREG3 - GLCDREG2",
    "End If",
    "CircleS2:",
    "If GLCDREG1 > GLCDREG2 Then",
    "dec GLCDREG5",
    "End If",
    "Loop Until GLCDREG4 > GLCDREG5",
    "asm return",
};

void Op(Compiler& c, std::string_view mnemonic, const std::string& operands) {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

void LineHead(Compiler& c) {
  Op(c, "goto", "LABEL_Glcd_Line_f");
  c.out.Line("LABEL_Glcd_Line");
}

void LineTail(Compiler& c) {
  c.out.Line("LABEL_GLCDswap");
  const char* const swap[][2] = {{"GLCDREG4", "GLCD_X1"}, {"GLCD_X1", "GLCD_X0"}, {"GLCD_X0", "GLCDREG4"},
                                 {"GLCDREG4", "GLCD_Y1"}, {"GLCD_Y1", "GLCD_Y0"}, {"GLCD_Y0", "GLCDREG4"}};
  for (const auto& move : swap) EmitMove(c, NamedOperand(c, move[0]), NamedOperand(c, move[1]), 0);
  c.out.Line(AsmInstruction("Return", ""));
  c.out.Line("LABEL_Glcd_Line_f");
}

void CircleHead(Compiler& c) {
  Op(c, "goto", "LABEL_Glcd_Circle_f");
  c.out.Line("LABEL_Glcd_Circle");
  EmitClear(c, "GLCDREG4");
  EmitMove(c, NamedOperand(c, "GLCDREG5"), NamedOperand(c, "GLCD_Y1"));
}

void CircleTail(Compiler& c) { c.out.Line("LABEL_Glcd_Circle_f"); }

constexpr GlcdBasicRoutine kRoutines[] = {
    {"LINE", GlcdRoutine::Line, LineHead, kLineRoutine, false, LineTail},
    {"CIRCLE", GlcdRoutine::Circle, CircleHead, kCircleRoutine, true, CircleTail},
};

}  // namespace

const GlcdBasicRoutine* GlcdBasicRoutineOf(std::string_view subCommand) {
  for (const GlcdBasicRoutine& r : kRoutines)
    if (r.subCommand == subCommand) return &r;
  return nullptr;
}

void EmitGlcdLine(Compiler& c, const OperandValue& x0, const OperandValue& y0, const OperandValue& x1,
                  const OperandValue& y1) {
  EmitMove(c, NamedOperand(c, "GLCD_X0"), x0, 0);
  EmitMove(c, NamedOperand(c, "GLCD_X1"), x1, 0);
  EmitMove(c, NamedOperand(c, "GLCD_Y0"), y0, 0);
  EmitMove(c, NamedOperand(c, "GLCD_Y1"), y1, 0);
  Op(c, "call", "LABEL_Glcd_Line");
}

void EmitGlcdCircle(Compiler& c, const OperandValue& x, const OperandValue& y, const OperandValue& radius) {
  EmitMove(c, NamedOperand(c, "GLCD_X0"), x, 0);
  EmitMove(c, NamedOperand(c, "GLCD_Y0"), y, 0);
  EmitMove(c, NamedOperand(c, "GLCD_Y1"), radius, 0);
  Op(c, "call", "LABEL_Glcd_Circle");
}

}  // namespace veldrano::compiler
