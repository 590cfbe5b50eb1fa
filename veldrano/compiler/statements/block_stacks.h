#pragma once
// Access to the growable tables of BlockStacks and the lines that the block
// statements share.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {

// Entry `index` of a block table, grown to hold it. A negative index (a
// counter driven below zero) is a failure of the statement.
template <class T>
typename std::vector<T>::reference BlockEntry(std::vector<T>& table, long index) {
  if (index < 0) throw StatementFailure("block table index below zero");
  const auto i = static_cast<std::size_t>(index);
  if (i >= table.size()) table.resize(i + 1 + table.size() / 2);
  return table[i];
}

inline BlockStacks& Blocks(Compiler& c) { return c.records.BlockStacks; }

// The counters of a numbered block (FOR, DO): how many are open, the next
// number, the innermost open one and which are closed.
struct NumberedBlocks {
  int32_t& open;
  int32_t& serial;
  int32_t& current;
  std::vector<bool>& closed;
};

// Opens the next block and makes it the innermost; returns its number.
inline int32_t OpenNumberedBlock(NumberedBlocks b) {
  ++b.open;
  const int32_t n = b.serial;
  BlockEntry(b.closed, n) = false;
  b.current = n;
  b.serial = n + 1;
  return n;
}

// Closes the innermost open block; the one around it becomes the innermost.
inline void CloseNumberedBlock(NumberedBlocks b) {
  --b.open;
  BlockEntry(b.closed, b.current) = true;
  while (b.current != 0 && BlockEntry(b.closed, b.current)) --b.current;
}

// Closes open block `n`, innermost or one around it.
inline void CloseNumberedBlockAt(NumberedBlocks b, int32_t n) {
  if (n == b.current) return CloseNumberedBlock(b);
  --b.open;
  BlockEntry(b.closed, n) = true;
}

// The counter of the FOR that the next NEXT closes.
inline const std::string& OpenForCounter(BlockStacks& b) { return BlockEntry(b.ForVariable, b.ForCurrent).name; }

// "        goto    " & target.
inline void AppendGoto(Compiler& c, const std::string& target) { c.out.Line("        goto    " + target); }
inline void AppendClrwdt(Compiler& c) { c.out.Line("        clrwdt"); }

// A block word as users misspell it: END run into the word it closes
// (ENDIF, ENDIFF), SELECT run into CASE (SELECTCASE), its last letter
// doubled or more (NEXTT, DOO, LOOPP, IFF, SELECTT, CASEE), the word after
// END so doubled (END IFF, END FUNCTIONN), END written twice (ENDD IF, END
// END IF), any word after SELECT in place of CASE (SELECT CAS), or a closing
// word as other dialects write it (END LOOP, ENDD NEXT, ENDFOR, END DO,
// WEND). The words meant, upper case, as the line's first one or two words,
// and the token written wrong; nullopt for any other line. The words are
// the line's first three, upper case.
struct MeantBlockWords {
  std::string first;
  std::string second;  // empty for a word of its own
  int misspelled = 0;  // the token written wrong: 0, or 1 (END IFF)
  int written = 1;     // the tokens the words stand for: 1 (ENDIF), 2 (END IFF, END LOOP), 3 (END END IF)
  std::string Spelled() const { return second.empty() ? first : first + " " + second; }
};
std::optional<MeantBlockWords> MeantBlockWordsOf(std::string_view upperWord, std::string_view upperNext = {},
                                                 std::string_view upperThird = {});
// The same of a line's tokens as written; nullopt for an assignment.
std::optional<MeantBlockWords> MeantBlockWordsOfLine(const std::vector<std::string>& tokens);
// The error of a misspelled block word: the token written wrong, then the
// words it meant (ENDD Generic error not managed (LOOP)).
std::string MisspelledBlockWordText(const std::string& written, const MeantBlockWords& meant);
// A line's first words as written, upper case: the two words a misspelled
// block word meant (END FUNCTIONN), or the first two themselves.
std::pair<std::string, std::string> MeantLineWords(const std::vector<std::string>& tokens);

// CurrentLine & " - " & token & text, through AddErrorOrDefect: the block
// statements' checks refuse these forms.
void PostStatementError(Compiler& c, const std::string& token, int text);

// Follows the tables into Nesting after a statement: the blocks it closed
// leave, those it opened enter, in the SUB that holds the line.
void FollowOpenBlocks(BlockStacks& b);

