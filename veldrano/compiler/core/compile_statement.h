#pragma once
// The entry of one statement's compile, for the stages that compile a
// statement inside another: the declaration pre-scan, a one-line IF's THEN
// part, the run-time registers' DIM statements. The dispatcher above the
// stages defines it.
namespace veldrano::compiler {

struct Compiler;

// Compiles the statement held in LineTokens: the statement checks, then the
// emitter of its keyword, then the label and assignment tests.
void CompileStatement(Compiler& c);

}  // namespace veldrano::compiler
