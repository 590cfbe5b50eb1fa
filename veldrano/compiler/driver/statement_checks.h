#pragma once
// The statement checks run before every statement's code generation.
namespace veldrano::compiler {

struct Compiler;

// Clears StatementErrorFlag, then checks the statement in LineTokens; errors
// set the flag through AddError.
void CheckStatement(Compiler& c);

}  // namespace veldrano::compiler
