// SELECT CASE x, CASE IS op v, CASE ELSE and END SELECT.
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/expr/comparison_generator.h"
#include "veldrano/compiler/statements/block_stacks.h"
#include "veldrano/compiler/statements/select_case.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {
namespace {

// Closes the innermost SELECT; its closing labels unless the SELECT or the
// END SELECT was refused.
void EndSelect(Compiler& c, bool refused = false) {
  BlockStacks& b = Blocks(c);
  const int32_t s = b.SelectCurrent;
  if (!refused && !BlockEntry(b.SelectRefused, s)) {
    // The count is one past the last case number, so after two cases in SELECT 3 this writes
    // LABELCAS31, the target of case 1's jump.
    if (BlockEntry(b.SelectCaseOpen, s)) c.out.Line(CaseLabel(s, BlockEntry(b.SelectCaseCount, s) - 1));
    c.out.Line("LABELSEL" + std::to_string(s));
  }
  BlockEntry(b.SelectClosed, s) = true;
  // Closed SELECTs keep their serials, so the enclosing one need not be s - 1: with 1 open and 2
  // closed, closing 3 passes over 2 and returns to 1.
  for (int32_t i = s - 1; i >= 0; --i) {
    if (!BlockEntry(b.SelectClosed, i)) {
      b.SelectCurrent = i;
      break;
    }
  }
}

void OpenSelect(Compiler& c, bool refused = false) {
  BlockStacks& b = Blocks(c);
  // Serials are not reused after a close, which keeps the labels built from them distinct.
  const int32_t s = ++b.SelectSerial;
  b.SelectCurrent = s;
  BlockEntry(b.SelectRefused, s) = refused;
  // Saved now because caseLine holds the CASE's own line by the time a test is written.
  BlockEntry(b.SelectSelector, s) = refused ? OperandValue{} : c.checked.caseLine.selector;
  BlockEntry(b.SelectCaseOpen, s) = false;
  BlockEntry(b.SelectCaseCount, s) = 0;
  BlockEntry(b.SelectClosed, s) = false;
  BlockEntry(b.SelectElseSeen, s) = false;
}

void Case(Compiler& c) {
  BlockStacks& b = Blocks(c);
  const int32_t s = b.SelectCurrent;
  if (BlockEntry(b.SelectRefused, s)) return;
  // CASE ELSE ends the cases: one after it would run on from the ELSE body.
  if (BlockEntry(b.SelectElseSeen, s)) {
    PostStatementError(c, std::string(), 70);
    return;
  }
  auto open = BlockEntry(b.SelectCaseOpen, s);  // a reference into the table
  int32_t& count = BlockEntry(b.SelectCaseCount, s);
  if (open) {
    // This jump must come before the label, or the previous body would run on into the next test.
    AppendGoto(c, "LABELSEL" + std::to_string(s));
    c.out.Line(CaseLabel(s, count - 1));
  }
  const CaseLine& line = c.checked.caseLine;
  if (line.form == CaseForm::Else) {
    open = false;
    BlockEntry(b.SelectElseSeen, s) = true;
    return;
  }
  AppendClrwdt(c);
  EmitCompare(c, BlockEntry(b.SelectSelector, s), line.value, line.op);
  // Uses the number before the increment; the next CASE or END SELECT writes the label with count
  // - 1.
  AppendGoto(c, CaseLabel(s, BlockEntry(b.SelectCaseCount, s)));
  ++BlockEntry(b.SelectCaseCount, s);
  BlockEntry(b.SelectCaseOpen, s) = true;
}

}  // namespace

// A refused SELECT still takes a level, so its CASE lines stay silent and its END SELECT does not
// close the outer block.
void KeepBlockOfRefusedSelect(Compiler& c) { OpenSelect(c, true); }

void KeepBlockOfRefusedEndSelect(Compiler& c) { EndSelect(c, true); }

std::string CaseLabel(int32_t select, int32_t caseNumber) {
  return "LABELCAS" + std::to_string(select) + (caseNumber >= 10 ? "_" : "") + std::to_string(caseNumber);
}

void EmitSelectCase(Compiler& c) {
  switch (c.checked.caseLine.form) {
    case CaseForm::End:
      EndSelect(c);
      break;
    case CaseForm::Select:
      OpenSelect(c);
      break;
    case CaseForm::Is:
    case CaseForm::Else:
      Case(c);
      break;
  }
}

}  // namespace veldrano::compiler
