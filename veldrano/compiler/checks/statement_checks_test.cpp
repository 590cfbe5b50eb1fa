// The check dispatch, the shared operand tests, and the checks of
// declarations, control flow and assignments.
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/core/variable_allocation.h"
#include "veldrano/compiler/checks/checks_test_support.h"
#include "veldrano/compiler/checks/statement_checkers.h"

using namespace veldrano;
using namespace veldrano::compiler;
using namespace veldrano::compiler::testing;

TEST(StatementChecks, DispatchPicksTheCheckerByKeywordInAnyCase) {
  CheckFixture k("16F877A", {"here:"});
  ASSERT_TRUE(k.loaded);
  const std::string generic = At(" Generic error not managed");
  ExpectChecks(k, {
      {"FOO x", {At("FOO Generic error not managed")}},
      {"", {generic}},
      {"PRINT \"a\"", {At(" LCD doesn't foresee")}},
      {"print \"a\"", {At(" LCD doesn't foresee")}},
      {"on lcd", {At(" LCD doesn't foresee")}},
      {"ON TIMER 0 x", {At("0  Value not managed")}},
      {"GOTO nowhere", {At("nowhere Label not found")}},
      {"CALL nowhere", {At("nowhere Label not found")}},
      {"IF x = .1 THEN GOTO nowhere", {At("nowhere Label not found")}},
      {"OFF TIMER", {At("TIMER Variable Bit not defined")}},
      {"ON flag", {}},
      {"here:", {}},
      {"LABEL_X:", {At("LABEL_X: Name labels reserved to the compiler")}},
      {"label1:", {At("label1: Name labels reserved to the compiler")}},
      // The compile leaves a FUNCTION out with its END FUNCTION: one checked closes none.
      {"END FUNCTION", {At("END FUNCTION Error of syntax")}},
      {"asmcount = q", {At("asmcount  Variable not defined"), At("q  Variable not defined")}},
      {"ASM nop", {}},
      {"' x = q", {}},
      {"x == q", {At("x Generic error not managed")}},
  });
  for (const char* quiet : {"END", "GOTO here", "CALL here", "RETURN", "TX", "RX"})
    EXPECT_TRUE(k.Check(quiet).empty()) << quiet;
}

TEST(StatementChecks, ErrorsAreCountedAndTheFlagIsClearedPerStatement) {
  CheckFixture k;
  k.Check("x = q1 + q2 + q3");
  EXPECT_EQ(k.f.diagnostics.lines.size(), 4u) << "three names and the second operator";
  EXPECT_EQ(k.m().compiler.ErrorCount, 4);
  EXPECT_TRUE(k.c().StatementErrorFlag);
  k.Check("ASM nop");
  EXPECT_FALSE(k.c().StatementErrorFlag);
  k.Check("x = y");
  EXPECT_FALSE(k.c().StatementErrorFlag);
}

TEST(StatementChecks, FailuresEndTheCheckWithTheGenericLineAfterEarlierLines) {
  CheckFixture k;
  const std::string generic = At(" Generic error not managed");
  // An IF of AND connectors up to the line's last word has no THEN.
  std::string longIf = "IF";
  for (int i = 0; i < 7; ++i) longIf += " a = b AND";
  EXPECT_EQ(k.Check(longIf), Lines{At(" Not valid, attended -THEN,OR,AND")});
  // A strict read of an operator that is no number; after an error of the
  // line the failure says nothing more.
  EXPECT_EQ(k.Check("x = q % y"), (Lines{At("q  Variable not defined")}));
  EXPECT_EQ(k.Check("x = y 1e3"), Lines{generic});
  // A USART SEND list that fills every token ends at the last one.
  k.m().Rs232Settings = {true, "RC6", "RC7", "9600"};
  std::string send = "USART SEND";
  for (int i = 0; i < 14; ++i) send += " x &";
  send += " x";
  EXPECT_EQ(k.Check(send), Lines{});
}

