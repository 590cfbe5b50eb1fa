#include "veldrano/compiler/statements/block_stacks.h"

#include <algorithm>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/statement_keywords.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// The words that open or close a block, and those END closes.
constexpr std::string_view kBlockWords[] = {"IF", "FOR", "NEXT", "DO", "LOOP", "SELECT", "CASE"};
constexpr std::string_view kEndedWords[] = {"IF", "SELECT", "SUB", "FUNCTION"};

// Closing words as other dialects write them, after END (END LOOP, ENDFOR),
// and the word of ours each stands for.
struct ForeignCloser {
  std::string_view written;
  std::string_view meant;
};
constexpr ForeignCloser kEndedClosers[] = {{"LOOP", "LOOP"}, {"NEXT", "NEXT"}, {"FOR", "NEXT"}, {"DO", "LOOP"}};
// The same written as a word of its own.
constexpr ForeignCloser kOwnClosers[] = {{"WEND", "LOOP"}};

// The second word of a block written run into the first (ENDIF, ENDIFF,
// SELECTCASE): as it is, or doubled.
bool RunInto(std::string_view rest, std::string_view meant) { return rest == meant || IsDoubledWord(rest, meant); }

bool IsEnd(std::string_view word) { return word == "END" || IsDoubledWord(word, "END"); }

}  // namespace

std::optional<MeantBlockWords> MeantBlockWordsOfLine(const std::vector<std::string>& tokens) {
  const auto upper = [&tokens](std::size_t i) { return i < tokens.size() ? vb::UCase(tokens[i]) : std::string(); };
  if (tokens.size() > 1 && tokens[1] == "=") return std::nullopt;
  return MeantBlockWordsOf(upper(0), upper(1), upper(2));
}

std::string MisspelledBlockWordText(const std::string& written, const MeantBlockWords& meant) {
  return written + LoadText(41) + " (" + meant.Spelled() + ")";
}

std::pair<std::string, std::string> MeantLineWords(const std::vector<std::string>& tokens) {
  const std::optional<MeantBlockWords> meant = MeantBlockWordsOfLine(tokens);
  if (meant && !meant->second.empty()) return {meant->first, meant->second};
  return {tokens.empty() ? std::string() : vb::UCase(tokens[0]), tokens.size() > 1 ? vb::UCase(tokens[1]) : std::string()};
}

std::optional<MeantBlockWords> MeantBlockWordsOf(std::string_view word, std::string_view next, std::string_view third) {
  // An assignment, its = glued to the value or not, names a variable.
  if (next.starts_with("=")) return std::nullopt;
  for (std::string_view ended : kEndedWords) {
    if (word.starts_with("END") && RunInto(word.substr(3), ended)) return MeantBlockWords{"END", std::string(ended)};
    if (word == "END" && IsDoubledWord(next, ended)) return MeantBlockWords{"END", std::string(ended), 1, 2};
    if (IsDoubledWord(word, "END") && next == ended) return MeantBlockWords{"END", std::string(ended), 0, 2};
    if (IsEnd(word) && IsEnd(next) && third == ended) return MeantBlockWords{"END", std::string(ended), 0, 3};
  }
  for (const ForeignCloser& closer : kEndedClosers) {
    if (word.starts_with("END") && RunInto(word.substr(3), closer.written)) return MeantBlockWords{std::string(closer.meant)};
    if (IsEnd(word) && next == closer.written) return MeantBlockWords{std::string(closer.meant), "", 0, 2};
  }
  for (const ForeignCloser& closer : kOwnClosers)
    if (word == closer.written) return MeantBlockWords{std::string(closer.meant)};
  if (word.starts_with("SELECT") && RunInto(word.substr(6), "CASE")) return MeantBlockWords{"SELECT", "CASE"};
  if (word == "SELECT" && !next.empty() && next != "CASE") return MeantBlockWords{"SELECT", "CASE", 1, 2};
  for (std::string_view block : kBlockWords)
    if (IsDoubledWord(word, block)) return MeantBlockWords{std::string(block), ""};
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
  bool closes;
};

