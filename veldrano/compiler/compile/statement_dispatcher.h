#pragma once
// Compiles one statement held in LineTokens through the statement table: the
// statement's check, then its emitter, then the label and assignment tests.
// The compile of a project calls it for each line of the program, and for the
// statements a statement holds (after THEN, after ON TIMER ms), the compiler's
// own declarations and the BASIC lines of the compiler's routines.
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// The check phase alone: clears StatementErrorFlag, then checks the statement
// in LineTokens; errors set the flag through AddError.
void CheckStatement(Compiler& c);

// The whole compile of the statement in LineTokens: its check, then its emitter.
void DispatchStatement(Compiler& c);
inline void CompileStatement(Compiler& c) { DispatchStatement(c); }

// Compiles a statement given as its words (the missing ones empty): they
// replace LineTokens, then the whole compile.
void CompileStatementTokens(Compiler& c, std::vector<std::string> tokens);

}  // namespace veldrano::compiler
