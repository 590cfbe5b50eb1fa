/*
 * Holds the operand types of the generators fixed at compile time and the lines of EmitCompare
 * fixed at run time. A changed signature or record field stops the build here before a test can
 * run. The fixture declares two variables of each kind; its Compare turns spellings into typed
 * operands, runs one comparison and returns the lines. Expected templates end just before the
 * caller's false line, which the last test instruction must skip when the condition is true. A
 * refusal must leave no lines at all, because part of a template would send its relative jumps to
 * the wrong place.
 */
#include "veldrano/compiler/expr/comparison_generator.h"

#include <type_traits>

#include "veldrano/compiler/core/checked_lines.h"
#include "veldrano/compiler/expr/loop_limit.h"
#include "veldrano/compiler/expr/arithmetic.h"
#include "veldrano/compiler/expr/comparison_templates.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/peripherals/mm53200.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/peripherals/rc5.h"
#include "veldrano/compiler/statements/motor_statements.h"
#include "veldrano/compiler/statements/onchip_statements.h"
#include "veldrano/compiler/statements/pulse_statements.h"
#include "veldrano/compiler/usb/usb_lines.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

// The generators of a condition take the operands as their check typed them,
// and the records hand them over typed: no spelling reaches a generator.
static_assert(std::is_same_v<decltype(&EmitCompare), void (*)(Compiler&, OperandValue, OperandValue, const std::string&)>);
// Operands come by const reference here, while EmitCompare takes copies because it swaps them for
// operators such as "<". Taking a function's address this way also needs it to have a single
// overload, so adding a text version beside the typed one breaks the build.
static_assert(std::is_same_v<decltype(&EmitCompareForNext),
                             void (*)(Compiler&, const OperandValue&, const OperandValue&, const std::string&)>);
// This rules out explicit construction as well as implicit conversion, so a spelling has to be
// typed by some other function first.
static_assert(!std::is_constructible_v<OperandValue, std::string>);
static_assert(std::is_same_v<decltype(Comparison::left), OperandValue> &&
              std::is_same_v<decltype(Comparison::right), OperandValue>);
static_assert(std::is_same_v<decltype(CaseLine::selector), OperandValue> &&
              std::is_same_v<decltype(CaseLine::value), OperandValue>);
static_assert(std::is_same_v<decltype(ForHead::variable), OperandValue> &&
              std::is_same_v<decltype(ForHead::limit), OperandValue>);
// These two members are containers, so the type of their elements is what gets compared.
static_assert(std::is_same_v<decltype(BlockStacks::ForLimit)::value_type, OperandValue> &&
              std::is_same_v<decltype(BlockStacks::SelectSelector)::value_type, OperandValue>);
// So do the generators of a move and of an operation, and the assignment's record.
static_assert(std::is_same_v<decltype(&EmitMove), void (*)(Compiler&, const OperandValue&, const OperandValue&, int)>);
// The operands of this call travel in one record, whose fields are checked separately below.
static_assert(std::is_same_v<decltype(&DispatchMove), void (*)(Compiler&, const MoveOperands&)>);
static_assert(std::is_same_v<decltype(&EmitLoadW), void (*)(Compiler&, const OperandValue&, int)>);
static_assert(std::is_same_v<decltype(MoveOperands::dst), OperandValue> &&
              std::is_same_v<decltype(MoveOperands::src), OperandValue> &&
              std::is_same_v<decltype(MoveOperands::byteIndex), int>);
using Operation = void (*)(Compiler&, const OperandValue&, const OperandValue&, const std::string&,
                           const OperandValue&);
using Sum = void (*)(Compiler&, const OperandValue&, const OperandValue&, const OperandValue&);
static_assert(std::is_same_v<decltype(&EmitArithmetic), Operation> &&
              std::is_same_v<decltype(&EmitBitwiseLogic), Operation> &&
              std::is_same_v<decltype(&EmitMultiply), Operation>);
static_assert(std::is_same_v<decltype(&EmitAdd), Sum> && std::is_same_v<decltype(&EmitSubtract), Sum> &&
              std::is_same_v<decltype(&EmitDivide), Sum>);
// The byte selectors are held to plain int beside the typed operands, so a selector cannot turn
// into an operand or a text unnoticed.
static_assert(std::is_same_v<decltype(AssignmentLine::target), OperandValue> &&
              std::is_same_v<decltype(AssignmentLine::a), OperandValue> &&
              std::is_same_v<decltype(AssignmentLine::b), OperandValue> &&
              std::is_same_v<decltype(AssignmentLine::aByte), int> &&
              std::is_same_v<decltype(AssignmentLine::bByte), int> &&
              std::is_same_v<decltype(AssignmentLine::moveByte), int>);