// The lines that open or close a block, by their first words.
constexpr BlockLine kBlockLines[] = {
    {"IF", "", BlockKind::If, false},         {"END", "IF", BlockKind::If, true},
    {"FOR", "", BlockKind::For, false},       {"NEXT", "", BlockKind::For, true},
    {"DO", "", BlockKind::Do, false},         {"LOOP", "", BlockKind::Do, true},
    {"SELECT", "", BlockKind::Select, false}, {"END", "SELECT", BlockKind::Select, true},
};

const BlockLine* FindBlockLine(std::string_view upper0, std::string_view upper1) {
  for (const BlockLine& w : kBlockLines)
    if (upper0 == w.first && (w.second.empty() || upper1 == w.second)) return &w;
  return nullptr;
}

// The table that marks the blocks of a kind opened by a refused line or
// left open by one.
template <class Stacks>
auto& SaidTable(Stacks& b, BlockKind kind) {
  switch (kind) {
    case BlockKind::If:
      return b.IfRefused;
    case BlockKind::For:
      return b.ForRefused;
    case BlockKind::Do:
      return b.DoRefused;
    case BlockKind::Select:
      break;
  }
  return b.SelectRefused;
}

bool SaidLeftOpen(const BlockStacks& b, const OpenBlock& block) {
  const std::vector<bool>& table = SaidTable(b, block.kind);
  return block.number >= 0 && static_cast<std::size_t>(block.number) < table.size() &&
         table[static_cast<std::size_t>(block.number)];
}

void MarkSaid(BlockStacks& b, const OpenBlock& block) { BlockEntry(SaidTable(b, block.kind), block.number) = true; }

// A block left open by a refused closing line was closed after all, by a
// line below it: that line is the one the refused line stood for, so the
// refused line said the next block of the kind around it, left open. A
// crossing line of another kind may instead have been the line in excess:
// a closing line of its kind that finds no block is owed, and when it comes
// the block around takes its mark back. `at`: where the closed block stood.
void PassOnLeftOpen(BlockStacks& b, const OpenBlock& closed, std::size_t at) {
  const bool crossing = *closed.leftOpenBy != closed.kind;
  if (crossing && !closed.owing) ++b.Nesting.owedClosers[{closed.sub, *closed.leftOpenBy}];
  std::vector<OpenBlock>& open = b.Nesting.open;
  for (std::size_t i = std::min(at, open.size()); i-- > 0;) {
    OpenBlock& outer = open[i];
    if (outer.sub != closed.sub || outer.kind != closed.kind || SaidLeftOpen(b, outer)) continue;
    MarkSaid(b, outer);
    outer.leftOpenBy = closed.leftOpenBy;
    outer.owing = crossing;
    return;
  }
}

// A block a refused line opened as a guess, closed: the line that closed it
// may as well have been the one of the block of its kind around it, which
// left open is then said by the refused line. `at`: where the closed block stood.
void PassOnGuess(BlockStacks& b, const OpenBlock& closed, std::size_t at) {
  std::vector<OpenBlock>& open = b.Nesting.open;
  for (std::size_t i = std::min(at, open.size()); i-- > 0;) {
    OpenBlock& outer = open[i];
    if (outer.sub != closed.sub || outer.kind != closed.kind) continue;
    if (SaidLeftOpen(b, outer)) return;
    MarkSaid(b, outer);
    outer.leftOpenBy = closed.kind;
    return;
  }
}

}  // namespace

