/*
 * Finds which lines stand under a skip instruction and where a run of skips begins. Each line is
 * read as a statement and judged by its mnemonic; one without a mnemonic is passed over, so a
 * comment or lone label does not hide the skip above it. Queries about one line walk upward from
 * it, while the whole-program form goes down once, carrying a flag. Only the upward queries can
 * take a macro that ends in a skip for a skip.
 */
#include "veldrano/compiler/postpass/skip_chain.h"

#include <optional>
#include <set>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/instruction_table.h"

namespace veldrano::compiler {
namespace {

// A line as the assembler reads it: a skip, a line without an instruction
// (blank, a comment, a label alone), or another.
enum class ChainLine { Skip, SteppedOver, Other };

ChainLine ReadChainLine(const std::string& line, CoreWidth core, const MacroNameTest& isMacro,
                        const MacroDefinitions* macros) {
  const AsmStatement s = AssembledStatement(line, core, isMacro);
  if (s.mnemonic.empty()) return ChainLine::SteppedOver;
  if (IsSkipMnemonic(s.mnemonic)) return ChainLine::Skip;
  // With null `macros`, a macro call is Other even if its body ends in a skip.
  return macros && MacroEndsInSkip(*macros, s.mnemonic, core) ? ChainLine::Skip : ChainLine::Other;
}

}  // namespace

bool IsSkipMnemonic(std::string_view token) {
  const std::optional<InstructionKind> kind = KindOf(token);
  return kind && GuardsNextLine(kind->flow);
}

std::vector<AsmStatement> AssembledStatements(const ProgramLines& lines, CoreWidth core) {
  std::vector<AsmStatement> out;
  out.reserve(lines.size());
  std::set<std::string> macros;  // defined above the line, upper case
  const MacroNameTest isMacro = [&macros](const std::string& name) { return macros.contains(name); };
  for (const std::string& line : lines) {
    out.push_back(AssembledStatement(line, core, isMacro));
    // Entered after its own line is read, so a name counts as a macro only from the next line on.
    if (out.back().mnemonic == "MACRO" && !out.back().label.empty()) macros.insert(vb::UCase(out.back().label));
  }
  return out;
}

bool PrecededBySkip(const ProgramLines& lines, long p, CoreWidth core, const MacroNameTest& isMacro,
                    const MacroDefinitions* macros) {
  // `p` may equal the line count, to ask about the end; 0 or a larger `p` gives false.
  for (long k = p - 1; k >= 0 && k < static_cast<long>(lines.size()); --k) {
    const ChainLine line = ReadChainLine(lines[static_cast<std::size_t>(k)], core, isMacro, macros);
    if (line == ChainLine::Skip) return true;
    if (line == ChainLine::Other) return false;
  }
  return false;
}

std::vector<char> SkipsAbove(const ProgramLines& lines, CoreWidth core) {
  return SkipsAbove(AssembledStatements(lines, core));
}

std::vector<char> SkipsAbove(const std::vector<AsmStatement>& statements) {
  std::vector<char> above(statements.size(), 0);
  bool skip = false;
  for (std::size_t k = 0; k < statements.size(); ++k) {
    above[k] = skip ? 1 : 0;
    // The flag passes through unchanged: btfss, a blank line, goto give 0, 1, 1.
    if (statements[k].mnemonic.empty()) continue;
    skip = IsSkipMnemonic(statements[k].mnemonic);
  }
  return above;
}

// Does not check that `p` itself is guarded: under a plain line the result is still p - 1. For
// btfss, btfsc, goto at 0 to 2, p = 2 starts at 1, finds the skip at 0 and returns 0.
long SkipChainTop(const ProgramLines& lines, long p, CoreWidth core, const MacroNameTest& isMacro,
                  const MacroDefinitions* macros) {
  long j = p - 1;
  while (j > 0 && PrecededBySkip(lines, j, core, isMacro, macros)) --j;
  return j < 0 ? 0 : j;
}

}  // namespace veldrano::compiler
