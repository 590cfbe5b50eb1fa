#include "veldrano/compiler/compile/statement_dispatcher.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/checks/prepasses.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/core/asm_lines.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/statement_keywords.h"
#include "veldrano/compiler/core/symbol_places.h"
#include "veldrano/compiler/expr/assignment.h"
#include "veldrano/compiler/statements/block_stacks.h"
#include "veldrano/compiler/core/element_index.h"
#include "veldrano/project/device/array_operand.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr std::string_view kDefectText = " Internal error of the compiler: ";

bool EndsWithColon(const std::string& token) { return !token.empty() && token.back() == ':'; }

bool BeginsWithQuote(const std::string& token) { return !token.empty() && token[0] == '\''; }

// The first token at or after which a word that begins with a quote is a
// comment: where the statement reads no further operand ('one', '').
std::size_t CommentToken(Compiler& c, LineKey key) {
  const auto& tokens = c.LineTokens(key);
  const std::size_t none = tokens.size();
  // In an assignment a quote where the operator goes, or after the last
  // operand, begins a comment; an operand in quotes is a character constant.
  if (tokens[1] == "=") {
    const AssignmentLayout at = ReadAssignmentLayout(tokens);
    const std::size_t op = static_cast<std::size_t>(at.op);
    if (op < none && BeginsWithQuote(tokens[op])) return op;
    for (std::size_t i = static_cast<std::size_t>(at.rest); i < none; ++i)
      if (BeginsWithQuote(tokens[i])) return i;
    return none;
  }
  const StatementRow* row = FindStatementRow(vb::LCase(tokens[0]));
  if (!row) return EndsWithColon(tokens[0]) ? 1 : none;
  int reads = kReadsAll;
  try {
    StatementCheck k(c, key);
    reads = FindStatementCase(*row, tokens[1]).reads.Of(k);
  } catch (const std::exception&) {
    return none;  // the check reports what it cannot read
  }
  return reads >= 1 && static_cast<std::size_t>(reads) < none ? static_cast<std::size_t>(reads) : none;
}

// Statements whose words after the keyword name labels or SUBs.
constexpr std::array<std::string_view, 5> kLabelStatements = {"goto", "call", "sub", "end", "function"};

// The names of the statement as declared: not the keyword, not the name a
// DIM declares, nor labels, SUB names and ASM text.
void SpellStatementNames(Compiler& c, LineKey key) {
  auto& tokens = c.LineTokens(key);
  if (tokens[0].empty() || BeginsWithQuote(tokens[0])) return;
  if (IsAsmLine(tokens[0])) return;
  const std::string keyword = vb::LCase(tokens[0]);
  if (std::find(kLabelStatements.begin(), kLabelStatements.end(), keyword) != kLabelStatements.end()) return;
  if (keyword == "dim") SpellNamesAsDeclared(c, tokens, 2);
  else SpellNamesAsDeclared(c, tokens, FindStatementRow(keyword) ? 1 : 0);
}

// A comment written as one quoted word after the operands ends the statement.
void DropTrailingComment(Compiler& c, LineKey key) {
  auto& tokens = c.LineTokens(key);
  if (tokens.empty() || BeginsWithQuote(tokens[0]) || IsAsmLine(tokens[0])) return;
  const std::size_t at = CommentToken(c, key);
  if (at >= tokens.size() || !BeginsWithQuote(tokens[at])) return;
  for (std::size_t i = at; i < tokens.size(); ++i) tokens[i].clear();
}

// Blanks separate the words of a line, so an element written with blanks
// inside its brackets (t( 1 ), t(1 )) is no element: refused as a whole,
// with 90, once for the line. A DIM name whose bracket is never closed is
// a name badly written, which DIM's check refuses.
bool RefusedSplitElement(StatementCheck& k) {
  const bool closedOnly = k.Lower(0) == "dim";
  for (int i = 0; i < kLineTokenCount; ++i) {
    const std::string& word = k.Tok(i);
    if (word.empty() || word[0] == '"' || word[0] == '\'') continue;
    const std::size_t open = word.find('(');
    if (open == std::string::npos || open == 0 || word.find(')', open) != std::string::npos) continue;
    std::string element = word;
    bool closed = false;
    for (int j = i + 1; j < kLineTokenCount && !k.Empty(j) && !closed; ++j) {
      element += " " + k.Tok(j);
      closed = k.Tok(j).find(')') != std::string::npos;
    }
    if (closedOnly && !closed) return false;
    k.Post(element + " " + LoadText(90));
    return true;
  }
  return false;
}

