#include "veldrano/compiler/statements/block_stacks.h"

#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// The words that open or close a block, and those END closes.
constexpr std::string_view kBlockWords[] = {"IF", "FOR", "NEXT", "DO", "LOOP", "SELECT"};
constexpr std::string_view kEndedWords[] = {"IF", "SELECT", "SUB", "FUNCTION"};

}  // namespace

std::optional<MeantBlockWords> MeantBlockWordsOf(std::string_view word) {
  for (std::string_view ended : kEndedWords)
    if (word.size() == 3 + ended.size() && word.starts_with("END") && word.substr(3) == ended)
      return MeantBlockWords{"END", std::string(ended)};
  for (std::string_view block : kBlockWords) {
    if (word.size() <= block.size() || !word.starts_with(block)) continue;
    const char last = block.back();
    if (word.find_first_not_of(last, block.size()) == std::string_view::npos) return MeantBlockWords{std::string(block), ""};
  }
  return std::nullopt;
}

void PostStatementError(Compiler& c, const std::string& token, int text) {
  AddErrorOrDefect(c, token + LoadText(text));
}

}  // namespace veldrano::compiler