static_assert(std::is_same_v<decltype(ForHead::start), OperandValue>);
// The peripheral statements' generators take their values typed too.
using Point = void (*)(Compiler&, const OperandValue&, const OperandValue&);
using Shape3 = void (*)(Compiler&, const OperandValue&, const OperandValue&, const OperandValue&);
using Shape4 = void (*)(Compiler&, const OperandValue&, const OperandValue&, const OperandValue&, const OperandValue&);
// The aliases differ only in the number of operands, so a coordinate added to or dropped from one
// of these generators shows up here.
static_assert(std::is_same_v<decltype(&EmitGlcdPset), Point> && std::is_same_v<decltype(&EmitGlcdNpset), Point> &&
              std::is_same_v<decltype(&EmitGlcdCircle), Shape3> && std::is_same_v<decltype(&EmitGlcdHLine), Shape3> &&
              std::is_same_v<decltype(&EmitGlcdVLine), Shape3> && std::is_same_v<decltype(&EmitGlcdLine), Shape4> &&
              std::is_same_v<decltype(&EmitGlcdRectangle), Shape4>);
static_assert(std::is_same_v<decltype(GetPutStatement::address), OperandValue> &&
              std::is_same_v<decltype(GetPutStatement::data), OperandValue>);
static_assert(std::is_same_v<decltype(Rc5SendOperands::address), OperandValue> &&
              std::is_same_v<decltype(Rc5SendOperands::code), OperandValue>);
// Only the first argument of EmitPeek is an operand value; its second stays a string.
static_assert(std::is_same_v<decltype(&EmitPoke), Point> &&
              std::is_same_v<decltype(&EmitPeek), void (*)(Compiler&, const OperandValue&, const std::string&)>);
static_assert(std::is_same_v<decltype(&EmitPulseOut),
                             void (*)(Compiler&, const std::string&, bool, const OperandValue&)>);
static_assert(std::is_same_v<decltype(&EmitCod53200), void (*)(Compiler&, const OperandValue&)>);
// The optional wrapper is part of the type: the last operand may be absent, and the caller has to
// say so explicitly.
static_assert(std::is_same_v<decltype(&EmitMotorStep), void (*)(Compiler&, int64_t, bool, std::optional<int64_t>,
                                                                const std::optional<OperandValue>&)>);
// The firmware's own constants are values, not texts.
static_assert(std::is_same_v<decltype(&usb_lines::TestWreg1), void (*)(Compiler&, int64_t, const std::string&)> &&
              std::is_same_v<decltype(&usb_lines::ArmIn), void (*)(Compiler&, int64_t)>);

using Lines = std::vector<std::string>;

// The leading and trailing spaces belong to the message, as the diagnostics are compared character
// for character.
const std::string kNotValid = " Condition for \"IF\" non valid ";

// Byte x, y; word w, v; long l, m; bits t, u on a 14-bit device.
class CompareTest : public ::testing::Test {
 protected:
  // On this 14-bit core the templates keep their sublw lines; a 12-bit device would have them
  // rewritten with CMPREG and longer jumps.
  CompareTest() : x_("16F877A") {
    x_.Byte("x");
    x_.Byte("y");
    x_.Word("w");
    x_.Word("v");
    x_.Long("l");
    x_.Long("m");
    // The two bits share the holder WREG5, t as bit 0 and u as bit 1, which the expected operands
    // rely on.
    x_.Bit("t");
    x_.Bit("u");
    // Source of the "4 - " before every expected diagnostic.
    x_.c().CurrentLine = 4;
  }

  // The lines of one call.
  Lines Compare(const std::string& left, const std::string& op, const std::string& right) {
    // Without this the returned list would also hold the lines of earlier calls. The label counter
    // is another matter: it runs on from call to call within a test.
    x_.ClearOutput();
    EmitCompare(x_.c(), x_.Operand(left), x_.Operand(right), op);
    return x_.Asm();
  }

  // The test framework builds a new fixture for each test, so label numbers and blanked register
  // names do not carry over.
  ExprDevice x_;
};