// An element of a variable with a word glued to its bracket is refused as a
// name not defined, once for the line, before any statement reads it. A
// DIM's name and a label are judged by their own checks.
bool RefusedGluedElement(StatementCheck& k) {
  if (k.Lower(0) == "dim") return false;
  for (int i = 0; i < kLineTokenCount; ++i) {
    const std::string& word = k.Tok(i);
    if (word.empty() || word[0] == '"' || word[0] == '\'' || !GluedAfterElement(word)) continue;
    const std::string base = word.substr(0, word.find('('));
    if (!k.IsRegister(base) && !k.IsBit(base)) continue;
    k.TokenBlank(word, 6);
    return true;
  }
  return false;
}

// Whether the word at `i` is the second word of its statement's form, as
// a case of the row of the word before it names it (ON TIMER, TIMER OFF).
bool FormWordAt(const std::vector<std::string>& tokens, const std::vector<bool>& begins, std::size_t i) {
  if (i == 0 || !begins[i - 1]) return false;
  const StatementRow* row = FindStatementRow(vb::LCase(tokens[i - 1]));
  return row && !FindStatementCase(*row, tokens[i]).token1.empty();
}

// Whether a word of the line, or an element's index, names a name whose DIM
// was refused: W too, which the program declared as its own. A statement's
// keyword where a statement begins (the line's first word, the word after
// THEN or ON TIMER's period), and the second word of its form (ON TIMER), is
// the statement's word, unless an
// assignment or an element names it (count = .5, count(1)); elsewhere it is
// an operand (INC count, IF count = .1 THEN).
bool NamesRefusedName(const Compiler& c, const std::vector<std::string>& tokens) {
  if (c.refusedNames.empty()) return false;
  const auto refused = [&c](const std::string& word) { return c.refusedNames.count(vb::UCase(word)) != 0; };
  std::vector<bool> begins(tokens.size());
  std::vector<std::string> rest = tokens;
  for (std::size_t at = 0; at < begins.size();) {
    begins[at] = true;
    const std::size_t next = OneLineStatementAt(rest);
    if (next == 0) break;
    at += next;
    rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(next));
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& word = tokens[i];
    if (word.empty() || word[0] == '"' || word[0] == '\'') continue;
    const bool assigned = i + 1 < tokens.size() && tokens[i + 1] == "=";
    if ((begins[i] || FormWordAt(tokens, begins, i)) && !assigned && IsStatementKeyword(word)) continue;
    if (refused(StripArrayIndex(word)) || (IsArrayRef(word) && refused(GetArrayIndex(word)))) return true;
  }
  return false;
}

// A line that names a name whose DIM was refused is refused for that DIM,
// with no error of its own: built, it would write what the name means to the
// chip (`status = .1`), or a name with no room. A DIM's own name is judged again.
bool RefusedForItsName(StatementCheck& k) {
  Compiler& c = k.compiler();
  if (k.Lower(0) == "dim" || !NamesRefusedName(c, k.Tokens())) return false;
  c.StatementErrorFlag = true;
  c.checked.rowCheckSkipped = true;
  return true;
}

// A line refused for its first word (no statement begins so, or a block word
// misspelled) where a SELECT's first CASE should stand: the SELECT's error
// said it. A closing line so written is in excess there, as one written
// right: it closes nothing, or, with no CASE below, its own block.
bool SaidBySelect(StatementCheck& k, const std::optional<MeantBlockWords>& meant) {
  Compiler& c = k.compiler();
  const BlockStacks& b = k.records().BlockStacks;
  if (!BeforeFirstCase(b) || (meant && meant->first == "CASE")) return false;
  c.StatementErrorFlag = true;
  const std::string second = meant && meant->second.empty() ? k.Upper(meant->written) : (meant ? meant->second : "");
  const std::optional<BlockKind> kind = meant ? BlockOfWords(meant->first, second) : std::nullopt;
  if (kind && ClosesBlock(meant->first, second) && (CaseFollows(c, c.CurrentLine) || !InnermostOpenHere(b, *kind)))
    c.checked.owedCloser = true;
  return true;
}

