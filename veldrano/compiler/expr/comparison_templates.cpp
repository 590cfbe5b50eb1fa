// Byte and word comparison templates, and the two bit templates.
#include <algorithm>

#include "veldrano/compiler/expr/comparison_templates.h"

namespace veldrano::compiler {
namespace {

using G = CompareGroup;
using K = OperandKind;

// The lines only set Z; the test that reads it is chosen later, so one row serves both directions.
// The equal test skips the false line when Z is set, the unequal test when Z is clear. The lines
// passed in must end with kFinalTest, which marks where that test goes.
CompareTemplate Equality(K left, K right, std::vector<std::string> lines) {
  return {G::Equality, left, right, std::move(lines), "        skpz", "        skpnz", false};
}
// Ordering rows carry their final skip as the last line, so both test texts stay empty. Most of
// the or-equal rows compute right minus left and need two tests, a borrow for greater and Z for
// equal. The byte against byte row computes left minus right, where C set covers both cases.
CompareTemplate Other(G group, K left, K right, std::vector<std::string> lines) {
  return {group, left, right, std::move(lines), "", "", false};
}

// Jump distances count lines from the goto itself; the caller's false line comes right after the
// template and the true path after that. In the word against word Greater row, goto $+7 on the
// fourth line lands on the eleventh, past the nine template lines and the false line, while goto
// $+4 on the sixth lands on the tenth, the false line. Adding or removing a line means recounting
// every jump across it.
const std::vector<CompareTemplate>& Table() {
  // subwf leaves the register minus W and sublw the literal minus W, with C clear on a borrow, so
  // after right minus left a clear C means left is greater. High bytes go first: for 0x0200 >
  // 0x01FF, 0x01 - 0x02 borrows and the low bytes are not looked at. A byte operand has no high
  // byte, so the other side's is tested for zero; for a literal this takes clrw and iorlw, because
  // movlw does not set Z.
  static const std::vector<CompareTemplate> table = {
      // Equality, two variables.
      Equality(K::Word, K::Word,
               {"        movf    <L>+1,0", "        subwf   <R>+1,0", "        skpz", "        goto    $+3",
                "        movf    <L>,0", "        subwf   <R>,0", kFinalTest}),
      Equality(K::Word, K::Byte,
               {"        movf    <L>+1,0", "        skpz", "        goto    $+3", "        movf    <L>,0",
                "        subwf   <R>,0", kFinalTest}),
      Equality(K::Byte, K::Word,
               {"        movf    <R>+1,0", "        skpz", "        goto    $+3", "        movf    <L>,0",
                "        subwf   <R>,0", kFinalTest}),
      Equality(K::Byte, K::Byte, {"        movf    <L>,0", "        subwf   <R>,0", kFinalTest}),

      // Greater, two variables.
      Other(G::Greater, K::Word, K::Word,
            {"        movf    <L>+1,0", "        subwf   <R>+1,0", "        skpc", "        goto    $+7",
             "        skpz", "        goto    $+4", "        movf    <L>,0", "        subwf   <R>,0",
             "        skpnc"}),
      Other(G::Greater, K::Word, K::Byte,
            {"        movf    <L>+1,0", "        skpz", "        goto    $+5", "        movf    <L>,0",
             "        subwf   <R>,0", "        skpnc"}),
      Other(G::Greater, K::Byte, K::Word,
            {"        movf    <R>+1,0", "        skpz", "        goto    $+4", "        movf    <L>,0",
             "        subwf   <R>,0", "        skpnc"}),
      Other(G::Greater, K::Byte, K::Byte, {"        movf    <L>,0", "        subwf   <R>,0", "        skpnc"}),

      // Greater or equal, two variables.
      Other(G::GreaterOrEqual, K::Word, K::Word,
            {"        movf    <L>+1,0", "        subwf   <R>+1,0", "        skpc", "        goto    $+9",
             "        skpz", "        goto    $+6", "        movf    <L>,0", "        subwf   <R>,0",
             "        skpc", "        goto    $+3", "        skpz"}),
      Other(G::GreaterOrEqual, K::Word, K::Byte,
            {"        movf    <L>+1,0", "        skpz", "        goto    $+7", "        movf    <L>,0",
             "        subwf   <R>,0", "        skpc", "        goto    $+3", "        skpz"}),
      Other(G::GreaterOrEqual, K::Byte, K::Word,
            {"        movf    <R>+1,0", "        skpz", "        goto    $+6", "        movf    <L>,0",
             "        subwf   <R>,0", "        skpc", "        goto    $+3", "        skpz"}),
      Other(G::GreaterOrEqual, K::Byte, K::Byte, {"        movf    <R>,0", "        subwf   <L>,0", "        skpc"}),

      // Equality, one literal.
      Equality(K::Word, K::Literal,
               {"        movlw   <hi>", "        subwf   <L>+1,0", "        skpz", "        goto    $+3",
                "        movlw   <lo>", "        subwf   <L>,0", kFinalTest}),
      Equality(K::Literal, K::Word,
               {"        movlw   <hi>", "        subwf   <R>+1,0", "        skpz", "        goto    $+3",
                "        movlw   <lo>", "        subwf   <R>,0", kFinalTest}),
      Equality(K::Byte, K::Literal,
               {"        clrw", "        iorlw   <hi>", "        skpz", "        goto    $+3", "        movlw   <lo>",
                "        subwf   <L>,0", kFinalTest}),
      Equality(K::Literal, K::Byte,
               {"        clrw", "        iorlw   <hi>", "        skpz", "        goto    $+3", "        movlw   <lo>",
                "        subwf   <R>,0", kFinalTest}),

      // Greater, one literal.
      Other(G::Greater, K::Word, K::Literal,
            {"        movf    <L>+1,0", "        sublw   <hi>", "        skpc", "        goto    $+7",
             "        skpz", "        goto    $+4", "        movf    <L>,0", "        sublw   <lo>",
             "        skpnc"}),
      Other(G::Greater, K::Literal, K::Word,
            {"        movlw   <hi>", "        subwf   <R>+1,0", "        skpc", "        goto    $+7",
             "        skpz", "        goto    $+4", "        movlw   <lo>", "        subwf   <R>,0",
             "        skpnc"}),
      Other(G::Greater, K::Byte, K::Literal,
            {"        clrw", "        iorlw   <hi>", "        skpz", "        goto    $+4", "        movf    <L>,0",
             "        sublw   <lo>", "        skpnc"}),
      Other(G::Greater, K::Literal, K::Byte,
            {"        clrw", "        iorlw   <hi>", "        skpz", "        goto    $+5", "        movlw   <lo>",
             "        subwf   <R>,0", "        skpnc"}),

      // Greater or equal, one literal.
      Other(G::GreaterOrEqual, K::Word, K::Literal,
            {"        movf    <L>+1,0", "        sublw   <hi>", "        skpc", "        goto    $+9",
             "        skpz", "        goto    $+6", "        movf    <L>,0", "        sublw   <lo>",
             "        skpc", "        goto    $+3", "        skpz"}),
      Other(G::GreaterOrEqual, K::Literal, K::Word,
            {"        movlw   <hi>", "        subwf   <R>+1,0", "        skpc", "        goto    $+9",
             "        skpz", "        goto    $+6", "        movlw   <lo>", "        subwf   <R>,0",
             "        skpc", "        goto    $+3", "        skpz"}),
      Other(G::GreaterOrEqual, K::Byte, K::Literal,
            {"        clrw", "        iorlw   <hi>", "        skpz", "        goto    $+6", "        movf    <L>,0",
             "        sublw   <lo>", "        skpc", "        goto    $+3", "        skpz"}),
      Other(G::GreaterOrEqual, K::Literal, K::Byte,
            {"        clrw", "        iorlw   <hi>", "        skpz", "        goto    $+7", "        movlw   <lo>",
             "        subwf   <R>,0", "        skpc", "        goto    $+3", "        skpz"}),
  };
  return table;
}

// The left bit selects which test of the right bit runs. For equality with both bits 1, the two
// btfss skip to the fifth line, whose goto $+3 lands on the eighth, just past the false line. With
// left 0, goto $+4 leads to the sixth line, where btfsc skips the false line if right is 0 as
// well. The unequal column differs only in the two tests of the right bit.
constexpr BitPairLine kBitPair[] = {
    {BitPairLine::Kind::TestLeft, "btfss", "btfss"},
    {BitPairLine::Kind::Text, "        goto    $+4", "        goto    $+4"},
    {BitPairLine::Kind::TestRight, "btfss", "btfsc"},
    {BitPairLine::Kind::Text, "        goto    $+3", "        goto    $+3"},
    {BitPairLine::Kind::Text, "        goto    $+3", "        goto    $+3"},
    {BitPairLine::Kind::TestRight, "btfsc", "btfss"},
};

}  // namespace

std::span<const CompareTemplate> ByteWordCompareTemplates() { return Table(); }

// Test lines hold only the mnemonic, so the caller has to add the bit operand; text lines are
// complete.
std::span<const BitPairLine> BitPairTemplate() { return kBitPair; }

// The bit must be 1 for "= 1" and "<> 0", which gives btfss, and 0 for "= 0" and "<> 1", which
// gives btfsc. Other literals cannot be expressed here and must be refused before the call.
const char* BitLiteralTest(bool literalIsOne, bool equal) {
  // The test skips the false line when the bit has the value asked for.
  return literalIsOne == equal ? "btfss" : "btfsc";
}

// The kinds must match in order: word against literal and literal against word are separate rows.
// No row has a bit or two literals, so those pairs give nullptr; bits are served by
// BitPairTemplate and BitLiteralTest.
const CompareTemplate* FindCompareTemplate(CompareGroup group, OperandKind left, OperandKind right) {
  // Each long row has a 24-bit side and no byte or word row has one, so no key occurs in both
  // tables and the search order cannot change the result.
  for (std::span<const CompareTemplate> table : {ByteWordCompareTemplates(), LongCompareTemplates()}) {
    auto it = std::find_if(table.begin(), table.end(), [&](const CompareTemplate& t) {
      return t.group == group && t.left == left && t.right == right;
    });
    // The address is that of an element in a static table, not of the loop's span, so it stays
    // valid after the return.
    if (it != table.end()) return &*it;
  }
  return nullptr;
}

}  // namespace veldrano::compiler
