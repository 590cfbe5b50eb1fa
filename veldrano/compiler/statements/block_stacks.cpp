#include "veldrano/compiler/statements/block_stacks.h"

#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// The words that open or close a block, and those END closes.
constexpr std::string_view kBlockWords[] = {"IF", "FOR", "NEXT", "DO", "LOOP", "SELECT", "CASE"};
constexpr std::string_view kEndedWords[] = {"IF", "SELECT", "SUB", "FUNCTION"};

// The word with its last letter doubled or more (IFF, NEXTT).
bool Doubled(std::string_view word, std::string_view meant) {
  return word.size() > meant.size() && word.starts_with(meant) &&
         word.find_first_not_of(meant.back(), meant.size()) == std::string_view::npos;
}

// The second word of a block written run into the first (ENDIF, ENDIFF,
// SELECTCASE): as it is, or doubled.
bool RunInto(std::string_view rest, std::string_view meant) { return rest == meant || Doubled(rest, meant); }

}  // namespace

std::optional<MeantBlockWords> MeantBlockWordsOf(std::string_view word, std::string_view next) {
  // An assignment, its = glued to the value or not, names a variable.
  if (next.starts_with("=")) return std::nullopt;
  for (std::string_view ended : kEndedWords) {
    if (word.starts_with("END") && RunInto(word.substr(3), ended)) return MeantBlockWords{"END", std::string(ended)};
    if (word == "END" && Doubled(next, ended)) return MeantBlockWords{"END", std::string(ended), 1};
  }
  if (word.starts_with("SELECT") && RunInto(word.substr(6), "CASE")) return MeantBlockWords{"SELECT", "CASE"};
  if (word == "SELECT" && !next.empty() && next != "CASE") return MeantBlockWords{"SELECT", "CASE", 1};
  for (std::string_view block : kBlockWords)
    if (Doubled(word, block)) return MeantBlockWords{std::string(block), ""};
  return std::nullopt;
}

void PostStatementError(Compiler& c, const std::string& token, int text) {
  AddErrorOrDefect(c, token + LoadText(text));
}

}  // namespace veldrano::compiler