TEST_F(CompareTest, ByteAgainstLiteralAndTheExchangeOfLess) {
  // sublw leaves 5 - x, and carry is clear only if that borrows. For x = 6 it does, and skpnc
  // skips the false line; for x = 5 carry is set and the false line runs. The first four lines
  // test the constant's high byte: were it not zero, the jump from index 3 by 4 would land on
  // index 7, the false line, as no byte exceeds 255.
  EXPECT_EQ(Compare("x", ">", ".5"),
            (Lines{"        clrw", "        iorlw   0X0", "        skpz", "        goto    $+4", "        movf    x,0",
                   "        sublw   0X5", "        skpnc"}));
  // Written as 5 > x. The subtraction is x - 5, which borrows for x = 4, so skpnc skips the false
  // line. A nonzero high byte would make the condition true for every byte, so this jump is one
  // longer: index 3 + 5 = 8, just past the false line.
  EXPECT_EQ(Compare("x", "<", ".5"),
            (Lines{"        clrw", "        iorlw   0X0", "        skpz", "        goto    $+5", "        movlw   0X5",
                   "        subwf   x,0", "        skpnc"}));
  for (const char* op : {"<=", "=<"}) {
    // Turned round to y >= x: y - x leaves carry set when there is no borrow, so equal values also
    // skip the false line.
    EXPECT_EQ(Compare("x", op, "y"), (Lines{"        movf    x,0", "        subwf   y,0", "        skpc"})) << op;
  }
  EXPECT_TRUE(x_.Diagnostics().empty());
}

TEST_F(CompareTest, LongTemplateTakesOneLabelNumber) {
  // A known start value makes the label names predictable.
  x_.c().records.LabelCounter = 7;
  // Bytes are compared from the upper one down. The first difference jumps to the label with Z
  // clear; if all three match, Z is set when the label is reached. One test after the label
  // therefore serves both paths.
  EXPECT_EQ(Compare("l", "=", "m"),
            (Lines{"        Movf    m+2,0", "        Xorwf   l+2,0", "        Btfss   Status,z",
                   "        GoTo    LABEL_7", "        Movf    m+1,0", "        Xorwf   l+1,0",
                   "        Btfss   Status,z", "        GoTo    LABEL_7", "        Movf    m,0", "        Xorwf   l,0",
                   "LABEL_7", "        Btfss   Status,z"}));
  // The template names its label several times but takes one number, and the counter moves on only
  // after the lines are written, so the next template cannot define the same label.
  EXPECT_EQ(x_.c().records.LabelCounter, 8);
  const Lines next = Compare("w", ">=", "l");
  // Guards the indexing below: a shorter list would be read past its end.
  ASSERT_EQ(next.size(), 12u);
  EXPECT_EQ(next[0], "        Movf    l+2,0");
  // The word has no upper byte, so zero stands in for it: 0 - (l+2) borrows as soon as the long's
  // upper byte is not zero.
  EXPECT_EQ(next[1], "        SubLw   .0");
  EXPECT_EQ(next[3], "        GoTo    LABEL_8");
  EXPECT_EQ(next[10], "LABEL_8");
  EXPECT_EQ(next[11], "        Btfss   Status, c");
  EXPECT_EQ(x_.c().records.LabelCounter, 9);
  // Long "<" literal is written as literal ">" long.
  const Lines less = Compare("l", "<", "0x123456");
  ASSERT_EQ(less.size(), 12u);
  // 0x123456 splits into 0x12, 0x34 and 0x56, and the upper byte is loaded first. Each subtraction
  // is variable minus constant, so carry ends up clear when l is the smaller, and the closing
  // Btfsc then skips the false line.
  EXPECT_EQ(less[0], "        Movlw   0X12");
  EXPECT_EQ(less[1], "        Subwf   l+2,0");
  EXPECT_EQ(less[9], "        Subwf   l,0");
  EXPECT_EQ(less[11], "        Btfsc   Status,c");
  // A word on the left of "=" uses the long/word row turned round.
  EXPECT_EQ(Compare("w", "#", "l")[1], "        Xorwf   l+2,0");
  // For inequality the closing test is the opposite one: Btfsc skips the false line when Z is
  // clear.
  EXPECT_EQ(Compare("w", "#", "l")[11], "        Btfsc   Status,z");
}