void FollowOpenBlocks(BlockStacks& b) {
  BlockNesting& n = b.Nesting;
  for (std::size_t i = n.open.size(); i-- > 0;) {
    if (!ClosedBlock(b, n.open[i])) continue;
    const OpenBlock closed = n.open[i];
    n.open.erase(n.open.begin() + static_cast<std::ptrdiff_t>(i));
    if (closed.leftOpenBy && SaidLeftOpen(b, closed)) PassOnLeftOpen(b, closed, i);
    else if (closed.guessed) PassOnGuess(b, closed, i);
  }
  const auto enter = [&b, &n](BlockKind kind, int32_t number) {
    OpenBlock block{kind, number, n.sub};
    block.guessed = SaidLeftOpen(b, block);
    block.afterOwing = n.owedClosers.contains({n.sub, kind});
    n.open.push_back(block);
  };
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

namespace {

// The texts of each kind of block: one left open where a closing line meets
// it, and a closing line that finds none of its kind open.
struct BlockTexts {
  BlockKind kind;
  int leftOpen;
  int without;
};
constexpr BlockTexts kBlockTexts[] = {
    {BlockKind::If, 15, 63},
    {BlockKind::For, 11, 49},
    {BlockKind::Do, 13, 14},
    {BlockKind::Select, 16, 71},
};

const BlockTexts& TextsOf(BlockKind kind) {
  for (const BlockTexts& texts : kBlockTexts)
    if (texts.kind == kind) return texts;
  throw StatementFailure("a block kind without its texts");
}

}  // namespace

int LeftOpenText(BlockKind kind) { return TextsOf(kind).leftOpen; }

int WithoutBlockText(BlockKind kind) { return TextsOf(kind).without; }

void SayLeftOpen(BlockStacks& b, const OpenBlock& block, BlockKind by) {
  MarkSaid(b, block);
  for (OpenBlock& open : b.Nesting.open)
    if (open.kind == block.kind && open.number == block.number && !open.leftOpenBy) open.leftOpenBy = by;
}

bool TakeOwedCloser(BlockStacks& b, BlockKind kind, bool closes, long line) {
  const auto it = b.Nesting.owedClosers.find({b.Nesting.sub, kind});
  if (it == b.Nesting.owedClosers.end()) {
    // A block an END SUB above left open, said there.
    auto& afterSub = b.Nesting.owedAfterSub;
    const auto owed = std::find_if(afterSub.begin(), afterSub.end(),
                                   [&](const auto& o) { return o.second == kind && o.first < line; });
    if (owed == afterSub.end()) return false;
    if (closes) afterSub.erase(owed);
    return true;
  }
  if (!closes) return true;
  if (--it->second == 0) b.Nesting.owedClosers.erase(it);
  // The crossing line was the one in excess: the block said in its place is open as written.
  std::vector<OpenBlock>& open = b.Nesting.open;
  for (auto block = open.rbegin(); block != open.rend(); ++block) {
    if (block->sub != b.Nesting.sub || !block->owing || block->leftOpenBy != kind) continue;
    BlockEntry(SaidTable(b, block->kind), block->number) = false;
    block->leftOpenBy.reset();
    block->owing = false;
    break;
  }
  return true;
}

void MarkBlockSaid(BlockStacks& b, const OpenBlock& block) { MarkSaid(b, block); }

bool LeftOpenByCrossing(BlockStacks& b, BlockKind kind, bool closes) {
  std::vector<OpenBlock>& open = b.Nesting.open;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (it->sub != b.Nesting.sub || it->kind == kind || it->leftOpenBy != kind || it->owing) continue;
    if (closes) it->owing = true;
    return true;
  }
  return false;
}

void NoteDisplacedNext(BlockStacks& b) { ++b.Nesting.displacedNexts[b.Nesting.sub]; }

bool SayForOfDisplacedNext(BlockStacks& b, const OpenBlock& block) {
  const auto it = b.Nesting.displacedNexts.find(block.sub);
  if (block.kind != BlockKind::For || it == b.Nesting.displacedNexts.end() || SaidLeftOpen(b, block)) return false;
  MarkSaid(b, block);
  if (--it->second == 0) b.Nesting.displacedNexts.erase(it);
  return true;
}

void SayForsOfDisplacedNexts(BlockStacks& b) {
  std::vector<OpenBlock>& open = b.Nesting.open;
  for (auto it = open.rbegin(); it != open.rend(); ++it) SayForOfDisplacedNext(b, *it);
}

void MeetCase(BlockStacks& b) {
  std::vector<OpenBlock>& open = b.Nesting.open;
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (it->sub == b.Nesting.sub && it->kind == BlockKind::Select) {
      it->caseMet = true;
      return;
    }
}

