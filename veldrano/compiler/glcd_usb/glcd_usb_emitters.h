#pragma once
// The graphic-LCD statements.
namespace veldrano::compiler {

struct Compiler;

void EmitGlcdStatement(Compiler& c);

}  // namespace veldrano::compiler