TEST_F(CompareTest, EqualityFinalTestFollowsTheOperator) {
  // The three spellings of "not equal" share a template with "=", and only its last line is chosen
  // by the operator. 300 does not fit a byte, so the second check covers a constant that uses both
  // bytes.
  for (const char* op : {"<>", "><", "#"}) {
    EXPECT_EQ(Compare("x", op, "y").back(), "        skpnz") << op;
    EXPECT_EQ(Compare("w", op, ".300").back(), "        skpnz") << op;
  }
  EXPECT_EQ(Compare("x", "=", "y").back(), "        skpz");
  // When the high bytes differ, as with 0x0105 and 0x0205, Z is clear and the jump from index 3
  // goes to index 6, the final skpz. That does not skip, so the false line runs without the low
  // bytes being compared.
  EXPECT_EQ(Compare("w", "=", "v"),
            (Lines{"        movf    w+1,0", "        subwf   v+1,0", "        skpz", "        goto    $+3",
                   "        movf    w,0", "        subwf   v,0", "        skpz"}));
  // 300 is 0x12C, and its high byte 1 keeps Z clear from the start, so a byte variable can never
  // be found equal to it.
  EXPECT_EQ(Compare("x", "=", ".300")[1], "        iorlw   0X1");
}

TEST_F(CompareTest, BitTemplates) {
  // Index 6 is the caller's false line and index 7 what follows it. With t set, u set leads to the
  // jump at index 4 and on to 7, while u clear goes from 3 to 6. With t clear, index 1 jumps to 5,
  // where a clear u skips the false line. Equal bits thus end at 7, different ones at 6.
  EXPECT_EQ(Compare("t", "=", "u"),
            (Lines{"        btfss   WREG5,0", "        goto    $+4", "        btfss   WREG5,1", "        goto    $+3",
                   "        goto    $+3", "        btfsc   WREG5,1"}));
  const Lines unequal = Compare("t", "#", "u");
  ASSERT_EQ(unequal.size(), 6u);
  // Inequality keeps the same jumps and exchanges only the two tests of u.
  EXPECT_EQ(unequal[2], "        btfsc   WREG5,1");
  EXPECT_EQ(unequal[5], "        btfss   WREG5,1");

  struct LiteralCase {
    const char* left;
    const char* op;
    const char* right;
    const char* line;
  };
  // A single skip instruction is enough against a constant. "= 1" needs btfss; a constant of 0
  // reverses the choice and so does "<>", so "t >< .0" is back at btfss. The rows also vary how
  // the constant is written and which side it stands on.
  const LiteralCase cases[] = {
      {"t", "=", ".1", "        btfss   WREG5,0"},  {"t", "=", "0x1", "        btfss   WREG5,0"},
      {"t", "=", "0x01", "        btfss   WREG5,0"}, {"t", "=", "B'1'", "        btfss   WREG5,0"},
      {"t", "=", ".0", "        btfsc   WREG5,0"},  {"t", "=", "0x0", "        btfsc   WREG5,0"},
      {"t", "=", "B'0'", "        btfsc   WREG5,0"}, {"t", "<>", ".1", "        btfsc   WREG5,0"},
      {"t", "><", ".0", "        btfss   WREG5,0"}, {".1", "=", "u", "        btfss   WREG5,1"},
      {"RB3", "#", "b'0'", "        btfss   PORTB,3"},
  };
  for (const LiteralCase& k : cases)
    EXPECT_EQ(Compare(k.left, k.op, k.right), Lines{k.line}) << k.left << k.op << k.right;
  EXPECT_TRUE(x_.Diagnostics().empty()) << ::testing::PrintToString(x_.Diagnostics());
}

// Every combination without a template writes nothing and posts message 37.
TEST_F(CompareTest, CombinationsWithoutTemplatePostConditionNotValid) {
  // The rows cover two constants, operators that do not exist, order comparisons between bits,
  // constants other than 0 and 1 ('a' is 97), and a bit beside a byte, word or long.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {".1", "=", ".1"}, {"x", "==", "y"}, {"x", "!=", "y"}, {"t", ">", "u"}, {"t", ">=", ".1"},
      {"t", "=", ".2"},  {"t", "=", "'a'"}, {"t", "=", ".256"}, {"t", "=", "x"},  {"w", "=", "t"},
      {"t", "#", "l"},   {"t", "<", "u"},
  };
  for (const auto& [left, op, right] : cases) {
    EXPECT_TRUE(Compare(left, op, right).empty()) << left << op << right;
    EXPECT_EQ(x_.Diagnostics(), Lines{"4 - " + kNotValid}) << left << op << right;
    EXPECT_TRUE(x_.c().StatementErrorFlag);
    // Lowered by hand, so that each row has to raise the flag itself rather than inherit it from
    // the row before.
    x_.c().StatementErrorFlag = false;
  }
}

