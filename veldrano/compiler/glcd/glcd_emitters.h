#pragma once
// The graphic-LCD statements: the GLCD dispatcher and the generators it
// calls. Each generator takes its operands as read (a constant, or a variable
// or register and its bytes) and appends the statement's code; a routine it
// needs is written once per build, at its first use, jumped over.
#include <string>

#include "veldrano/base/operand_value.h"

namespace veldrano::compiler {

struct Compiler;

// The library the start-up code writes.
void EmitGlcdLibrary(Compiler& c);

// GLCD sub-command, PSET, NPSET, ON GLCD and OFF GLCD, from the operands read.
void EmitGlcdStatement(Compiler& c);

// Pixel set and clear at column x (0..127), line y (0..63).
void EmitGlcdPset(Compiler& c, const OperandValue& x, const OperandValue& y);
void EmitGlcdNpset(Compiler& c, const OperandValue& x, const OperandValue& y);

// Shapes. LINE and CIRCLE call their routines, which the compile of the
// statement writes before them (glcd_line_circle.h).
void EmitGlcdLine(Compiler& c, const OperandValue& x0, const OperandValue& y0, const OperandValue& x1,
                  const OperandValue& y1);
void EmitGlcdCircle(Compiler& c, const OperandValue& x0, const OperandValue& y0, const OperandValue& radius);
void EmitGlcdRectangle(Compiler& c, const OperandValue& x0, const OperandValue& y0, const OperandValue& x1,
                       const OperandValue& y1);
void EmitGlcdHLine(Compiler& c, const OperandValue& x0, const OperandValue& x1, const OperandValue& y);
void EmitGlcdVLine(Compiler& c, const OperandValue& x, const OperandValue& y0, const OperandValue& y1);

// LOADBMP path, lines, columns, as the check read them. LOADFONT, PRINT
// and PRINTASC: glcd_fonts/.
void EmitGlcdLoadBmp(Compiler& c);

}  // namespace veldrano::compiler