TEST(StatementChecks, OperandDefinedAcceptsBitsRegistersAndLiteralsOnly) {
  CheckFixture k;
  k.Tokens("LOOP UNTIL");
  k.c().CurrentLine = kCheckLine;
  StatementCheck check(k.c(), LineKeyForTests::Key());
  for (const char* operand : {"flag", "RB0", "x", "PORTB", ".5", "0x1F", "b'1'", "'A'"}) {
    check.Tok(2) = operand;
    EXPECT_TRUE(CheckOperandDefined(check, 2)) << operand;
  }
  EXPECT_TRUE(k.f.diagnostics.lines.empty());
  check.Tok(2) = "";
  EXPECT_FALSE(CheckOperandDefined(check, 2));
  check.Tok(2) = "5";
  CheckOperandDefined(check, 2);
  EXPECT_EQ(k.f.diagnostics.lines, (Lines{At("  Variable not defined"), At("5  Variable not defined")}));
}

TEST(StatementChecks, ForNextDoLoopExitAndEndIf) {
  CheckFixture k;
  const std::string undefined = "  Variable not defined";
  ExpectChecks(k, {
      {"FOR i = .0 TO .9", {}},
      {"FOR i = x TO w STEP .2", {}},
      {"FOR i = p TO r", {At("p" + undefined), At("r" + undefined)}},
      {"FOR i = .0 TOO .9", {At(" Attended the parameter TO")}},
      {"FOR flag = q TO r", {At(" Variable Bit not admitted in command FOR")}},
      {"FOR q = .0 TO .9 STEP s", {At("q" + undefined), At("s" + undefined)}},
      {"NEXT", {At(" Command NEXT without FOR")}},
      {"END IF", {At(" Command END IF without IF")}},
      {"DO", {}},
      {"DO WHILE x", {At("WHILE Error of syntax"), At("x Error of syntax")}},
      {"LOOP", {At(" Number of instructions LOOP greater of DO")}},
      {"EXIT DO", {At(" Command EXIT Gives without I Give")}},
      {"EXIT FOR", {At(" Command EXIT FOR without FOR")}},
      {"EXIT SUB", {At("SUB Not valid attended \"DO\" or FOR after EXIT")}},
  });
  BlockStacks& blocks = k.m().compiler.BlockStacks;
  blocks.ForOpenCount = blocks.DoOpenCount = blocks.IfDepth = 1;
  for (const char* line : {"NEXT", "END IF", "EXIT DO", "exit for"}) EXPECT_TRUE(k.Check(line).empty()) << line;
  ExpectChecks(k, {
      {"LOOP", {}},
      {"LOOP UNTIL a = .5", {}},
      {"LOOP while q = r", {At("q" + undefined), At("r" + undefined)}},
      {"LOOP FOREVER", {At("FOREVER Wrong, attended UNTIL / WHILE")}},
  });
}

// A literal start, limit or step must fit the counter: NEXT compares the
// counter's bytes only, so a wider limit would never be met.
TEST(StatementChecks, ForRefusesALiteralItsCounterCannotHold) {
  CheckFixture k;
  const auto notValid = [](const std::string& literal) { return At(literal + " Constant not valid"); };
  ExpectChecks(k, {
      {"FOR i = .0 TO .255", {}},
      {"FOR i = .0 TO .300", {notValid(".300")}},
      {"FOR i = .300 TO .5", {notValid(".300")}},
      {"FOR i = .0 TO .9 STEP 0x100", {notValid("0x100")}},
      {"FOR i = .0 TO 'AB'", {notValid("'AB'")}},
      {"FOR w = .0 TO .65535", {}},
      {"FOR w = .0 TO .70000", {notValid(".70000")}},
      {"FOR l = .0 TO .70000", {}},
      {"FOR i = .0 TO .10-.5", {notValid(".10-.5")}},
      {"FOR i = .0 TO w", {}},
  });
}

