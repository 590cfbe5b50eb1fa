/*
 * Checks the exact assembler lines and diagnostics that assignment statements produce, for a
 * device with movff and one without. A statement is split into the compiler's line tokens, its
 * check fills the record of the assignment, and the emitter reads that record, so the tokens must
 * be in place before either runs. One path runs the emitter whatever the check found, the other
 * stops at a refusal. The last tests bypass statements and call the move and load emitters with
 * operands directly. Tests share one device across their cases and clear its output between
 * statements.
 */
#include "veldrano/compiler/expr/assignment.h"

#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

// The program's variables: bytes b and b2, words w and w2, longs l and l2,
// BIT variables led and button (bits 0 and 1 of the holder WREG5).
void PlaceVariables(ExprDevice& x) {
  x.Byte("b");
  x.Byte("b2");
  x.Word("w");
  x.Word("w2");
  x.Long("l");
  x.Long("l2");
  // The order of these two calls matters: the expected lines name led as WREG5,0 and button as
  // WREG5,1.
  x.Bit("led");
  x.Bit("button");
}

// The statement as the compile runs it: its check, then the emitter when the check passed.
void Compile(Compiler& c) {
  CheckStatement(c);
  // A refused statement must not reach the emitter, which relies on the check having turned away
  // what it cannot handle.
  if (!c.StatementErrorFlag) CompileAssignment(c);
}

// The emitter alone, on the record its check fills.
void Emit(ExprDevice& x) {
  // The words are passed as a copy, so the argument stays the same even if the line's tokens are
  // reassigned during the check.
  x.Checked(std::vector<std::string>(LineKeyForTests::Words(x.c())));
  CompileAssignment(x.c());
}

// "x = y [t3 [t4]]" split at blanks into LineTokens.
void Tokenize(Compiler& c, const std::string& statement) {
  // Blanking the full token range removes what a longer statement left behind. After "w = b 1",
  // the tokens of "b = w" would otherwise still end in the byte index 1.
  LineKeyForTests::Words(c).assign(kLineTokenCount, std::string());
  std::size_t i = 0, pos = 0;
  while (pos < statement.size()) {
    std::size_t end = statement.find(' ', pos);
    if (end == std::string::npos) end = statement.size();
    // An empty piece between two blanks is dropped without using up a position. "l = b 2" gives l,
    // =, b and 2 at positions 0 to 3, where the layout expects the target, source and byte index.
    if (end > pos) LineKeyForTests::Words(c).at(static_cast<int>(i++)) = statement.substr(pos, end - pos);
    pos = end + 1;
  }
}

// With movff a byte goes straight from source to destination, source written first; the other form
// passes it through W and takes two lines.
Lines ByteMove(bool qor18, const std::string& dst, const std::string& src) {
  if (qor18) return {"        movff   " + src + "," + dst};
  return {"        movf    " + src + ",0", "        movwf   " + dst};
}

