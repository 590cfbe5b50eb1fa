#pragma once
// Skip instructions above a line: an inserted BANKSEL or PAGESEL goes above
// the whole chain of skips that guards the line, never between them.
#include <string_view>
#include <vector>

#include "veldrano/compiler/core/assembled_statement.h"
#include "veldrano/compiler/core/cycle_count.h"
#include "veldrano/compiler/postpass/pass_frame.h"

namespace veldrano::compiler {

// True when `token` is a skip or a conditional branch (case-blind).
bool IsSkipMnemonic(std::string_view token);

// Each line as the assembler reads it, with the macros defined above it.
std::vector<AsmStatement> AssembledStatements(const ProgramLines& lines, CoreWidth core);

// Whether the nearest line above `p` that holds an instruction, lines read
// by the assembler's rule (a label alone, with a colon or not, holds none;
// a label before a skip does not hide it), is a skip. `isMacro`: the
// program's macros; with `macros`, their definitions, and a macro ending in
// a skip is one.
bool PrecededBySkip(const ProgramLines& lines, long p, CoreWidth core, const MacroNameTest& isMacro,
                    const MacroDefinitions* macros = nullptr);

// PrecededBySkip of every line, in one walk, the macros defined above each.
std::vector<char> SkipsAbove(const ProgramLines& lines, CoreWidth core);
std::vector<char> SkipsAbove(const std::vector<AsmStatement>& statements);

// For a line `p` preceded by a skip: the index of the chain's first skip
// (the walk up stops where no further skip is above, or at line 0).
long SkipChainTop(const ProgramLines& lines, long p, CoreWidth core, const MacroNameTest& isMacro,
                  const MacroDefinitions* macros = nullptr);

}  // namespace veldrano::compiler
