// Checks of SELECT CASE, SUB, ON TIMER, TIMER and COUNT.
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "veldrano/compiler/core/handler_flags.h"
#include "veldrano/compiler/plans/page_resources.h"
#include "veldrano/compiler/core/port_change_names.h"
#include "veldrano/compiler/core/timer0_names.h"
#include "veldrano/compiler/checks/operand_kinds.h"
#include "veldrano/compiler/checks/prepasses.h"
#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/statements/block_stacks.h"
#include "veldrano/compiler/statements/timing_statements.h"
#include "veldrano/project/device/device_memory_tables.h"

namespace veldrano::compiler {
namespace {

// How far the looks at the lines around a SELECT or CASE go: a source of
// such lines alone costs no more than that each.
constexpr long kLookAhead = 10000;

}  // namespace

bool CaseFollows(Compiler& c, long line) {
  for (long at = line + 1; at <= line + kLookAhead; ++at) {
    if (at >= c.EditorLineCount()) return false;
    // Lines ahead are not trimmed yet: a line of blanks counts as empty.
    const std::string text = vb::Trim(c.EditorLine(at));
    if (text.empty() || text[0] == '\'') continue;
    // A misspelled CASE (CASEE) is refused at its own line.
    const std::string first = vb::UCase(text.substr(0, text.find_first_of(" \t")));
    const std::optional<MeantBlockWords> meant = MeantBlockWordsOf(first);
    return first == "CASE" || (meant && meant->first == "CASE");
  }
  return true;
}

namespace {

// The first statement line after SELECT is a CASE: any other, or none, is
// the SELECT's error, posted with its line number.
void LookAheadForCase(StatementCheck& k) {
  if (!CaseFollows(k.compiler(), k.compiler().CurrentLine)) k.TextOnly(69);
}

// The first two words of a source line, upper case, a misspelled block word
// read as the words it meant.
std::pair<std::string, std::string> SourceWords(Compiler& c, long at) {
  LineTokenList tokens(kLineTokenCount);
  TokenizeStatementLine(vb::Trim(c.EditorLine(at)), tokens);
  const std::string first = vb::UCase(tokens[0]);
  const std::string second = vb::UCase(tokens[1]);
  const std::optional<MeantBlockWords> meant = MeantBlockWordsOfLine(tokens);
  if (!meant) return {first, second};
  return {meant->first, meant->second.empty() ? second : meant->second};
}

// The line of the SELECT that the CASE at `line` belongs to by the order of
// the source, when a SUB's edge lies between them; nullopt otherwise.
std::optional<long> SelectPastEdge(Compiler& c, long line) {
  int depth = 0;
  bool crossed = false;
  for (long at = line - 1; at >= 0 && at >= line - kLookAhead; --at) {
    const auto [first, second] = SourceWords(c, at);
    if (first == "SUB" || (first == "END" && second == "SUB")) crossed = true;
    else if (first == "END" && second == "SELECT") ++depth;
    else if (first == "SELECT" && depth-- == 0) return crossed ? std::optional<long>(at) : std::nullopt;
  }
  return std::nullopt;
}

// Whether an END SELECT that closes no SELECT of the part (a SUB, or the main
// program around its SUBs and FUNCTIONs) follows `line` in that part.
bool EndSelectFollowsInPart(Compiler& c, long line, bool inSub) {
  int depth = 0;
  bool skipping = false;
  for (long at = line + 1; at < c.EditorLineCount() && at <= line + kLookAhead; ++at) {
    const auto [first, second] = SourceWords(c, at);
    const bool ends = first == "END" && (second == "SUB" || second == "FUNCTION");
    if (inSub && ends) return false;
    skipping = skipping || first == "SUB" || first == "FUNCTION";
    if (skipping) {
      skipping = !ends;
      continue;
    }
    if (first == "SELECT") ++depth;
    else if (first == "END" && second == "SELECT" && depth-- == 0) return true;
  }
  return false;
}

// A CASE whose SELECT lies across a SUB's edge is said by that SELECT's own
// error (no CASE after it), or by the END SELECT after the CASE that closes
// nothing in its part.
bool CaseSaidAcrossEdge(StatementCheck& k) {
  Compiler& c = k.compiler();
  const std::optional<long> select = SelectPastEdge(c, c.CurrentLine);
  return select && (!CaseFollows(c, *select) ||
                    EndSelectFollowsInPart(c, c.CurrentLine, k.records().BlockStacks.Nesting.sub >= 0));
}

void StepDepth(StatementCheck& k, int step) {
  int16_t& depth = k.records().SelectOpenCount;
  const int next = depth + step;
  if (next > std::numeric_limits<int16_t>::max() || next < std::numeric_limits<int16_t>::min())
    throw CheckFailure("SELECT count overflows");
  depth = static_cast<int16_t>(next);
}

// Whether the name is one of the interrupt flags that the Interrupt window
// lists for some device (upper case); its pin selections IOC0 to IOC7 are no flags.
bool IsInterruptFlagName(const std::string& upper) {
  static const std::unordered_set<std::string> names = [] {
    std::unordered_set<std::string> out;
    auto catalogue = std::make_unique<InterruptFlagCatalogue>();
    FillInterruptFlagCatalogue(*catalogue);
    for (const auto& source : *catalogue)
      for (const auto& family : source)
        for (const std::string& name : family)
          if (!name.empty() && !IsChangePinSelection(name)) out.insert(name);
    return out;
  }();
  return names.count(upper) != 0;
}

// What SELECT CASE, CASE and END SELECT give their emitter.
CaseLine ReadCaseLine(StatementCheck& k) {
  const std::string word = k.Upper(0);
  if (word == "SELECT") return {CaseForm::Select, ValueOperandAt(k, 2)};
  if (word != "CASE") return {CaseForm::End};
  if (k.Upper(1) == "ELSE") return {CaseForm::Else};
  return {CaseForm::Is, {}, k.Tok(2), ValueOperandAt(k, 3)};
}

}  // namespace

void CheckSelectCase(StatementCheck& k) {
  k.compiler().checked.caseLine = ReadCaseLine(k);
  const std::string word = k.Upper(0);
  if (word == "SELECT") {
    StepDepth(k, 1);
    // The cases compare a variable or a bit: a constant makes every CASE a
    // condition of two constants, refused here rather than at each CASE.
    if (k.Literal(2).IsConstant()) k.TokenFirst(k.Tok(2), 37);
    else CheckOperandDefined(k, 2);
    LookAheadForCase(k);
  } else if (word == "CASE") {
    BlockStacks& b = k.records().BlockStacks;
    MeetCase(b);
    const OpenBlock* own = InnermostOpenHere(b, BlockKind::Select);
    if (!own && CaseSaidAcrossEdge(k)) {
      k.compiler().StatementErrorFlag = true;
      return;
    }
    // A crossing END SELECT closed the SELECT of this CASE early, said.
    if (TakeOwedCloser(b, BlockKind::Select, false, k.compiler().CurrentLine) ||
        LeftOpenByCrossing(b, BlockKind::Select, false)) {
      k.compiler().StatementErrorFlag = true;
      k.compiler().checked.owedCloser = true;
      return;
    }
    // CASE ELSE ends the cases of a SELECT that was compiled: a CASE after it,
    // inside another block of that case or not, is the first of a SELECT
    // whose SELECT CASE line is missing, and keeps that SELECT's block.
    if (own && BlockEntry(b.SelectElseSeen, own->number) && !BlockEntry(b.SelectRefused, own->number)) {
      k.compiler().checked.caseOpensSelect = true;
      return k.TextOnly(70);
    }
    if (!InItsBlock(k, BlockKind::Select, BlockReach::GoesOn, 70)) return;
    const std::string form = k.Upper(1);
    if (form.empty()) k.TextOnly(79);
    else if (form != "ELSE" && form != "IS") k.TokenFirst(k.Tok(1), 8);
    else if (form != "ELSE") CheckOperandDefined(k, 3);
    // The case compares the open SELECT's variable (none when that was refused).
    if (form == "IS" && !k.compiler().StatementErrorFlag) {
      const OperandValue selector = BlockEntry(b.SelectSelector, b.SelectCurrent);
      if (!selector.name.empty() && k.Literal(3).IsConstant() && !ConditionConstantFits(k, k.Literal(3), selector.name))
        k.TokenFirst(k.Tok(3), 21);
      else if (!selector.name.empty() && !ConditionWritten(k, selector, k.Tok(2), ValueOperandAt(k, 3))) k.TextOnly(37);
    }
  } else if (word == "END") {
    StepDepth(k, -1);
    InItsBlock(k, BlockKind::Select, BlockReach::Closes, 71);
  }
}

void CheckSub(StatementCheck& k) {
  CompilerRecords& records = k.records();
  const int16_t open = records.OpenSubIndex;
  k.compiler().checked.subName = k.Tok(1);
  if (k.Upper(0) == "END") {
    // END SUB closes the blocks its SUB opened: one still open, not said
    // already, is said here with its text, the innermost.
    BlockStacks& b = records.BlockStacks;
    SayForsOfDisplacedNexts(b);
    if (const OpenBlock* left = LeftOpenInSub(b)) {
      k.TextOnly(LeftOpenText(left->kind));
      SayOpenInSub(b);
    }
    if (records.RefusedSubsOpen > 0) {
      --records.RefusedSubsOpen;
      k.compiler().checked.endsRefusedSub = true;
    } else if (open == kNoOpenSub) {
      k.TextOnly(66);
    }
    return;
  }
  // SUB flag, and nothing after it: a refused heading still owes its END SUB.
  if (k.Empty(1)) k.TextOnly(79);
  else if (!k.Empty(2)) k.TokenFirst(k.Tok(2), 8);
  if (k.compiler().StatementErrorFlag) {
    if (records.RefusedSubsOpen < std::numeric_limits<int16_t>::max()) ++records.RefusedSubsOpen;
    return;
  }
  if (open != kNoOpenSub) k.TextOnly(65);
  bool known = false;
  // Known by any name of its flag: the second handler of a flag is refused once, with 77.
  for (const std::string& entry : records.InterruptTable)
    known = known || (!entry.empty() && SameHandlerFlag(k.compiler(), entry, k.Tok(1)));
  // A flag that a page owns was refused once as the SUB's second owner: the
  // SUB stays refused down to its END SUB, with no further error.
  const bool pageOwned = PageOwnsFlag(k.compiler(), k.Tok(1));
  known = known && !pageOwned;
  if (!known && !pageOwned) k.TokenFirst(k.Tok(1), 67);
  // A bit that is no interrupt flag (a pin, a BIT variable) is never called.
  const bool flag = k.IsBit(k.Tok(1)) && IsInterruptFlagName(k.Upper(1));
  if (!flag && !EmptyAfterRefusal(k, 1)) k.TokenFirst(k.Tok(1), 45);
  if (open != kNoOpenSub || !known || !flag) {
    if (records.RefusedSubsOpen < std::numeric_limits<int16_t>::max()) ++records.RefusedSubsOpen;
  } else if (!k.model().AnyInterruptEnabled || !HasCalledHandler(k.compiler(), k.Tok(1))) {
    // Its interrupt is not ticked: the routine never calls it.
    k.Notice(78);
  }
}

// The compile leaves a FUNCTION out down to its END FUNCTION: one that is
// checked closes none, unless a FUNCTION refused inside a SUB owes it.
void CheckEndFunction(StatementCheck& k) {
  Compiler& c = k.compiler();
  if (c.SourceLineEndsSubsFunction(c.CurrentLine)) return;
  k.TokenFirst(k.Tok(0) + " " + k.Tok(1), 8);
}

void CheckTimer(StatementCheck& k) {
  bool hasFlag = false;
  for (std::string_view flag : kTimer0FlagNames) hasFlag = k.IsBit(flag) || hasFlag;
  if (!hasFlag) {
    k.TextOnly(74);
    return;
  }
  if (k.Upper(0) == "TIMER") {
    const std::string word = k.Upper(1);
    if (word == "ON" || word == "OFF") {
      if (!k.records().OnTimerWritten) k.TextOnly(3);
    } else {
      k.TextOnly(54);
    }
    return;
  }
  // A refused ON TIMER still chooses the prescaler of the TIMER ON below it.
  k.records().OnTimerWritten = true;
  // A second ON TIMER, or one beside another owner of timer 0's flag, is
  // the error the scan of the handlers gave it, and builds nothing.
  if (k.compiler().causesPosted.contains(SecondOwnerCause(k.compiler().CurrentLine))) {
    k.compiler().StatementErrorFlag = true;
    return;
  }
  // Its handler is a SUB of its own, which no SUB may hold. Inside ON TIMER's
  // own handler it is the timer's second handler, which the scan of the
  // handlers refused (77).
  const long open = k.records().OpenSubIndex;
  const bool ownHandler = k.compiler().onTimerSlot >= 0 && open == k.compiler().onTimerSlot;
  if ((open != kNoOpenSub && !ownHandler) || k.records().RefusedSubsOpen > 0) k.TextOnly(65);
  // Milliseconds: a plain decimal number above 0, named as written; then the
  // statement it runs, which a label is not.
  if (k.PlainDecimal(2).value_or(0) == 0 && !k.Empty(2)) k.TokenFirst(k.Tok(2), 54);
  else if (const std::string_view label = LabelOfFirstWord(k.Tok(3)); !label.empty())
    k.TokenFirst(std::string(label), 8);
  // It runs inside the interrupt routine, which it may not leave.
  else if (LeavesHandler(k, 3)) k.TextOnly(87);
  else if (k.Empty(2) || k.Empty(3) || k.Empty(4)) k.TextOnly(54);
  if (!k.compiler().StatementErrorFlag && !OnTimerReaches(k.compiler(), k.PlainDecimal(2))) k.TextOnly(72);
}

// The counter's number is the operand reader's to refuse.
void CheckCount(StatementCheck& k) {
  const std::optional<int64_t> value = k.Number(1);
  if (!value || *value > 3) return;
  const std::size_t counter = StatementCheck::TableIndex(static_cast<double>(*value), k.model().CounterSettings.size());
  if (k.model().CounterSettings[counter].ENABLE == 0) {
    k.TextOnly(19);
    return;
  }
  const std::string word = k.Upper(2);
  if (word != "ON" && word != "OFF" && word != "RESET") k.TextOnly(41);
}

// The waits of PAUSE and SLEEP, of an amount their places took (1 or more).
void CheckPause(StatementCheck& k) {
  const std::optional<int64_t> us = k.PlainDecimal(1);
  if (us && *us >= 1 && !PauseFits(k.compiler(), std::to_string(*us))) k.TokenFirst(k.Upper(0), 35);
}

void CheckSleep(StatementCheck& k) {
  const std::optional<int64_t> us = k.PlainDecimal(1);
  if (us && *us >= 1 && !SleepFits(k.compiler(), std::to_string(*us))) k.TextOnly(33);
}

}  // namespace veldrano::compiler