// Each statement reads a fixed number of tokens, or a list: the first token
// after them is refused rather than dropped; a comment after them is not.
TEST(StatementChecks, TokensAStatementDoesNotReadAreRefused) {
  CheckFixture k("16F877A", {"top:"});
  k.m().compiler.BlockStacks.ForOpenCount = 1;
  k.m().compiler.BlockStacks.ForVariable[0].name = "i";
  k.m().compiler.SelectOpenCount = 1;
  const auto syntax = [](const std::string& token) { return At(token + " Error of syntax"); };
  ExpectChecks(k, {
      {"ON RB0 RB1", {syntax("RB1")}},
      {"OFF flag x", {syntax("x")}},
      {"ROTATE x LEFT .2", {syntax(".2")}},
      {"DEC y .5", {syntax(".5")}},
      {"INC x x", {syntax("x")}},
      {"TOGGLE RB0 RB1", {syntax("RB1")}},
      {"CASE IS = .1, .2", {syntax(".2")}},
      {"CASE ELSE x", {syntax("x")}},
      {"FOR i = .0 TO .9 .1", {syntax(".1")}},
      {"FOR i = .0 TO .9 STEP .1 x", {syntax("x")}},
      {"NEXT i j", {syntax("j")}},
      {"EXIT FOR now", {syntax("now")}},
      {"GOTO top x", {syntax("x")}},
      {"DIM zz AS BYTE 3", {syntax("3")}},
      {"DIM led AS PORTB 3 4", {syntax("4")}},
      {"SOUND RB0 1000 500 x", {syntax("x")}},
      {"DEC y 'A'", {syntax("'A'")}},
      // What the statement reads, and a comment after it.
      {"INC x ' one more", {}},
      {"INC x 'more", {}},
      {"FOR i = .0 TO .9 STEP .1", {}},
      {"DIM led AS PORTB 3", {}},
      {"CASE IS = .1", {}},
      {"CASE ELSE", {}},
      {"NEXT i", {}},
      {"DECASC w a b c d i", {}},
      {"IF a = b THEN INC x", {}},
  });
}

TEST(StatementChecks, IfTestsConnectorsFirstThenOperandsUpToThen) {
  CheckFixture k;
  const Lines noThen = {At(" Not valid, attended -THEN,OR,AND")};
  ExpectChecks(k, {
      {"IF a = b THEN", {}},
      {"IF a = b THEN q = r", {}},
      {"IF a = b OR c = d THEN", {}},
      {"IF flag = .1 and q = RB0 then", {At("q  Variable not defined")}},
      {"IF a = b XOR c = d THEN", {At("XOR Not valid, attended -THEN,OR,AND")}},
      {"IF a = b", noThen},
  });
}

TEST(StatementChecks, AssignmentOperandsAndOperators) {
  CheckFixture k;
  k.m().compiler.FeatureUse.UsesWordVariables = k.m().compiler.FeatureUse.UsesLongVariables = false;
  ExpectChecks(k, {
      {"x = y + .1", {}},
      // A bit beside a byte target names a bit number, no file.
      {"x = flag", {At("flag  Variable not defined")}},
      {"x = 1", {At("1  Variable not defined")}},
      {"q = r", {At("q  Variable not defined"), At("r  Variable not defined")}},
      {"x = a +", {At("  Variable not defined")}},
      {"x = a ** b", {}},
      {"x = l 2", {}},
      // After a byte index the operator is due: an operand there is no operator.
      {"x = w 1 b", {At(" Generic error not managed")}},
      {"x = a 2 b", {At("2 Operating not managed")}},
      {"x = a xor b", {}},
      {"x = a mod b", {At(" Generic error not managed")}},
      // What the move cannot take is refused here, once: its emitter decides nothing.
      {".5 = x", {At(".5  Variable not defined")}},
      {"l = .5 2", {At("2 Operating not managed")}},
      {"flag = x", {At(" Gimmick wrong condition for variable Bit flag")}},
      {"flag = .2", {At(" Gimmick wrong condition for variable Bit flag")}},
      {"flag = .1", {}},
      {"flag = flag", {}},
  });
  // Work registers widened by a feature leave ** to a program of bytes.
  k.m().compiler.FeatureUse.UsesWordVariables = true;
  EXPECT_EQ(k.Check("x = a ** b"), Lines{});
  k.m().compiler.FeatureUse.DeclaresWideVariables = true;
  EXPECT_EQ(k.Check("x = a ** b"), Lines{At("Operating \"* * \" admitted only in projects with varying byte only")});
}