void RunCheck(StatementCheck& k) {
  if (RefusedSplitElement(k) || RefusedGluedElement(k)) return;
  if (EndsWithColon(k.Tok(0))) CheckLabel(k);
  if (k.Tok(1) == "=") {
    if (RefusedForItsName(k)) return;
    CheckAssignment(k);
    return;
  }
  // A block word misspelled is named, with the words it meant.
  if (const std::optional<MeantBlockWords> meant = MeantBlockWordsOfLine(k.Tokens())) {
    if (SaidBySelect(k, meant)) return;
    return k.Post(MisspelledBlockWordText(k.Tok(meant->misspelled), *meant));
  }
  if (const StatementRow* row = FindStatementRow(k.Lower(0))) {
    const StatementCase& sub = FindStatementCase(*row, k.Tok(1));
    // A statement whose page is off is refused by that alone.
    if (!CheckSetUpNeed(k, sub.need) || RefusedForItsName(k)) return;
    // One the owners' check refused has its error and writes nothing.
    if (k.compiler().causesPosted.contains(RefusedOwnerCause(k.compiler().CurrentLine))) {
      k.compiler().StatementErrorFlag = true;
      return;
    }
    if (sub.check) sub.check(k);
    if (k.compiler().StatementErrorFlag) return;
    k.compiler().operands = ReadOperands(k, sub.operands);
    if (k.compiler().StatementErrorFlag) return;
    RefuseTokensFrom(k, sub.reads.Of(k), 8);
    if (sub.builds && !k.compiler().StatementErrorFlag) sub.builds(k);
    return;
  }
  if (EndsWithColon(k.Tok(0)) || SaidBySelect(k, std::nullopt)) return;
  // No statement begins so: the word is named (INCC).
  k.TokenFirst(k.Tok(0), 41);
}

// A misspelled block word (ENDIF, NEXTT, END IFF) is read as the words it
// meant, for its block alone: the line is refused, its row's check not run.
void ReadAsMeantBlockWords(Compiler& c, LineKey key) {
  auto& tokens = c.LineTokens(key);
  const std::optional<MeantBlockWords> meant = MeantBlockWordsOfLine(tokens);
  if (!meant) return;
  c.checked.rowCheckSkipped = true;
  // The words meant stand in place of the tokens written for them.
  const std::size_t size = tokens.size();
  tokens.erase(tokens.begin(), tokens.begin() + std::min<std::ptrdiff_t>(meant->written, static_cast<std::ptrdiff_t>(size)));
  if (!meant->second.empty()) tokens.insert(tokens.begin(), meant->second);
  tokens.insert(tokens.begin(), meant->first);
  tokens.resize(size);
}

void KeepBlockOfRefused(StatementCheck& k, LineKey key);

// A line refused for the block word of its one-line statement (after THEN,
// as ON TIMER's statement), written right or misspelled (WEND, ENDIF): a
// word that opens keeps its block as on a line of its own, so that the
// block's other lines add no error; one that closes leaves its block to the
// block's own closing line, and said. The IF row keeps the FOR and IF after
// THEN, after one-line IFs after THEN too.
void KeepBlockOfOneLineStatement(Compiler& c, LineKey key) {
  std::vector<std::string> tokens = c.LineTokens(key);
  std::size_t at = OneLineStatementAt(tokens);
  if (at == 0) return;
  // The statement after the THEN of one-line IFs after THEN, each in the other.
  const bool ifRow = vb::UCase(tokens[0]) == "IF";
  while (ifRow && vb::UCase(tokens[at]) == "IF") {
    const std::size_t inner =
        OneLineStatementAt(std::vector<std::string>(tokens.begin() + static_cast<std::ptrdiff_t>(at), tokens.end()));
    if (inner == 0) break;
    at += inner;
  }
  std::vector<std::string> statement(tokens.begin() + static_cast<std::ptrdiff_t>(at), tokens.end());
  const std::optional<MeantBlockWords> meant = MeantBlockWordsOfLine(statement);
  const std::string word = meant ? meant->first : vb::UCase(statement[0]);
  const std::string next = meant ? meant->second : statement.size() > 1 ? vb::UCase(statement[1]) : std::string();
  const std::optional<BlockKind> kind = BlockOfWords(word, next);
  if (!kind || (ifRow && !meant && (word == "IF" || word == "FOR"))) return;
  if (ClosesBlock(word, next)) {
    BlockStacks& b = c.records.BlockStacks;
    if (const OpenBlock* open = InnermostOpenHere(b, *kind)) SayLeftOpen(b, *open, *kind);
    return;
  }
  c.SetLineTokens(std::move(statement));
  c.checked.rowCheckSkipped = true;
  StatementCheck inner(c, key);
  KeepBlockOfRefused(inner, key);
  c.SetLineTokens(std::move(tokens));
}

