/*
 * Passes statement compiling and the keyword test on to functions set at run time.
 * InstallStatementCompilerHook must come first; until both pointers are set, a call throws
 * GeneratorDefect.
 */
#include "veldrano/compiler/core/compile_statement.h"

#include <utility>

#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {
namespace {

StatementCompilerHook& Hook() {
  // Built at the first call, so an install during static initialisation finds it ready.
  static StatementCompilerHook hook;
  return hook;
}

const StatementCompilerHook& Installed() {
  const StatementCompilerHook& hook = Hook();
  if (hook.compile == nullptr || hook.isKeyword == nullptr) throw GeneratorDefect("no statement compiler installed");
  return hook;
}

}  // namespace

void InstallStatementCompilerHook(StatementCompilerHook hook) { Hook() = hook; }

void CompileStatement(Compiler& c) { Installed().compile(c); }

void CompileStatementTokens(Compiler& c, std::vector<std::string> tokens) {
  c.SetLineTokens(std::move(tokens));
  CompileStatement(c);
}

bool IsStatementKeyword(std::string_view name) { return Installed().isKeyword(name); }

}  // namespace veldrano::compiler