TEST_F(CompareTest, UndeclaredNameIsComparedAsAByte) {
  // The name goes into the operand as it was written, in the same shape a declared byte gets, and
  // EmitCompare itself reports nothing.
  EXPECT_EQ(Compare("nosuch", "=", ".5"),
            (Lines{"        clrw", "        iorlw   0X0", "        skpz", "        goto    $+3", "        movlw   0X5",
                   "        subwf   nosuch,0", "        skpz"}));
  EXPECT_TRUE(x_.Diagnostics().empty());
}

// Mended: the upper byte of a literal is never dropped.
TEST_F(CompareTest, LiteralTooWideForByteOrWordIsRefused) {
  // Each constant needs three bytes: 65536 is 0x10000, and 'abc' has one byte per character. Byte
  // and word templates hold only two, whichever side the constant is on and whether or not the
  // operator turns the operands round.
  for (const auto& [left, op, right] : {std::tuple{"x", "=", ".65536"}, std::tuple{"w", ">", "0x10000"},
                                        std::tuple{".70000", ">=", "w"}, std::tuple{"x", "<", "'abc'"}}) {
    // The diagnostic quotes the constant, which stands on the left in one of the rows.
    const std::string literal = ReadLiteral(left).IsConstant() ? left : right;
    EXPECT_TRUE(Compare(left, op, right).empty()) << left << op << right;
    EXPECT_EQ(x_.Diagnostics(), Lines{"4 - " + literal + " Constant not valid"});
  }
  // The largest value two bytes can hold is still accepted against a word.
  EXPECT_EQ(Compare("w", ">", ".65535").size(), 9u);
  // A long on the other side raises the limit to three bytes, so the value refused for a word
  // passes here.
  EXPECT_EQ(Compare("l", ">", ".65536").size(), 12u);
  EXPECT_TRUE(x_.Diagnostics().empty());
  // Wider than 24 bits, up to beyond 32: reported, and no template is written.
  for (const char* literal : {"0x1000000", ".99999999999"}) {
    // 0x1000000 is the first value beyond 24 bits. The decimal one exceeds 32 bits as well, so
    // cutting it down to a smaller number would show as a written template.
    EXPECT_TRUE(Compare("l", "=", literal).empty()) << literal;
    EXPECT_EQ(x_.Diagnostics(), Lines{"4 - " + std::string(literal) + " Constant not valid"});
  }
}

// Mended: a bit that the bit emitter cannot write would break the relative jumps.
TEST_F(CompareTest, BitWithoutRegisterNameWritesNothing) {
  SymbolLookupContext lookup = x_.c().Lookup();
  // The search stores the bit's place in FoundRegister, which is copied next; the assertion keeps
  // a failed search from blanking another cell.
  ASSERT_TRUE(FindBitSymbol(lookup, "u", ""));
  const FoundRegister found = x_.d().FoundRegister;
  // t lies in the same cell as u, so neither bit can be written after this.
  x_.d().RegisterMap(found.Bank, found.Address, 0).RegisterName.clear();
  // One row goes through the pair of bits and the other through the bit against a constant; both
  // turn a missing test line into the condition message.
  for (const auto& [left, op, right] : {std::tuple{"t", "=", "u"}, std::tuple{"u", "#", ".1"}}) {
    EXPECT_TRUE(Compare(left, op, right).empty()) << left << op << right;
    EXPECT_EQ(x_.Diagnostics(), Lines{"4 - " + kNotValid});
  }
}

TEST(CompareTemplates, EveryKindPairOfTheTablesHasOneTemplate) {
  using K = OperandKind;
  // Bit is left out because comparisons with a bit are handled before this table is searched.
  const K values[] = {K::Byte, K::Word, K::Long, K::Literal};
  for (CompareGroup g : {CompareGroup::Equality, CompareGroup::Greater, CompareGroup::GreaterOrEqual})
    for (K l : values)
      for (K r : values) {
        const CompareTemplate* t = FindCompareTemplate(g, l, r);
        // Checked in both directions: two constants must have no template, and every other pair
        // must have one in each of the three groups.
        EXPECT_EQ(t == nullptr, l == K::Literal && r == K::Literal);
        if (t) {
          // Also an equivalence: 12 lines occur exactly when a long takes part, which the size
          // checks of the tests above depend on.
          EXPECT_EQ(t->lines.size() == 12, l == K::Long || r == K::Long);
        }
      }
}

}  // namespace
