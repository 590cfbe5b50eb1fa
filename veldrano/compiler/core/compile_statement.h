#pragma once
// The entry of one statement's compile, for the stages that compile a
// statement inside another: the declaration pre-scan, a one-line IF's THEN
// part, the declarations of the run-time registers and of FUNCTION results,
// the LCD reset of the start-up code. The dispatcher above the stages defines it.
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// Compiles the statement held in LineTokens: the statement checks, then the
// emitter of its keyword, then the label and assignment tests.
void CompileStatement(Compiler& c);

// Compiles a statement that the compiler writes itself: `tokens` (the missing
// ones empty) replace LineTokens, then CompileStatement.
void CompileStatementTokens(Compiler& c, std::vector<std::string> tokens);

}  // namespace veldrano::compiler
