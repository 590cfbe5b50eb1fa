// 24-bit comparison templates: three byte stages from the upper byte down,
// each falling through while its bytes are equal, then one label and the
// group's final test.
#include <array>

#include "veldrano/compiler/expr/comparison_templates.h"

namespace veldrano::compiler {
namespace {

using G = CompareGroup;
using K = OperandKind;

// The two lines of the upper, high and low stage.
struct StageRow {
  G group;
  K left;
  K right;
  // In each pair the first line loads W and the second combines it with the other side, setting Z
  // and, in the ordering groups, C.
  std::array<const char*, 6> stages;
};

// All three texts are skip instructions that read the flags left by a stage. The stage test skips
// the jump to the label while the bytes are equal.
struct GroupTests {
  const char* stageTest;
  const char* finalEqual;    // "=", and every operator of the other groups
  const char* finalUnequal;  // "<>", "><", "#"
};

GroupTests TestsOf(G group) {
  switch (group) {
    case G::Equality:
      // Exclusive or gives zero only for equal bytes, so Z alone decides and C is not used.
      return {"        Btfss   Status,z", "        Btfss   Status,z", "        Btfsc   Status,z"};
    case G::Greater:
      // Right minus left borrows only when left is greater, so the final test skips the false line
      // when C is clear. Equal operands leave C set and end on the false line.
      return {"        Btfss   Status,z", "        Btfsc   Status,c", "        Btfsc   Status,c"};
    case G::GreaterOrEqual:
      break;
  }
  // Left minus right leaves C set for greater and for equal, so one test covers both. For 0x010000
  // >= 0x00FFFF the upper stage gives 1 - 0, which is not zero, and jumps to the label with C set:
  // true.
  return {"        Btfss   Status, z", "        Btfss   Status, c", "        Btfss   Status, c"};
}

constexpr StageRow kRows[] = {
    // Equality: exclusive or of each byte pair.
    {G::Equality, K::Long, K::Long,
     {"        Movf    <R>+2,0", "        Xorwf   <L>+2,0", "        Movf    <R>+1,0", "        Xorwf   <L>+1,0",
      "        Movf    <R>,0", "        Xorwf   <L>,0"}},
    {G::Equality, K::Long, K::Word,
     {"        Movlw   .0", "        Xorwf   <L>+2,0", "        Movf    <R>+1,0", "        Xorwf   <L>+1,0",
      "        Movf    <R>,0", "        Xorwf   <L>,0"}},
    {G::Equality, K::Word, K::Long,
     {"        Movlw   .0", "        Xorwf   <R>+2,0", "        Movf    <L>+1,0", "        Xorwf   <R>+1,0",
      "        Movf    <L>,0", "        Xorwf   <R>,0"}},
    {G::Equality, K::Long, K::Byte,
     {"        Movlw   .0", "        Xorwf   <L>+2,0", "        Movlw   .0", "        Xorwf   <L>+1,0",
      "        Movf    <R>,0", "        Xorwf   <L>,0"}},
    {G::Equality, K::Byte, K::Long,
     {"        Movlw   .0", "        Xorwf   <R>+2,0", "        Movlw   .0", "        Xorwf   <R>+1,0",
      "        Movf    <L>,0", "        Xorwf   <R>,0"}},
    {G::Equality, K::Literal, K::Long,
     {"        Movf    <R>+2,0", "        Xorlw   <up>", "        Movf    <R>+1,0", "        Xorlw   <hi>",
      "        Movf    <R>,0", "        Xorlw   <lo>"}},
    {G::Equality, K::Long, K::Literal,
     {"        Movlw   <up>", "        Xorwf   <L>+2,0", "        Movlw   <hi>", "        Xorwf   <L>+1,0",
      "        Movlw   <lo>", "        Xorwf   <L>,0"}},

    // Greater: right minus left.
    {G::Greater, K::Long, K::Long,
     {"        Movf    <L>+2,0", "        Subwf   <R>+2,0", "        Movf    <L>+1,0", "        Subwf   <R>+1,0",
      "        Movf    <L>,0", "        Subwf   <R>,0"}},
    {G::Greater, K::Long, K::Word,
     {"        Movf    <L>+2,0", "        Sublw   .0", "        Movf    <L>+1,0", "        Subwf   <R>+1,0",
      "        Movf    <L>,0", "        Subwf   <R>,0"}},
    {G::Greater, K::Word, K::Long,
     {"        Movlw   .0", "        Subwf   <R>+2,0", "        Movf    <L>+1,0", "        Subwf   <R>+1,0",
      "        Movf    <L>,0", "        Subwf   <R>,0"}},
    {G::Greater, K::Long, K::Byte,
     {"        Movf    <L>+2,0", "        Sublw   .0", "        Movf    <L>+1,0", "        Sublw   .0",
      "        Movf    <L>,0", "        Subwf   <R>,0"}},
    {G::Greater, K::Byte, K::Long,
     {"        Movlw   .0", "        Subwf   <R>+2,0", "        Movlw   .0", "        Subwf   <R>+1,0",
      "        Movf    <L>,0", "        Subwf   <R>,0"}},
    {G::Greater, K::Literal, K::Long,
     {"        Movlw   <up>", "        Subwf   <R>+2,0", "        Movlw   <hi>", "        Subwf   <R>+1,0",
      "        Movlw   <lo>", "        Subwf   <R>,0"}},
    {G::Greater, K::Long, K::Literal,
     {"        Movf    <L>+2,0", "        Sublw   <up>", "        Movf    <L>+1,0", "        Sublw   <hi>",
      "        Movf    <L>,0", "        Sublw   <lo>"}},

    // Greater or equal: left minus right.
    {G::GreaterOrEqual, K::Long, K::Long,
     {"        Movf    <R>+2,0", "        Subwf   <L>+2,0", "        Movf    <R>+1,0", "        Subwf   <L>+1,0",
      "        Movf    <R>,0", "        Subwf   <L>,0"}},
    {G::GreaterOrEqual, K::Long, K::Word,
     {"        MovLW   .0", "        Subwf   <L>+2,0", "        Movf    <R>+1,0", "        Subwf   <L>+1,0",
      "        Movf    <R>,0", "        Subwf   <L>,0"}},
    {G::GreaterOrEqual, K::Word, K::Long,
     {"        Movf    <R>+2,0", "        SubLw   .0", "        Movf    <R>+1,0", "        Subwf   <L>+1,0",
      "        Movf    <R>,0", "        Subwf   <L>,0"}},
    {G::GreaterOrEqual, K::Long, K::Byte,
     {"        MovLW   .0", "        Subwf   <L>+2,0", "        MovLW   .0", "        Subwf   <L>+1,0",
      "        Movf    <R>,0", "        Subwf   <L>,0"}},
    {G::GreaterOrEqual, K::Byte, K::Long,
     {"        Movf    <R>+2,0", "        SubLw   .0", "        Movf    <R>+1,0", "        SubLw   .0",
      "        Movf    <R>,0", "        Subwf   <L>,0"}},
    {G::GreaterOrEqual, K::Literal, K::Long,
     {"        Movf    <R>+2,0", "        Sublw   <up>", "        Movf    <R>+1,0", "        Sublw   <hi>",
      "        Movf    <R>,0", "        Sublw   <lo>"}},
    {G::GreaterOrEqual, K::Long, K::Literal,
     {"        Movlw   <up>", "        Subwf   <L>+2,0", "        Movlw   <hi>", "        Subwf   <L>+1,0",
      "        Movlw   <lo>", "        Subwf   <L>,0"}},
};

// The low stage needs no test or jump, since it runs straight into the label. Whichever way the
// label is reached, the flags are those of the last stage run, because a goto leaves them alone;
// the final test relies on this.
CompareTemplate Build(const StageRow& row) {
  const GroupTests tests = TestsOf(row.group);
  // Both jumps and the label line share this one number, so the same value must replace <n>
  // throughout the template.
  const char* jump = "        GoTo    LABEL_<n>";
  const auto& s = row.stages;
  CompareTemplate t{row.group, row.left, row.right, {}, "", "", true};
  t.lines = {s[0], s[1], tests.stageTest, jump, s[2], s[3], tests.stageTest, jump, s[4], s[5], "LABEL_<n>"};
  // Only equality needs the placeholder, since its final test depends on the operator; the tests
  // travel beside the lines until one is chosen.
  if (row.group == G::Equality) {
    t.lines.emplace_back(kFinalTest);
    t.equalTest = tests.finalEqual;
    t.unequalTest = tests.finalUnequal;
  } else {
    // An ordering group has a single final test, so it goes in as an ordinary line and
    // finalUnequal is not used.
    t.lines.emplace_back(tests.finalEqual);
  }
  return t;
}

}  // namespace

std::span<const CompareTemplate> LongCompareTemplates() {
  // Built once on the first call and not changed afterwards, so spans and pointers into the table
  // remain valid between calls.
  static const std::vector<CompareTemplate> table = [] {
    std::vector<CompareTemplate> out;
    for (const StageRow& row : kRows) out.push_back(Build(row));
    return out;
  }();
  return table;
}

}  // namespace veldrano::compiler
