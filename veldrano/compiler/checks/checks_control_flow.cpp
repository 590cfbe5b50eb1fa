// Checks of IF, END IF, FOR, NEXT, DO, LOOP and EXIT.
#include <string>

#include "veldrano/compiler/checks/operand_kinds.h"
#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/core/statement_keywords.h"
#include "veldrano/compiler/expr/comparison_generator.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/statements/block_stacks.h"

namespace veldrano::compiler {
namespace {

bool IsRegisterOrLiteral(StatementCheck& k, int i) {
  return k.Literal(i).IsConstant() || k.IsRegister(k.Tok(i));
}

// An operand of FOR that is not defined, or missing: then the word before
// its place is named (STEP, TO).
void RefuseOperand(StatementCheck& k, int i) {
  if (k.Empty(i)) k.TokenFirst(k.Tok(i - 1), 79);
  else k.TokenFirst(k.Tok(i), 6);
}

// The word at i, or "" past the line's last.
std::string WordAt(StatementCheck& k, int i) { return i < kLineTokenCount ? k.Tok(i) : std::string(); }
std::string UpperAt(StatementCheck& k, int i) { return i < kLineTokenCount ? k.Upper(i) : std::string(); }

// The conditions of an IF line, group by group up to the first connector
// that is not AND or OR, and the statement after THEN.
IfLine ReadIfLine(StatementCheck& k) {
  IfLine line;
  for (int o = 0;; o += 4) {
    if (o + 4 >= kLineTokenCount) {
      line.pastLine = true;
      return line;
    }
    line.conditions.push_back(
        {{ValueOperandAt(k, o + 1), k.Tok(o + 2), ValueOperandAt(k, o + 3)}, k.Tok(o + 4), WordAt(k, o + 5)});
    const std::string connector = k.Upper(o + 4);
    if (connector == "THEN") {
      for (int i = o + 5; i < kLineTokenCount; ++i) line.afterThen.push_back(k.Tok(i));
      return line;
    }
    if (connector != "AND" && connector != "OR") return line;
  }
}

}  // namespace

bool BareWordAfterThen(StatementCheck& k, int at) {
  if (at >= kLineTokenCount || k.Empty(at) || (at + 1 < kLineTokenCount && !k.Empty(at + 1))) return false;
  const std::string& word = k.Tok(at);
  return word.back() != ':' && word[0] != '\'' && !IsStatementKeyword(word) && !MeantBlockWordsOf(k.Upper(at));
}

void CheckFor(StatementCheck& k) {
  k.compiler().checked.forHead = {ValueOperandAt(k, 1), MoveOperandAt(k, 3), ValueOperandAt(k, 5),
                                 k.Upper(6) == "STEP" ? k.Literal(7) : kStepOfOne};
  if (k.IsBit(k.Tok(1))) {
    k.TextOnly(48);
    return;
  }
  if (!k.IsRegister(k.Tok(1))) RefuseOperand(k, 1);
  // The places a fault before them left empty are that fault's.
  if (!IsRegisterOrLiteral(k, 3) && !EmptyAfterRefusal(k, 3)) RefuseOperand(k, 3);
  if (k.Upper(4) != "TO" && !EmptyAfterRefusal(k, 4)) k.TextOnly(47);
  if (!IsRegisterOrLiteral(k, 5) && !EmptyAfterRefusal(k, 5)) RefuseOperand(k, 5);
  if (k.Upper(6) == "STEP" && !IsRegisterOrLiteral(k, 7) && !EmptyAfterRefusal(k, 7)) RefuseOperand(k, 7);
  // The counter must hold a literal start, limit and step: NEXT compares as
  // many bytes as the counter has, so a wider limit is never met.
  const int bytes = k.VariableBytes(k.Tok(1));
  for (int i : {3, 5, 7}) {
    const bool read = i != 7 || k.Upper(6) == "STEP";
    if (read && bytes > 0 && k.Literal(i).IsConstant()) LiteralFitsBytes(k.compiler(), k.Literal(i), bytes);
  }
}

bool InItsBlock(StatementCheck& k, BlockKind kind, BlockReach reach, int withoutText) {
  BlockStacks& b = k.records().BlockStacks;
  const long line = k.compiler().CurrentLine;
  const auto owed = [&k] {
    k.compiler().StatementErrorFlag = true;
    k.compiler().checked.owedCloser = true;
    return false;
  };
  // A closing line where a SELECT's first CASE should stand, the SELECT's
  // error said: one in excess before the CASE lines closes nothing; with no
  // CASE after it, the SELECT is what is missing, and it is said.
  // One that finds no block of its kind open is in excess as well, CASE
  // lines after it or not.
  if (reach == BlockReach::Closes && BeforeFirstCase(b)) {
    if (CaseFollows(k.compiler(), line) || !InnermostOpenHere(b, kind)) return owed();
    MarkBlockSaid(b, *InnermostOpenHere(b));
  }
  const OpenBlock* own = InnermostOpenHere(b, kind);
  if (!own) {
    const bool closes = reach == BlockReach::Closes;
    if (reach != BlockReach::Inside &&
        (TakeOwedCloser(b, kind, closes, line) || LeftOpenByCrossing(b, kind, closes))) {
      owed();
    } else {
      k.TextOnly(withoutText);
      // A CASE without its SELECT CASE stands for the missing heading: the
      // block's other CASE lines and its END SELECT add nothing.
      if (reach == BlockReach::GoesOn) OweCloser(b, kind);
    }
    return false;
  }
  const OpenBlock* crossed = reach != BlockReach::Inside ? CrossedBlock(b, *own) : nullptr;
  while (crossed && SayForOfDisplacedNext(b, *crossed)) crossed = CrossedBlock(b, *own);
  // A closing line owed for one in excess above, refused where it crossed,
  // stands for the block that line closed: it crosses nothing. That line may
  // as well have been this block's, displaced: the block is said too. The
  // line of a block opened after that one crosses as written.
  if (crossed && reach == BlockReach::Closes && !own->afterOwing && TakeOwedCloser(b, kind, true, line)) {
    MarkBlockSaid(b, *own);
    return owed();
  }
  // While the block a crossing line of its kind left open is still open,
  // that line may have been this one's, displaced: this one closes its own
  // block, the blocks it crosses said, and adds no error.
  if (crossed && reach == BlockReach::Closes && LeftOpenByCrossing(b, kind, true)) {
    k.compiler().StatementErrorFlag = true;
    return false;
  }
  if (crossed) k.TextOnly(LeftOpenText(crossed->kind));
  return !crossed;
}

bool LeavesHandler(StatementCheck& k, int at) {
  if (at >= kLineTokenCount) return false;
  const std::string word = k.Upper(at);
  // A jump out, a return before the handler's own end, the program's END.
  if (word == "GOTO" || word == "EXIT" || word == "RETURN" || word == "END") return true;
  if (word != "IF") return IsBlockStatement(word, UpperAt(k, at + 1));
  for (int i = at + 4; i < kLineTokenCount; i += 4) {
    const std::string connector = k.Upper(i);
    if (connector == "THEN") return i + 1 >= kLineTokenCount || k.Empty(i + 1) || LeavesHandler(k, i + 1);
    if (connector != "AND" && connector != "OR") return false;
  }
  return false;
}

void CheckNext(StatementCheck& k) {
  if (!InItsBlock(k, BlockKind::For, BlockReach::Closes, 49)) return;
  // NEXT naming the counter of a FOR that a crossing NEXT closed early, where
  // a NEXT is owed or that NEXT left a block open: the crossing one was in
  // excess, and this one stands for it.
  BlockStacks& b = k.records().BlockStacks;
  if (!k.Empty(1) && !OpenForCounting(b, k.Tok(1)) && CountsClosedFor(b, k.Tok(1)) &&
      (TakeOwedCloser(b, BlockKind::For, true, k.compiler().CurrentLine) ||
       LeftOpenByCrossing(b, BlockKind::For, true))) {
    k.compiler().StatementErrorFlag = true;
    k.compiler().checked.owedCloser = true;
    NoteDisplacedNext(b);
    return;
  }
  // NEXT naming the counter of a FOR around the innermost one crosses the
  // blocks inside that FOR; when each was said left open at a line of its
  // own, it closes its FOR and adds nothing, the program being refused already.
  const OpenBlock* named = NamedOuterFor(k);
  if (!named) return;
  const OpenBlock* crossed = CrossedBlock(b, *named);
  while (crossed && SayForOfDisplacedNext(b, *crossed)) crossed = CrossedBlock(b, *named);
  if (crossed)
    k.TextOnly(LeftOpenText(crossed->kind));
  else
    k.compiler().StatementErrorFlag = true;
}

const OpenBlock* NamedOuterFor(StatementCheck& k) {
  const BlockStacks& b = k.records().BlockStacks;
  if (k.Empty(1)) return nullptr;
  const OpenBlock* named = OpenForCounting(b, k.Tok(1));
  return named && named != InnermostOpenHere(b, BlockKind::For) ? named : nullptr;
}

void CheckEndIf(StatementCheck& k) { InItsBlock(k, BlockKind::If, BlockReach::Closes, 63); }

void CheckDo(StatementCheck& k) {
  for (int i = 1; i <= 30; ++i)
    if (!k.Empty(i)) k.TokenFirst(k.Tok(i), 8);
}

void CheckExit(StatementCheck& k) {
  k.compiler().checked.exitWord = k.Tok(1);
  const std::string word = k.Upper(1);
  if (word == "DO") InItsBlock(k, BlockKind::Do, BlockReach::Inside, 51);
  else if (word == "FOR") InItsBlock(k, BlockKind::For, BlockReach::Inside, 52);
  else k.TokenFirst(k.Tok(1), 53);
}

// A constant of a condition is a number as wide as the comparison: three
// bytes beside a LONG, two beside any other.
bool ConditionConstantFits(StatementCheck& k, const TokenLiteral& constant, const std::string& other) {
  const std::optional<int64_t> value = constant.Number();
  return value && *value <= LargestInBytes(k.IsLong(other) ? 3 : 2);
}

// A condition the comparisons write: a known operator between operands that
// are not both constants; a bit is compared for equality with a bit or with
// the constant 0 or 1. A variable named as a bit of the chip (c, z) is the variable.
bool ConditionWritten(StatementCheck& k, const OperandValue& left, const std::string& op, const OperandValue& right) {
  const std::optional<bool> equality = ComparisonIsEquality(op);
  if (!equality || (left.IsConstant() && right.IsConstant())) return false;
  const auto isBit = [&](const OperandValue& v) { return k.VariableBytes(v.name) == 0 && k.IsBit(v.name); };
  const auto bitSide = [&](const OperandValue& side, const OperandValue& other) {
    if (!isBit(side)) return true;
    return *equality && (other.IsConstant() ? other.number.value_or(2) <= 1 : isBit(other));
  };
  return bitSide(left, right) && bitSide(right, left);
}

void CheckIf(StatementCheck& k) {
  k.compiler().checked.ifLine = ReadIfLine(k);
  for (int i = 4;; i += 4) {
    // The line ends where THEN, AND or OR goes.
    if (i >= kLineTokenCount || k.Empty(i)) {
      k.TokenFirst(WordAt(k, i), 46);
      return;
    }
    const std::string word = k.Upper(i);
    if (word == "THEN") {
      // THEN GOTO label: the label is read as GOTO reads it.
      if (k.Upper(i + 1) == "GOTO") ReadOperand(k, LabelAt(i + 2));
      // A label is defined on a line of its own, never after THEN.
      if (const std::string_view label = LabelOfFirstWord(k.Tok(i + 1)); !label.empty())
        k.TokenFirst(std::string(label), 8);
      // A block, a SUB or a FUNCTION opens and closes on lines of its own.
      const std::string after = k.Upper(i + 1);
      if (IsBlockStatement(after, UpperAt(k, i + 2)))
        k.TokenFirst(after == "END" ? k.Tok(i + 1) + " " + k.Tok(i + 2) : k.Tok(i + 1), 29);
      // A block word misspelled (WEND, ENDIF) is named as on a line of its
      // own, and refuses the IF line: its block is kept as the IF row keeps
      // one written right.
      else if (const std::optional<MeantBlockWords> meant = MeantBlockWordsOf(after, UpperAt(k, i + 2), UpperAt(k, i + 3)))
        k.Post(MisspelledBlockWordText(k.Tok(i + 1 + meant->misspelled), *meant));
      // One word that no statement begins with (IF x <> .5 THEN x): the
      // line is refused, and keeps the block it was meant to open.
      else if (BareWordAfterThen(k, i + 1))
        k.TokenFirst(k.Tok(i + 1), 41);
      break;
    }
    if (word != "OR" && word != "AND") {
      k.TokenFirst(k.Tok(i), 46);
      return;
    }
  }
  for (int i = 1; i <= 29; i += 2) {
    if (!k.Literal(i).IsConstant()) {
      const bool bit = k.IsBit(k.Tok(i));
      const bool reg = k.IsRegister(k.Tok(i));
      if (!bit && !reg) k.TokenFirst(k.Tok(i), 6);
    } else if (!ConditionConstantFits(k, k.Literal(i), k.Tok(i % 4 == 1 ? i + 2 : i - 2))) {
      k.TokenFirst(k.Tok(i), 21);
    }
    if (k.Upper(i + 1) == "THEN") break;
  }
  for (int i = 1; i <= 29 && !k.compiler().StatementErrorFlag; i += 4) {
    if (!ConditionWritten(k, ValueOperandAt(k, i), k.Tok(i + 1), ValueOperandAt(k, i + 2))) k.TextOnly(37);
    if (k.Upper(i + 3) == "THEN") return;
  }
}

void CheckLoop(StatementCheck& k) {
  const std::string word = k.Upper(1);
  const bool condition = word == "UNTIL" || word == "WHILE";
  LoopLine& loop = k.compiler().checked.loop;
  loop = {condition ? word : std::string(), {ValueOperandAt(k, 2), k.Tok(3), ValueOperandAt(k, 4)}, k.Tok(5)};
  if (!InItsBlock(k, BlockKind::Do, BlockReach::Closes, 14)) return;
  if (!condition) {
    if (!word.empty()) k.TokenFirst(k.Tok(1), 50);
    return;
  }
  // No condition after the word is a lack, named by the word; a comparison
  // with a part missing cannot be read.
  if (k.Empty(2)) return k.TokenFirst(k.Tok(1), 79);
  if (k.Empty(3) || k.Empty(4)) return k.TextOnly(30);
  CheckOperandDefined(k, 2);
  CheckOperandDefined(k, 4);
  // One condition, of an operator the comparisons know, that they write.
  if (!loop.further.empty()) return k.TokenFirst(loop.further, 30);
  if (!ComparisonIsEquality(loop.comparison.op)) return k.TextOnly(30);
  for (int i : {2, 4})
    if (k.Literal(i).IsConstant() && !ConditionConstantFits(k, k.Literal(i), k.Tok(6 - i))) k.TokenFirst(k.Tok(i), 21);
  if (!ConditionWritten(k, loop.comparison.left, loop.comparison.op, loop.comparison.right)) k.TextOnly(37);
}

}  // namespace veldrano::compiler
