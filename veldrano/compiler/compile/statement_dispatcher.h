#pragma once
// Compiles one statement held in LineTokens through the statement table: the
// statement's check, then its emitter, then the label and assignment tests.
#include "veldrano/compiler/core/compile_statement.h"

namespace veldrano::compiler {

struct Compiler;

// The check phase alone: clears StatementErrorFlag, then checks the statement
// in LineTokens; errors set the flag through AddError.
void CheckStatement(Compiler& c);

// The whole compile of the statement in LineTokens, which the statement
// compiler hook calls: its check, then its emitter.
void DispatchStatement(Compiler& c);

}  // namespace veldrano::compiler
