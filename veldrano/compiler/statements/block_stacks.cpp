#include "veldrano/compiler/statements/block_stacks.h"

#include <algorithm>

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

namespace {

bool Closed(const std::vector<bool>& table, int32_t n) {
  return n >= 0 && static_cast<std::size_t>(n) < table.size() && table[static_cast<std::size_t>(n)];
}

bool ClosedBlock(const BlockStacks& b, const OpenBlock& block) {
  switch (block.kind) {
    case BlockKind::If:
      return block.number >= b.IfDepth;
    case BlockKind::For:
      return Closed(b.ForClosed, block.number);
    case BlockKind::Do:
      return Closed(b.DoClosed, block.number);
    case BlockKind::Select:
      return Closed(b.SelectClosed, block.number);
  }
  return true;
}

struct BlockLine {
  std::string_view first;
  std::string_view second;  // empty: any
  BlockKind kind;
};

// The lines that open or close a block, by their first words.
constexpr BlockLine kBlockLines[] = {
    {"IF", "", BlockKind::If},         {"END", "IF", BlockKind::If},         {"FOR", "", BlockKind::For},
    {"NEXT", "", BlockKind::For},      {"DO", "", BlockKind::Do},            {"LOOP", "", BlockKind::Do},
    {"SELECT", "", BlockKind::Select}, {"END", "SELECT", BlockKind::Select},
};

}  // namespace

void FollowOpenBlocks(BlockStacks& b) {
  BlockNesting& n = b.Nesting;
  std::erase_if(n.open, [&b](const OpenBlock& block) { return ClosedBlock(b, block); });
  const auto enter = [&n](BlockKind kind, int32_t number) { n.open.push_back({kind, number, n.sub}); };
  for (; n.fors < b.ForSerial; ++n.fors)
    if (!Closed(b.ForClosed, n.fors)) enter(BlockKind::For, n.fors);
  for (; n.dos < b.DoSerial; ++n.dos)
    if (!Closed(b.DoClosed, n.dos)) enter(BlockKind::Do, n.dos);
  // SELECT numbers start at 1.
  while (n.selects < b.SelectSerial)
    if (!Closed(b.SelectClosed, ++n.selects)) enter(BlockKind::Select, n.selects);
  const auto ifs = std::count_if(n.open.begin(), n.open.end(), [](const OpenBlock& o) { return o.kind == BlockKind::If; });
  for (auto depth = static_cast<int32_t>(ifs); depth < b.IfDepth; ++depth) enter(BlockKind::If, depth);
}

const OpenBlock* InnermostOpenHere(const BlockStacks& b, std::optional<BlockKind> kind) {
  const std::vector<OpenBlock>& open = b.Nesting.open;
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (it->sub == b.Nesting.sub && (!kind || it->kind == *kind)) return &*it;
  return nullptr;
}

int LeftOpenText(BlockKind kind) {
  switch (kind) {
    case BlockKind::If:
      return 15;
    case BlockKind::For:
      return 11;
    case BlockKind::Do:
      return 13;
    case BlockKind::Select:
      return 16;
  }
  return 41;
}

std::optional<BlockKind> BlockOfWords(std::string_view upper0, std::string_view upper1) {
  for (const BlockLine& w : kBlockLines)
    if (upper0 == w.first && (w.second.empty() || upper1 == w.second)) return w.kind;
  return std::nullopt;
}

bool IsBlockStatement(std::string_view upper0, std::string_view upper1) {
  if (BlockOfWords(upper0, upper1)) return true;
  if (upper0 == "CASE" || upper0 == "SUB" || upper0 == "FUNCTION") return true;
  return upper0 == "END" && (upper1 == "SUB" || upper1 == "FUNCTION");
}

}  // namespace veldrano::compiler