// A refused block line still opens or closes its block, so that its
// partner is not refused for it.
void KeepBlockOfRefused(StatementCheck& k, LineKey key) {
  // An owed closing line stands for the line in excess above it: it closes nothing.
  if (k.compiler().checked.owedCloser) return;
  ReadAsMeantBlockWords(k.compiler(), key);
  KeepBlockOfOneLineStatement(k.compiler(), key);
  const StatementRow* row = FindStatementRow(k.Lower(0));
  if (!row) return;
  const StatementCase& sub = FindStatementCase(*row, k.Tok(1));
  if (sub.refused) sub.refused(k);
}

// Labels and assignments: the tests after the statement table.
void FallBack(Compiler& c, LineKey key) {
  if (EndsWithColon(c.Token(0, key))) EmitLabel(c);
  if (c.Token(1, key) == "=") CompileAssignment(c);
}

void Generate(Compiler& c, LineKey key) {
  const StatementRow* row = FindStatementRow(vb::LCase(c.Token(0, key)));
  if (row) {
    const StatementCase& sub = FindStatementCase(*row, c.Token(1, key));
    if (sub.emit) sub.emit(c);
    if (!row->thenFallBack) return;
  }
  FallBack(c, key);
}

void Dispatch(Compiler& c, LineKey key) {
  DropTrailingComment(c, key);
  SpellStatementNames(c, key);
  {
    StageScope checking(c, StatementStage::Check);
    CheckStatement(c);
  }
  if (c.StatementErrorFlag) {
    StatementCheck k(c, key);
    KeepBlockOfRefused(k, key);
    return;
  }
  // The check refuses every form its generator cannot build, so a failure
  // of the generator is a defect of the compiler: one error at the line that
  // says so, which the tests see among the generators' posts.
  StageScope generating(c, StatementStage::Generate);
  try {
    Generate(c, key);
  } catch (const std::exception& e) {
    AddError(c, c.CurrentLine, std::string(kDefectText) + e.what());
  }
}


}  // namespace

void CheckStatement(Compiler& c) {
  c.StatementErrorFlag = false;
  c.operands.Clear();
  c.checked = {};
  c.judgedElements.clear();
  const LineKey key;
  auto& tokens = c.LineTokens(key);
  if (tokens.size() != static_cast<std::size_t>(kLineTokenCount)) tokens.resize(kLineTokenCount);
  const std::string& t0 = tokens[0];
  if (IsAsmLine(t0) || (!t0.empty() && t0[0] == '\'')) return;
  StatementCheck k(c, key);
  try {
    RunCheck(k);
  } catch (const std::exception&) {
    // Any failure ends the check with the generic line, unless the line is
    // refused already: the failure is then what the error left behind.
    if (!c.StatementErrorFlag) k.TextOnly(41);
  }
}

void DispatchStatement(Compiler& c) {
  const LineKey key;
  auto& tokens = c.LineTokens(key);
  if (tokens.size() != kLineTokenCount) tokens.resize(kLineTokenCount);
  c.io.progress.ProcessEvents();
  if (c.CurrentLine <= c.EditorLineCount() - 1) c.io.windows.SetHighlightedLine(c.CurrentLine);
  c.io.progress.ProcessEvents();
  // A failure inside the line's reading or its check ends the statement
  // with the generic failure line, counted as an error.
  try {
    Dispatch(c, key);
  } catch (const std::exception&) {
    AddError(c, c.CurrentLine, LoadText(41));
  }
  FollowOpenBlocks(c.records.BlockStacks);
  // The SELECT a CASE line opened for its missing heading has that case.
  if (c.checked.caseOpensSelect) MeetCase(c.records.BlockStacks);
}

void CompileStatementTokens(Compiler& c, std::vector<std::string> tokens) {
  c.SetLineTokens(std::move(tokens));
  DispatchStatement(c);
}

}  // namespace veldrano::compiler