// Joins the parts in the order given, which is the order the instructions must come out in: low
// byte first.
Lines Cat(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The expected lines come from a function because they depend on the device family; lambdas
// without captures convert to this pointer.
struct AssignmentCase {
  const char* statement;
  Lines (*lines)(bool qor18);
};

// A literal that is zero as a whole is written with clrf, but a zero byte inside another literal
// is loaded: .256 is 0x100, so w gets 0X00 through movlw and w+1 gets 0X1. A byte index selects a
// byte of the wider side: "w = b 1" writes w+1 alone, while "b = w 1" reads w+1. A move without an
// index into a wider variable clears the bytes the source lacks.
const AssignmentCase kAssignments[] = {
    {"b = .5", [](bool) -> Lines { return {"        movlw   0X5", "        movwf   b"}; }},
    {"b = .0", [](bool) -> Lines { return {"        clrf    b"}; }},
    {"b = 'A' 1", [](bool) -> Lines { return {"        movlw   .65", "        movwf   b"}; }},
    {"w = .0", [](bool) -> Lines { return {"        clrf    w", "        clrf    w+1"}; }},
    {"w = .256",
     [](bool) -> Lines { return {"        movlw   0X00", "        movwf   w", "        movlw   0X1", "        movwf   w+1"}; }},
    {"l = 0x123456",
     [](bool) -> Lines {
       // The literal is taken apart from the low end: 0x56 to l, 0x34 to l+1, 0x12 to l+2.
       return {"        movlw   0X56", "        movwf   l",   "        movlw   0X34",
               "        movwf   l+1",  "        movlw   0X12", "        movwf   l+2"};
     }},
    {"l = .5 1", [](bool) -> Lines { return {"        movlw   0X5", "        movwf   l+1"}; }},
    {"l = b'0' 1", [](bool) -> Lines { return {"        clrf    l+1"}; }},
    {"l = .0 0", [](bool) -> Lines { return {"        clrf    l+0"}; }},
    {"b = b2", [](bool q) { return ByteMove(q, "b", "b2"); }},
    {"w = b", [](bool q) { return Cat({ByteMove(q, "w", "b"), {"        clrf    w+1"}}); }},
    {"w = b 1", [](bool q) { return ByteMove(q, "w+1", "b"); }},
    {"b = w 1", [](bool q) { return ByteMove(q, "b", "w+1"); }},
    {"b = w 0", [](bool q) { return ByteMove(q, "b", "w"); }},
    {"b = l", [](bool q) { return ByteMove(q, "b", "l"); }},
    {"b = l 2", [](bool q) { return ByteMove(q, "b", "l+2"); }},
    {"w = w2", [](bool q) { return Cat({ByteMove(q, "w", "w2"), ByteMove(q, "w+1", "w2+1")}); }},
    {"w = l", [](bool q) { return Cat({ByteMove(q, "w", "l"), ByteMove(q, "w+1", "l+1")}); }},
    {"l = b", [](bool q) { return Cat({ByteMove(q, "l", "b"), {"        clrf    l+1", "        clrf    l+2"}}); }},
    {"l = b 2", [](bool q) { return ByteMove(q, "l+2", "b"); }},
    {"l = w", [](bool q) { return Cat({ByteMove(q, "l", "w"), ByteMove(q, "l+1", "w+1"), {"        clrf    l+2"}}); }},
    {"l = l2",
     [](bool q) { return Cat({ByteMove(q, "l", "l2"), ByteMove(q, "l+1", "l2+1"), ByteMove(q, "l+2", "l2+2")}); }},
    {"led = .1", [](bool) -> Lines { return {"        bsf     WREG5,0"}; }},
    {"led = 0x1", [](bool) -> Lines { return {"        bsf     WREG5,0"}; }},
    {"LED = b'1'", [](bool) -> Lines { return {"        bsf     WREG5,0"}; }},
    {"led = .0", [](bool) -> Lines { return {"        bcf     WREG5,0"}; }},
    {"led = 0x0", [](bool) -> Lines { return {"        bcf     WREG5,0"}; }},
    {"led = b'0'", [](bool) -> Lines { return {"        bcf     WREG5,0"}; }},
    {"led = button",
     [](bool) -> Lines {
       // Two opposite tests let just one write through. With button at 1 btfss skips the bcf and
       // the bsf runs; with button at 0 the bcf runs and btfsc skips the bsf. The target thus
       // takes no passing wrong value, and W is not used.
       return {"        btfss   WREG5,1", "        bcf     WREG5,0", "        btfsc   WREG5,1", "        bsf     WREG5,0"};
     }},
};

// The table runs once per device on a single set of variables. Besides the lines, the diagnostics
// must stay empty, since the emitter here would write code even after a complaint.
TEST(Assignment, TypedMovesOnBothCodeForms) {
  for (const char* device : {"16F877A", "18F452"}) {
    ExprDevice x(device);
    PlaceVariables(x);
    const bool qor18 = IsQor18Device(device);
    for (const AssignmentCase& t : kAssignments) {
      x.ClearOutput();
      Tokenize(x.c(), t.statement);
      Emit(x);
      EXPECT_EQ(x.Asm(), t.lines(qor18)) << device << ": " << t.statement;
      EXPECT_TRUE(x.Diagnostics().empty()) << ::testing::PrintToString(x.Diagnostics()) << device << ": " << t.statement;
    }
  }
}

// No variables are declared: the pin name itself resolves to a port register and bit, in either
// letter case, and takes the same set and clear instructions as a BIT variable.
TEST(Assignment, DevicePinTargetIsSetAndCleared) {
  ExprDevice x("16F877A");
  for (const auto& [statement, line] : {std::pair{"RB0 = .1", "        bsf     PORTB,0"},
                                        std::pair{"rb0 = 0x0", "        bcf     PORTB,0"}}) {
    x.ClearOutput();
    Tokenize(x.c(), statement);
    Emit(x);
    EXPECT_EQ(x.Asm(), Lines{line}) << statement;
  }
}

// Goes through the path that honours the check, so an empty output shows that the refusal stopped
// the emitter. The comparison also demands exactly one diagnostic per statement. Decimal literals
// carry a leading dot, which is why the 5 in "w = 5" is looked up as a variable name.
TEST(Assignment, RefusedStatementsPostTheirDiagnosticAndWriteNothing) {
  ExprDevice x("16F877A");
  PlaceVariables(x);
  const std::pair<const char*, const char*> cases[] = {
      {"led = b", "12 -  Gimmick wrong condition for variable Bit led"},
      {"led = .2", "12 -  Gimmick wrong condition for variable Bit led"},
      {"led = 'A'", "12 -  Gimmick wrong condition for variable Bit led"},
      {"led = 0x", "12 - 0x Constant not valid"},
      {"b = speed", "12 - speed  Variable not defined"},
      {"w = 5", "12 - 5  Variable not defined"},
      {"speed = .5", "12 - speed  Variable not defined"},
      {"b = b2 + speed", "12 - speed  Variable not defined"},
      {"b = .5 2", "12 - 2 Operating not managed"},  // a constant has no bytes to name
      {"l = .5 2", "12 - 2 Operating not managed"},
      {"b = b2 % w", "12 -  Generic error not managed"},  // no operator of the language
      {"b = b2 mod w", "12 -  Generic error not managed"},
  };
  // Supplies the "12 - " that the messages start with.
  x.c().CurrentLine = 12;
  for (const auto& [statement, message] : cases) {
    x.ClearOutput();
    Tokenize(x.c(), statement);
    Compile(x.c());
    EXPECT_TRUE(x.Asm().empty()) << statement;
    EXPECT_EQ(x.Diagnostics(), Lines{message}) << statement;
  }
}

// A malformed literal is reported by the literal splitter; the move still
// writes its lines and the counted error stops the build.
TEST(Assignment, InvalidLiteralIsReportedAndTheMoveStillWritten) {
  ExprDevice x("16F877A");
  PlaceVariables(x);
  x.c().CurrentLine = 3;
  // Seven hex digits give a value above 0xFFFFFF, more than the three bytes of a LONG.
  Tokenize(x.c(), "b = 0x1234567");
  Emit(x);
  EXPECT_EQ(x.Diagnostics(), Lines{"3 - 0x1234567 Constant not valid"});
  EXPECT_EQ(x.Asm().size(), 2u);
}

// The output is not cleared between the calls, so the expected list is all five moves in sequence.
// The optional last argument is the byte index: a zero constant with index 1 clears l+1 alone,
// while without an index it clears the three bytes of l2. Two device registers move like byte
// variables.
TEST(Assignment, EmitMoveChoosesTheVariantByWidthAndLiteral) {
  ExprDevice x("18F452");
  PlaceVariables(x);
  Compiler& c = x.c();
  EmitMove(c, NamedOperand(c, "w"), NamedOperand(c, "b"));
  EmitMove(c, NamedOperand(c, "l"), ConstantOperand(0), 1);
  EmitMove(c, NamedOperand(c, "b"), ConstantOperand(0x2A));
  EmitMove(c, NamedOperand(c, "PORTB"), NamedOperand(c, "TMR0L"));
  EmitMove(c, NamedOperand(c, "l2"), ConstantOperand(0));
  EXPECT_EQ(x.Asm(), (Lines{"        movff   b,w", "        clrf    w+1", "        clrf    l+1", "        movlw   0X2A",
                            "        movwf   b", "        movff   TMR0L,PORTB", "        clrf    l2",
                            "        clrf    l2+1", "        clrf    l2+2"}));
}

TEST(Assignment, LoadWTakesOneByteOfALiteralOrAName) {
  ExprDevice x("16F877A");
  // For a literal the index picks a byte of its value: .300 is 0x12C, so byte 1 is 0X1, and index
  // 3 lies past the three bytes and gives no line. For a name it becomes an offset that is not
  // held against a width, hence x+3; -1 reads the same byte as 0.
  const struct {
    const char* operand;
    int byteIndex;
    Lines lines;
  } cases[] = {
      {".5", 0, {"        movlw   0X5"}},     {".300", 1, {"        movlw   0X1"}},
      {"0x123456", 2, {"        movlw   0X12"}}, {".5", 3, {}},
      {"w", 0, {"        movf    w,0"}},      {"w", -1, {"        movf    w,0"}},
      {"w", 1, {"        movf    w+1,0"}},    {"x", 3, {"        movf    x+3,0"}},
  };
  for (const auto& t : cases) {
    x.ClearOutput();
    EmitLoadW(x.c(), SpelledOperand(x.c(), t.operand), t.byteIndex);
    EXPECT_EQ(x.Asm(), t.lines) << t.operand << " " << t.byteIndex;
  }
}

}  // namespace