// One operator is computed; the operands after a second one would be dropped.
// A plain literal move must fit its target.
TEST(StatementChecks, AssignmentBeyondWhatIsComputedIsRefused) {
  CheckFixture k;
  const std::string notManaged = " Operating not managed";
  ExpectChecks(k, {
      {"x = .1 + .2 + .3", {At("+" + notManaged)}},
      {"x = a + b + c", {At("+" + notManaged)}},
      {"x = y + .1 - a", {At("-" + notManaged)}},
      {"x = a AND b XOR c IOR d", {At("XOR" + notManaged)}},
      {"x = a + b", {}},
      {"x = w 1", {}},
      {"x = .255", {}},
      {"x = .256", {At(".256 Overflow")}},
      {"x = 0x100", {At("0x100 Overflow")}},
      {"x = 0x00FF", {}},
      {"x = b'100000000'", {At("b'100000000' Overflow")}},
      {"x = 'AB'", {At("'AB' Overflow")}},
      {"PORTB = .300", {At(".300 Overflow")}},
      {"w = .65535", {}},
      {"w = .65536", {At(".65536 Overflow")}},
      {"l = .16777215", {}},
      {"x = a + .256", {}},
      {"flag = .1", {}},
  });
}

// A byte index names a byte of the wider operand (of the target beside a
// literal); past its last byte it would reach the next variable in RAM.
TEST(StatementChecks, AByteIndexMustNameAByteOfTheVariable) {
  CheckFixture k;
  const std::string notManaged = " Operating not managed";
  ExpectChecks(k, {
      {"x = y 0", {}},
      {"x = y 1", {At("1" + notManaged)}},
      {"w = x 1", {}},
      {"w = x 2", {At("2" + notManaged)}},
      {"x = w 1", {}},
      {"x = w 2", {At("2" + notManaged)}},
      {"l = x 2", {}},
      {"x = l 2", {}},
      // A constant has no bytes of its own.
      {"w = .5 1", {At("1" + notManaged)}},
      {"x = .5 1", {At("1" + notManaged)}},
      {"w = .5 2", {At("2" + notManaged)}},
      {"x = .5 0", {At("0" + notManaged)}},
      // In an operation the index follows the operand whose byte it names.
      {"x = x + w 1", {}},
      {"x = w 1 + b", {}},
      {"x = l 2 - w 0", {}},
      {"w = a 0 * l 2", {}},
      {"x = w 2 + b", {At("2" + notManaged)}},
      {"x = b + w 2", {At("2" + notManaged)}},
      {"x = a 1 + b", {At("1" + notManaged)}},
      {"x = a + .5 0", {At("0" + notManaged)}},
      {"x = a + flag 0", {At("0" + notManaged)}},
      {"x = q 1 + b", {At("q  Variable not defined")}},
      {"x = w 1 + b + c", {At("+" + notManaged)}},
      {"x = w 1 + b 0 c", {At("c" + notManaged)}},
      {"x = w 1 +", {At("  Variable not defined")}},
  });
}

