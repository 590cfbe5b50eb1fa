#pragma once
// The program's declarations given their RAM before the passes, through the
// statement dispatcher: each DIM line is checked and placed as the statement
// it is, a FUNCTION heading as DIM name AS type.
namespace veldrano::compiler {

struct Compiler;
struct SourceDeclarations;

// Compiles the declarations widest first: LONG, then WORD, then the rest.
void AllocateVariablesByWidth(Compiler& c, const SourceDeclarations& d);

}  // namespace veldrano::compiler