// The innermost block open in the SUB, or the main program, that holds the
// line being compiled: of any kind, or the innermost of `kind`; nullptr when none.
const OpenBlock* InnermostOpenHere(const BlockStacks& b, std::optional<BlockKind> kind = std::nullopt);

// The text of a block left open: 15 for IF, 11 for FOR, 13 for DO, 16 for SELECT.
int LeftOpenText(BlockKind kind);

// The text of a closing line that finds no block of its kind open: 63 for
// END IF, 49 for NEXT, 14 for LOOP, 71 for END SELECT.
int WithoutBlockText(BlockKind kind);

// A block whose closing line was refused where it cannot close it (after
// THEN, as ON TIMER's statement, crossing another block): the block stays
// open for its own closing line, and left open it adds no error, the refused
// line said it. `by`: the kind of the refused line.
void SayLeftOpen(BlockStacks& b, const OpenBlock& block, BlockKind by);

// Whether a closing line of `kind` at `line` that finds no block of its kind
// open, or crosses one, is owed here (see BlockNesting::owedClosers and
// owedAfterSub); one that `closes` pays it.
bool TakeOwedCloser(BlockStacks& b, BlockKind kind, bool closes, long line);
// A closing line of `kind` owed here by a line that said its block missing.
void OweCloser(BlockStacks& b, BlockKind kind);

// A block whose being left open an error said already.
void MarkBlockSaid(BlockStacks& b, const OpenBlock& block);

// Whether a block open here was said left open by a crossing line of
// `kind`, which closed its own block early: a line of that kind that finds
// its block gone, or crosses, stands for that one, the line in excess. One
// that `closes` is owed no more when the said block closes.
bool LeftOpenByCrossing(BlockStacks& b, BlockKind kind, bool closes);

// A NEXT in excess where it stood, said there, noted (see
// BlockNesting::displacedNexts); `SayForOfDisplacedNext` marks `block`, a
// FOR left open, said by one of them, and tells whether one was left.
// `SayForsOfDisplacedNexts` does so for the FORs open in every SUB.
void NoteDisplacedNext(BlockStacks& b);
bool SayForOfDisplacedNext(BlockStacks& b, const OpenBlock& block);
void SayForsOfDisplacedNexts(BlockStacks& b);

// A CASE line met: the innermost SELECT open here has its cases.
void MeetCase(BlockStacks& b);
// Whether the innermost block open here is a SELECT with no CASE line met:
// the line stands where its first CASE should, which the SELECT's error said.
bool BeforeFirstCase(const BlockStacks& b);

// END SUB met while blocks opened in its SUB are open: the innermost not
// said already, or nullptr. `SayOpenInSub` marks them all said at it.
const OpenBlock* LeftOpenInSub(const BlockStacks& b);
void SayOpenInSub(BlockStacks& b);

// A closing line that meets blocks opened inside its own block `own`, still
// open: each is said left open at that line, so that one never closed adds
// no error of its own.
void SayBlocksInside(BlockStacks& b, const OpenBlock& own);

// The innermost block open here inside `own` whose being left open was not
// said already (by a refused line that opened it as a guess, or crossed or
// could not close it): the block a closing line of `own` crosses; nullptr
// when none.
const OpenBlock* CrossedBlock(const BlockStacks& b, const OpenBlock& own);

// The innermost FOR open here whose counter is `counter`; nullptr when none.
const OpenBlock* OpenForCounting(const BlockStacks& b, const std::string& counter);
// Whether `counter` is the counter of a FOR closed already.
bool CountsClosedFor(const BlockStacks& b, const std::string& counter);

// The block a statement's first words open or close, on a line of their own:
// IF, FOR and NEXT, DO and LOOP, SELECT and END SELECT, END IF.
std::optional<BlockKind> BlockOfWords(std::string_view upper0, std::string_view upper1);
// Whether those words close their block: NEXT, LOOP, END IF, END SELECT.
bool ClosesBlock(std::string_view upper0, std::string_view upper1);

// The token at which the statement of a one-line form begins: after the THEN
// of an IF whose conditions are joined by AND or OR, after ON TIMER's period;
// 0 when the line has none (an IF that opens a block).
std::size_t OneLineStatementAt(const std::vector<std::string>& tokens);

// Whether the statement's first words open, close or go on in a block, a SUB
// or a FUNCTION: the block words above, CASE, SUB, FUNCTION, END SUB and END
// FUNCTION. Such a statement stands on a line of its own.
bool IsBlockStatement(std::string_view upper0, std::string_view upper1);

}  // namespace veldrano::compiler