// Both operands of PEEK and POKE must be there: a register or variable, and
// for the address and POKE's value a literal as well.
TEST(StatementChecks, PeekAndPokeNeedTheirOperands) {
  CheckFixture k;
  const std::string lacking = At(" Parameter or variable lacking");
  ExpectChecks(k, {
      {"POKE", {lacking}},
      {"POKE .3", {lacking}},
      {"POKE .3, x", {}},
      {"POKE a, .7", {}},
      {"POKE .3, q", {At("q  Variable not defined")}},
      {"PEEK", {lacking}},
      {"PEEK .3, x", {}},
      {"PEEK .3, .5", {At(".5  Variable not defined")}},
      {"peek q, x", {At("q  Variable not defined")}},
  });
}

TEST(StatementChecks, IncDecRndNotAndSleep) {
  CheckFixture k;
  ExpectChecks(k, {
      {"INC x", {}},
      {"dec q", {At("q  Variable not defined")}},
      {"RND", {At(" Parameter or variable lacking")}},
      {"NOT flag", {At("flag  Variable not defined")}},
      {"SLEEP 100", {}},
      {"SLEEP .5", {At(".5  Value not managed")}},
      {"SLEEP .50", {At(".50  Value not managed")}},
      {"SLEEP 0", {At("0  Value not managed")}},
      {"SLEEP abc", {At("abc  Value not managed")}},
  });
}

TEST(StatementChecks, DimTypesPinsUniquenessAndArrayRoom) {
  CheckFixture k;
  ExpectChecks(k, {
      {"DIM n AS BYTE", {}},
      {"DIM led AS PORTB 7", {}},
      {"DIM led AS PORTB 8", {At("PORTB Wrong number of Port")}},
      {"DIM led AS PORTB", {At("PORTB Wrong number of Port")}},
      {"DIM n AS ADCON0", {}},
      {"DIM n AS FOO", {At("FOO Erred definition for the variable")}},
      {"DIM n BYTE", {At("BYTE Error, attended AS")}},
      {"DIM x AS BYTE", {At("x Definition of the non unique variable")}},
      {"DIM flag AS BIT", {At("flag Definition of the non unique variable")}},
      {"DIM RB0 AS PORTB 1", {At("RB0 Definition of the non unique variable (bit of PORTB of the device)")}},
      {"DIM buf() AS BYTE", {At(" Constant not valid")}},
  });
}

// A variable named like a register, bit or pin of the device, or like a word of
// the assembler, would be compiled as that name or be refused by the assembler.
TEST(StatementChecks, DimRefusesNamesTheDeviceOrTheAssemblerAlreadyGive) {
  const std::string clash = " Definition of the non unique variable (";
  const std::string word = "a word of the assembler)";
  CheckFixture q18("18F452");
  ExpectChecks(q18, {
      {"DIM n AS BYTE", {At("n" + clash + "bit of STATUS of the device)")}},
      {"DIM z AS WORD", {At("z" + clash + "bit of STATUS of the device)")}},
      {"DIM wr AS BIT", {At("wr" + clash + "bit of EECON1 of the device)")}},
      {"DIM Portb AS BIT", {At("Portb" + clash + "register of the device)")}},
      {"DIM w AS BYTE", {At("w" + clash + word)}},
      {"DIM f AS BYTE", {At("f" + clash + word)}},
      {"DIM b(3) AS BYTE", {At("b(3)" + clash + word)}},
      {"DIM bc AS BIT", {At("bc" + clash + word)}},
      {"DIM calls AS BYTE", {}},
      {"DIM nn AS BYTE", {}},
  });
  CheckFixture mid("16F877A");
  ExpectChecks(mid, {
      {"DIM n AS BYTE", {}},
      {"DIM Z AS BYTE", {At("Z" + clash + "bit of STATUS of the device)")}},
      {"DIM movlw AS BYTE", {At("movlw" + clash + word)}},
  });
}

