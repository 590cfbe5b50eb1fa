#pragma once
// The graphic-LCD statements: the GLCD dispatcher and the generators it
// calls. Each generator takes its operands as texts (a literal or the name of
// a variable or register) and appends the statement's code; a routine it
// needs is written once per build, at its first use, jumped over.
#include <string>

namespace veldrano::compiler {

struct Compiler;

// GLCD sub-command, PSET, NPSET, ON GLCD and OFF GLCD, from the operands read.
void EmitGlcdStatement(Compiler& c);

// Pixel set and clear at column x (0..127), line y (0..63).
void EmitGlcdPset(Compiler& c, const std::string& x, const std::string& y);
void EmitGlcdNpset(Compiler& c, const std::string& x, const std::string& y);

// Shapes.
void EmitGlcdLine(Compiler& c, const std::string& x0, const std::string& y0, const std::string& x1,
                  const std::string& y1);
void EmitGlcdCircle(Compiler& c, const std::string& x0, const std::string& y0, const std::string& radius);
void EmitGlcdRectangle(Compiler& c, const std::string& x0, const std::string& y0, const std::string& x1,
                       const std::string& y1);
void EmitGlcdHLine(Compiler& c, const std::string& x0, const std::string& x1, const std::string& y);
void EmitGlcdVLine(Compiler& c, const std::string& x, const std::string& y0, const std::string& y1);

// LOADBMP path, lines, columns, as the check read them. LOADFONT, PRINT
// and PRINTASC: glcd_fonts/.
void EmitGlcdLoadBmp(Compiler& c);

}  // namespace veldrano::compiler