bool BeforeFirstCase(const BlockStacks& b) {
  const OpenBlock* inner = InnermostOpenHere(b);
  return inner && inner->kind == BlockKind::Select && !inner->caseMet;
}

const OpenBlock* LeftOpenInSub(const BlockStacks& b) {
  const std::vector<OpenBlock>& open = b.Nesting.open;
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (it->sub == b.Nesting.sub && !SaidLeftOpen(b, *it)) return &*it;
  return nullptr;
}

void SayOpenInSub(BlockStacks& b) {
  for (OpenBlock& block : b.Nesting.open) {
    if (block.sub != b.Nesting.sub || SaidLeftOpen(b, block)) continue;
    MarkSaid(b, block);
  }
}

void OweCloser(BlockStacks& b, BlockKind kind) { ++b.Nesting.owedClosers[{b.Nesting.sub, kind}]; }

const OpenBlock* CrossedBlock(const BlockStacks& b, const OpenBlock& own) {
  const std::vector<OpenBlock>& open = b.Nesting.open;
  for (auto it = open.rbegin(); it != open.rend() && &*it != &own; ++it)
    if (it->sub == b.Nesting.sub && !SaidLeftOpen(b, *it)) return &*it;
  return nullptr;
}

void SayBlocksInside(BlockStacks& b, const OpenBlock& own) {
  std::vector<OpenBlock>& open = b.Nesting.open;
  for (auto it = open.rbegin(); it != open.rend() && &*it != &own; ++it) {
    if (it->sub != b.Nesting.sub || SaidLeftOpen(b, *it)) continue;
    MarkSaid(b, *it);
    it->leftOpenBy = own.kind;
  }
}

const OpenBlock* OpenForCounting(const BlockStacks& b, const std::string& counter) {
  const std::vector<OpenBlock>& open = b.Nesting.open;
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (it->sub == b.Nesting.sub && it->kind == BlockKind::For && it->number >= 0 &&
        static_cast<std::size_t>(it->number) < b.ForVariable.size() &&
        vb::UCase(b.ForVariable[static_cast<std::size_t>(it->number)].name) == vb::UCase(counter))
      return &*it;
  return nullptr;
}

bool CountsClosedFor(const BlockStacks& b, const std::string& counter) {
  const std::string upper = vb::UCase(counter);
  for (std::size_t n = 0; n < b.ForVariable.size() && n < b.ForClosed.size(); ++n)
    if (b.ForClosed[n] && vb::UCase(b.ForVariable[n].name) == upper) return true;
  return false;
}

std::optional<BlockKind> BlockOfWords(std::string_view upper0, std::string_view upper1) {
  const BlockLine* line = FindBlockLine(upper0, upper1);
  return line ? std::optional<BlockKind>(line->kind) : std::nullopt;
}

bool ClosesBlock(std::string_view upper0, std::string_view upper1) {
  const BlockLine* line = FindBlockLine(upper0, upper1);
  return line && line->closes;
}

std::size_t OneLineStatementAt(const std::vector<std::string>& tokens) {
  const auto upper = [&tokens](std::size_t i) { return i < tokens.size() ? vb::UCase(tokens[i]) : std::string(); };
  // A comment is no statement.
  const auto statementAt = [&tokens](std::size_t i) {
    return i < tokens.size() && !tokens[i].empty() && tokens[i][0] != '\'' ? i : 0;
  };
  const std::string first = upper(0);
  if (first == "ON" && upper(1) == "TIMER") return statementAt(3);
  if (first != "IF") return 0;
  for (std::size_t i = 4; i < tokens.size(); i += 4) {
    const std::string connector = upper(i);
    if (connector == "THEN") return statementAt(i + 1);
    if (connector != "AND" && connector != "OR") return 0;
  }
  return 0;
}

bool IsBlockStatement(std::string_view upper0, std::string_view upper1) {
  if (BlockOfWords(upper0, upper1)) return true;
  if (upper0 == "CASE" || upper0 == "SUB" || upper0 == "FUNCTION") return true;
  return upper0 == "END" && (upper1 == "SUB" || upper1 == "FUNCTION");
}

}  // namespace veldrano::compiler