// A variable named like a statement would be compiled as that statement.
TEST(StatementChecks, DimRefusesEveryKeywordOfTheStatementTable) {
  CheckFixture k;
  const std::string clash = " Definition of the non unique variable (a keyword of a statement)";
  std::size_t keywords = 0;
  for (const StatementRow& row : StatementTable()) {
    for (std::string_view keyword : row.keywords) {
      const std::string name(keyword);
      EXPECT_EQ(k.Check("DIM " + name + " AS BYTE"), Lines{At(name + clash)}) << name;
      ++keywords;
    }
  }
  EXPECT_GT(keywords, 80u) << "the whole table was walked";
  EXPECT_EQ(k.Check("DIM Count AS WORD"), Lines{At("Count" + clash)}) << "in any case";
  EXPECT_EQ(k.Check("DIM read(3) AS BYTE"), Lines{At("read(3)" + clash)});
  EXPECT_EQ(k.Check("DIM counts AS BYTE"), Lines{});
}

// The check and the allocation give one answer on the chips' own RAM: arrays
// of falling sizes are declared one after the other, each placed where the
// check takes it, so the RAM fills bank by bank; one the check refuses finds
// no room.
TEST(StatementChecks, DimCheckAndAllocationAgreeOverArraySizes) {
  const int bounds[] = {2048, 2047, 2047, 2047, 2047, 2047, 2047, 768, 767, 640, 639, 256, 255, 255, 255, 255, 255,
                        255,  128,  127,  96,   95,   85,   84,   80,  79,  48,  47,  40,  39,  32,  31,  26,
                        25,   15,   7,    1};
  for (const char* device : {"16F877A", "16F628A", "18F452"}) {
    for (const char* type : {"BYTE", "WORD", "LONG", "BIT"}) {
      CheckFixture k(device);
      int placedCount = 0;
      int refusedCount = 0;
      int serial = 0;
      for (int bound : bounds) {
        const std::string element = "t" + std::to_string(++serial) + "(" + std::to_string(bound) + ")";
        const std::string dim = "DIM " + element + " AS " + type;
        const Lines checked = k.Check(dim);
        // The allocation of a declaration its check refused is a defect.
        bool placed = true;
        try {
          k.Dim(dim);
        } catch (const GeneratorDefect&) {
          placed = false;
        }
        EXPECT_EQ(checked.empty(), placed) << device << ": " << dim;
        if (!placed) EXPECT_EQ(checked, Lines{At(element + " Overflow")}) << device << ": " << dim;
        ++(placed ? placedCount : refusedCount);
      }
      EXPECT_GT(placedCount, 1) << device << " " << type;
      EXPECT_GT(refusedCount, 1) << device << " " << type;
    }
  }
}

// An array is refused where the allocation that follows finds no room for it.
TEST(StatementChecks, DimArrayAgainstTheRoomTheAllocationFinds) {
  CheckFixture k;
  DeviceRecords& d = k.m().device;
  // One free range of 152 bytes.
  for (BankRange& range : d.BankTable) range = {0, 0};
  d.BankTable[2] = {0x10, 0x10 + 151};
  for (int address = 0x10; address <= 0x10 + 151; ++address) {
    d.RegisterMap(2, address, 0).RegisterName.clear();
    d.RegisterMap(2, address, 0).CellKind = kCellOrdinary;
  }
  ExpectChecks(k, {
      {"DIM buf(100) AS WORD", {At("buf(100) Overflow")}},
      {"DIM buf(100) AS BYTE", {}},
      {"DIM buf(0x96) AS BYTE", {}},
      {"DIM buf(151) AS BYTE", {}},
      {"DIM buf(152) AS BYTE", {At("buf(152) Overflow")}},
      {"DIM buf(75) AS WORD", {}},
      {"DIM buf(76) AS WORD", {At("buf(76) Overflow")}},
      {"DIM buf(49) AS LONG", {}},
      {"DIM buf(50) AS LONG", {At("buf(50) Overflow")}},
      {"DIM bits(1215) AS BIT", {}},
      {"DIM bits(1216) AS BIT", {At("bits(1216) Overflow")}},
      {"DIM buf(70000) AS BYTE", {At("buf(70000) Overflow")}},
  });
}
