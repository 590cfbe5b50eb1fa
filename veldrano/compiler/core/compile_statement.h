#pragma once
// The statement compiler hook, the last resort of the layers: the stages
// below the dispatcher that must compile a statement of the program inside
// their own reach the dispatcher through it: the DIM lines of the
// declaration pre-scan, a one-line IF's THEN part, the statement ON TIMER
// runs, the graphic LCD's line and circle routines, the declarations of the
// run-time registers and of the LCD's pins, and the I2C slave's address,
// whose checks judge the settings they are written from. The dispatcher
// installs it when it is loaded. Every other stage calls the generator it
// means.
#include <string>
#include <string_view>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

struct StatementCompilerHook {
  // Compiles the statement held in LineTokens: its check, then its emitter.
  void (*compile)(Compiler& c) = nullptr;
  // True when the name, case aside, is a keyword of a statement.
  bool (*isKeyword)(std::string_view name) = nullptr;
};

// Installed once, by the dispatcher.
void InstallStatementCompilerHook(StatementCompilerHook hook);

// Compiles the statement held in LineTokens through the hook.
void CompileStatement(Compiler& c);

// Compiles a statement that the compiler writes itself: `tokens` (the missing
// ones empty) replace LineTokens, then CompileStatement.
void CompileStatementTokens(Compiler& c, std::vector<std::string> tokens);

// True when the name, compared without regard to case, is a statement's keyword.
bool IsStatementKeyword(std::string_view name);

}  // namespace veldrano::compiler
