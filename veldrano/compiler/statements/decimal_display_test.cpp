// The lines of DECASC, DECBCD, DISPLAYEX and DISPLAYBCD, and the routines and
// the segment table each build writes once.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/statements/project_include.h"
#include "veldrano/compiler/statements/decimal_conversion.h"
#include "veldrano/compiler/statements/seven_segment_display.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

using testing::ExprDevice;
using Lines = std::vector<std::string>;

// Runs decimal and display statements through their emitters and compares the resulting assembler
// as exact text. Tokens go into Run, which clears the collected output, hands a decimal statement
// to EmitDecAsc or builds a DisplayStatement for EmitDisplayStatement, and returns the new lines.
// The label counter and the emitted flags stay in the compiler's records between runs of one
// fixture, so a second Run shows which parts are written only once. The segment table lands in the
// project include and is counted there. Tests that need other settings or flags change them after
// construction and before Run.
struct Fixture {
  explicit Fixture(const std::string& device = "16F877A") : d(device) {
    d.Byte("b");
    d.Byte("x");
    d.Byte("y");
    d.Byte("z");
    d.Word("w");
    d.Long("big");
    for (const char* digit : {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8"}) d.Byte(digit);
    d.Byte("a", 3);
    for (const char* work : {"WREG1", "WREG2", "WREG3", "WREG4"}) d.Byte(work);
    // The tests spell out label numbers, so the counter needs a known start. From 40, a first
    // DECASC of a byte takes 40 and 41 for its routine and 42 and 43 for its two steps.
    c().records.LabelCounter = 40;
    // The work registers' width is the program's, not the statement's.
    c().records.FeatureUse = FeatureUse{};
    // In the expected driver lines PORTB,0 goes low at the start of a transfer, PORTB,1 carries
    // the bits and PORTB,2 is the clock. A clock of 500000 with a 4 MHz oscillator gives a half
    // period of 4000000 / (8 * 500000) = 1 cycle, the shortest delay.
    DisplaySettings& s = c().model.DisplaySettings;
    s.DispEnable = 1;
    s.COB6 = {"PORTB,0", "PORTB,1", "PORTB,2", ""};
    s.TEXT5 = "500000";
    c().model.OscillatorHz = "4000000";
  }
  Compiler& c() { return d.c(); }

  // The lines of one statement; its diagnostics stay in Diagnostics().
  Lines Run(const Lines& tokens) {
    // Only the output is emptied here. The label counter goes on from the statement before, as the
    // second DECASC shows by starting its steps at 44.
    d.ClearOutput();
    const std::string keyword = vb::LCase(tokens[0]);
    // A search backwards from position 0 can match only at the start, so this is a prefix test.
    // With the keyword in lower case, "DecAsc" and "decbcd" both take this branch and the display
    // keywords take the other.
    if (keyword.rfind("dec", 0) == 0) {
      d.Checked(tokens);
      EmitDecAsc(c());
    } else {
      EmitDisplayStatement(c(), Display(tokens));
    }
    return d.Asm();
  }
  // The display statement of the tokens: the items joined by "&" from token
  // 1 on, each as the check reads it (a text without its closing quote
  // refused); the fill-up is left out when more follows the last item.
  static DisplayStatement Display(const Lines& tokens) {
    // Reading past the last token gives an empty string, so the look-ahead below needs no bounds
    // checks.
    const auto token = [&](std::size_t i) { return i < tokens.size() ? tokens[i] : std::string(); };
    const auto item = [&](std::size_t i) {
      const TokenLiteral literal = ReadLiteral(token(i));
      OperandValue v;
      v.token = static_cast<int>(i);
      v.name = literal.token;
      v.number = literal.Number();
      v.form = literal.form;
      v.text = literal.text;
      // Numbers and names are accepted as they are; a text is accepted only when its closing quote
      // was found, so "\"AB" reaches the emitter as a refused item.
      v.accepted = !literal.IsText() || literal.closed;
      return v;
    };
    DisplayStatement statement;
    // Only DISPLAYEX selects the hex form; another keyword that gets here is taken as the segment
    // form.
    statement.form = vb::UCase(tokens[0]) == "DISPLAYEX" ? DisplayForm::Hex : DisplayForm::Segments;
    // The first group is added even when the statement has no operand, which is how a bare
    // DISPLAYEX yields one empty item.
    statement.groups.push_back(item(1));
    std::size_t j = 2;
    // Steps over pairs of "&" and item. For x & .1 & w, j = 2 adds token 3, j = 4 adds token 5,
    // and j = 6 reads an empty token and stops, leaving three groups.
    for (; token(j) == "&"; j += 2) statement.groups.push_back(item(j + 1));
    // After the loop j is the position behind the last item, and only the token three further on
    // decides. In the case x, y, "", "", z, j is 2 and token 5 is "z", so the fill-up is off; the
    // "y" at token 2 plays no part.
    statement.fillUp = token(j + 3).empty();
    return statement;
  }
  // Lines of another emitter, as the statement writes them.
  template <typename F>
  Lines Of(F emit) {
    // The expected lines are produced by the same compiler as the statement under test. Putting
    // the counter back afterwards keeps these helper runs from shifting the label numbers that are
    // checked later.
    const int32_t labels = c().records.LabelCounter;
    // What emit writes is appended to the output already there, so the old size marks where its
    // lines begin. The result of an earlier Run is a copy and does not grow with it.
    const std::size_t before = d.Asm().size();
    emit();
    c().records.LabelCounter = labels;
    return Lines(d.Asm().begin() + static_cast<long>(before), d.Asm().end());
  }
  std::string Include() {
    // Binary mode keeps the line ends as they are in the file, which the "\r\n" in the table check
    // relies on. A file that cannot be opened reads as an empty text and so counts as no table.
    std::ifstream in(ProjectIncludePath(c()), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int TableCount() {
    const std::string text = Include();
    int n = 0;
    // Counts each place where the name occurs, not just its definition, so a result of 1 also
    // means that nothing else in the include mentions the table.
    for (std::size_t at = text.find("LABEL_decdisp"); at != std::string::npos; at = text.find("LABEL_decdisp", at + 1))
      ++n;
    return n;
  }

  ExprDevice d;
};

void Append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

// ---- DECASC and DECBCD ---------------------------------------------------

TEST(DecimalConversion, FirstStatementWritesTheRoutineBehindAJumpAndTheSecondOnlyItsSteps) {
  Fixture f;
  const Lines first = f.Run({"DECASC", "b", "d1", "d2", "d3"});
  // The routine subtracts WREG3 from WREG1 and keeps the last remainder that did not go below zero
  // in WREG2. With 134 and 100 the carry is set, the jump to LABEL_41 is taken and WREG2 becomes
  // 34. With 34 and 100 the subtraction borrows, the carry is clear, the jump is skipped and WREG1
  // gets its 34 back from WREG2. The leading GoTo keeps the program from running into the routine.
  Lines expected = {
      "        GoTo    LABEL_40", "LABEL_DecAsc",
      "        Movf    WREG3,0",  "        Subwf   WREG1,1",
      "        BtfsC   Status,0", "        GoTo    LABEL_41",
      "        MOVF    WREG2,0",  "        MOVWF   WREG1",
      "        Return",           "LABEL_41",
      "        MOVF    WREG1,0",  "        MOVWF   WREG2",
      "        Return",           "LABEL_40",
      "        CLRWDT",
  };
  // The moves and clears come from their own emitters, so this test fixes their order and place
  // but not their wording.
  const Lines setup = f.Of([&] {
    // The source is read before the digits are cleared: a digit may be the source.
    EmitMove(f.c(), SpelledOperand(f.c(), "WREG2"), SpelledOperand(f.c(), "b"));
    EmitMove(f.c(), SpelledOperand(f.c(), "WREG1"), SpelledOperand(f.c(), "b"));
    for (const char* digit : {"d1", "d2", "d3"}) EmitClear(f.c(), digit);
  });
  Append(expected, setup);
  // The steps take off hundreds (0X64) and tens (0XA); what is then left in WREG1 is the ones
  // digit, so d3 needs no step. W holds 48, the code of "0", through the three additions, which
  // turns a 7 into 55, the character "7".
  Append(expected, {"        Mov@L 0X64, WREG3, d1,.42", "        Mov@L 0XA, WREG3,d2,.43", "        MOVF    WREG1, 0",
                    "        MOVWF   d3", "        MOVLW   .48", "        ADDWF   d1,1", "        ADDWF   d2,1",
                    "        ADDWF   d3,1"});
  EXPECT_EQ(first, expected);
  // Two labels for the routine and one for each of the two steps: 40 + 2 + 2.
  EXPECT_EQ(f.c().records.LabelCounter, 44);

  const Lines second = f.Run({"DecAsc", "b", "d1", "d2", "d3"});
  // The next check reads the first element, which must not happen on an empty result.
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second[0], "        CLRWDT");
  EXPECT_NE(std::find(second.begin(), second.end(), "        Mov@L 0X64, WREG3, d1,.44"), second.end());
  EXPECT_EQ(std::find(second.begin(), second.end(), "LABEL_DecAsc"), second.end());
  // Without the routine only the steps use labels, 44 and 45.
  EXPECT_EQ(f.c().records.LabelCounter, 46);
  EXPECT_EQ(f.TableCount(), 0);  // DECASC alone writes no segment table
  EXPECT_TRUE(f.d.Diagnostics().empty());
}

// The macro of each step follows the work registers' width; the routine
// subtracts that many bytes.
TEST(DecimalConversion, StepsAndRoutineFollowTheWorkRegisterWidth) {
  struct Case {
    std::string source;
    bool words, longs;
    Lines steps;
    int routineSubtractions;  // "Subwf" lines
  };
  // The source's type sets the number of steps: two for a BYTE (up to 255), four for a WORD (from
  // 10000 down) and seven for a LONG (from 10000000 down). The flags alone choose the macro, and
  // the long flag outranks the word flag, so even a BYTE source gets Mov@LHU in a program with
  // LONG variables.
  const Case cases[] = {
      {"b", false, false, {"        Mov@L 0X64, WREG3, d1,.42", "        Mov@L 0XA, WREG3,d2,.43"}, 1},
      {"b", true, false, {"        Mov@LH 0X64, WREG3, d1,.42", "        Mov@LH 0XA, WREG3,d2,.43"}, 2},
      {"b", false, true, {"        Mov@LHU 0X64, WREG3, d1,.42", "        Mov@LHU 0XA, WREG3,d2,.43"}, 3},
      {"w",
       true,
       false,
       {"        Mov@LH 0X2710, WREG3, d1,.42", "        Mov@LH 0X3E8, WREG3, d2,.43",
        "        Mov@LH 0X64, WREG3, d3,.44", "        Mov@LH 0XA, WREG3,d4,.45"},
       2},
      {"w",
       true,
       true,
       {"        Mov@LHU 0X2710, WREG3, d1,.42", "        Mov@LHU 0X3E8, WREG3, d2,.43",
        "        Mov@LHU 0X64, WREG3, d3,.44", "        Mov@LHU 0XA, WREG3,d4,.45"},
       3},
      {"big",
       false,
       true,
       {"        Mov@LHU 0X989680, WREG3, d1,.42", "        Mov@LHU 0XF4240, WREG3, d2,.43",
        "        Mov@LHU 0X186A0, WREG3, d3,.44", "        Mov@LHU 0X2710, WREG3, d4,.45",
        "        Mov@LHU 0X3E8, WREG3, d5,.46", "        Mov@LHU 0X64, WREG3, d6,.47",
        "        Mov@LHU 0XA, WREG3,d7,.48"},
       3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.source + (k.words ? " words" : "") + (k.longs ? " longs" : ""));
    Fixture f;
    // The constructor resets FeatureUse, so the widths have to be set after it and before the
    // statement runs.
    f.c().records.FeatureUse.UsesWordVariables = k.words;
    f.c().records.FeatureUse.UsesLongVariables = k.longs;
    // The same eight digits are given for each source; its width decides how many of them get a
    // step.
    const Lines out = f.Run({"DECASC", k.source, "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8"});
    Lines steps;
    // Keeps the macro lines only, so the moves and clears before them, which differ with the
    // source, do not enter the comparison.
    for (const std::string& l : out)
      if (l.rfind("        Mov@", 0) == 0) steps.push_back(l);
    EXPECT_EQ(steps, k.steps);
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.find("Subwf") != l.npos; }),
              k.routineSubtractions);
    // The digit after the last step takes the remainder straight from WREG1: d3 after two steps,
    // d5 after four, d8 after seven.
    const std::string last = "d" + std::to_string(k.steps.size() + 1);
    EXPECT_NE(std::find(out.begin(), out.end(), "        MOVWF   " + last), out.end());
    // The routine uses labels 40 and 41 at each width, and each step adds one, so seven steps end
    // at 49.
    EXPECT_EQ(f.c().records.LabelCounter, 42 + static_cast<int>(k.steps.size()));
  }
}

TEST(DecimalConversion, SegmentsLookEachDigitUpAndTheTableIsWrittenOnce) {
  Fixture f;
  const Lines out = f.Run({"decbcd", "b", "d1", "d2", "d3"});
  const Lines tail(out.end() - 14, out.end());
  // Segments add 1 to each digit where DECASC adds 48, so a digit 0 enters the look-up as 1.
  // LABEL_Disp2 raises its digit by one before the same look-up, so the two must stay in step with
  // the table. The pattern comes back in W and replaces the digit in its variable.
  const Lines expectedTail = {"        MOVWF   d3",   "        MOVLW   .1",   "        ADDWF   d1,1",
                              "        ADDWF   d2,1", "        ADDWF   d3,1", "        Get@Tab LABEL_decdisp,d1",
                              "        nop",          "        MOVWF   d1",   "        Get@Tab LABEL_decdisp,d2",
                              "        nop",          "        MOVWF   d2",   "        Get@Tab LABEL_decdisp,d3",
                              "        nop",          "        MOVWF   d3"};
  EXPECT_EQ(tail, expectedTail);
  EXPECT_EQ(f.TableCount(), 1);
  const std::string include = f.Include();
  EXPECT_NE(include.find("LABEL_decdisp\r\n        movwf   PCL\r\n        retlw   0x03F ;'0' "), std::string::npos);

  f.Run({"DECBCD", "b", "d1", "d2", "d3"});
  // A display statement needs the same table, and finds it already written by DECBCD.
  f.Run({"DISPLAYBCD", "x"});
  EXPECT_EQ(f.TableCount(), 1);
}

// An element as digit is counted in WREG4 and stored; for segments it goes
// back through WREG4 for the look-up while the other lines name the element.
TEST(DecimalConversion, ArrayElementDigitsGoThroughWreg4) {
  Fixture f;
  const Lines out = f.Run({"DECBCD", "b", "a(0)", "a(1)", "a(2)"});
  // Starts at the first clear of WREG4; the routine and the set-up before it are covered by the
  // DECASC test. WREG4 serves one digit after the other, so it has to be cleared before each count
  // and stored before the next clear.
  Lines expected = {"        CLRF    WREG4", "        Mov@L 0X64, WREG3, WREG4,.42"};
  Append(expected, f.Of([&] { EmitMove(f.c(), SpelledOperand(f.c(), "a(0)"), SpelledOperand(f.c(), "WREG4"), 0); }));
  Append(expected, {"        CLRF    WREG4", "        Mov@L 0XA, WREG3, WREG4,.43"});
  Append(expected, f.Of([&] { EmitMove(f.c(), SpelledOperand(f.c(), "a(1)"), SpelledOperand(f.c(), "WREG4"), 0); }));
  // The ones digit is not counted, so it goes from WREG1 to its element without passing through
  // WREG4.
  Append(expected, {"        MOVF    WREG1, 0", "        MOVWF   a(2)", "        MOVLW   .1", "        ADDWF   a(0),1",
                    "        ADDWF   a(1),1", "        ADDWF   a(2),1"});
  for (const char* digit : {"a(0)", "a(1)", "a(2)"}) {
    // Here the move runs the other way, from the element into WREG4. The pattern found is then
    // stored from W directly into the element.
    Append(expected, f.Of([&] { EmitMove(f.c(), SpelledOperand(f.c(), "WREG4"), SpelledOperand(f.c(), digit), 0); }));
    Append(expected, {"        Get@Tab LABEL_decdisp,WREG4", "        nop", std::string("        MOVWF   ") + digit});
  }
  const auto start = std::find(out.begin(), out.end(), "        CLRF    WREG4");
  // Guards the range below: without the marker line there would be nothing to compare from.
  ASSERT_NE(start, out.end());
  EXPECT_EQ(Lines(start, out.end()), expected);
}

// ---- DISPLAYEX and DISPLAYBCD --------------------------------------------

TEST(SevenSegmentDisplay, HalfPeriodIsTheNearestCycleCountWithHalvesToEven) {
  struct Case {
    double oscillator, clock;
    std::optional<int32_t> h;
  };
  // The expected values follow oscillator / (8 * clock). 20 MHz at 100 kHz gives 25; 10 MHz at 500
  // kHz gives 2.5, which goes to the even 2, while 14 MHz gives 3.5, which goes to 4. There is no
  // value for a zero oscillator, for a clock of zero or below, or for 4e9 / 0.008 = 5e11, which
  // does not fit an int32_t.
  const Case cases[] = {
      {4e6, 5e5, 1},          {20e6, 5e5, 5},         {20e6, 1e5, 25},         {10e6, 5e5, 2},
      {14e6, 5e5, 4},         {1e6, 5e5, 1},  // 0.25 rounds to 0, which counts as 1
      {0, 5e5, std::nullopt}, {4e6, 0, std::nullopt}, {4e6, -5, std::nullopt}, {4e9, 1e-3, std::nullopt},
  };
  // The call takes the clock first, the reverse of the order in the table. Both are doubles, so a
  // swap would compile.
  for (const Case& k : cases)
    EXPECT_EQ(DisplayHalfPeriod(k.clock, k.oscillator), k.h) << k.oscillator << " / " << k.clock;
}

// With the routines already written a statement is its bytes, the fill-up and
// the closing call.
TEST(SevenSegmentDisplay, ItemsBecomeLoadsAndCallsWithTheFillUp) {
  struct Case {
    Lines tokens;
    Lines lines;
  };
  const std::string mw = "        movwf   WREG_Display";
  const std::string close = "        call    LABEL_DISPLoop3";
  // The first byte is sent through the entry ending in 0, which opens the transfer, and later ones
  // through the entry ending in 1. A WORD goes high byte first. The fill-up sends zeros until
  // DISPLAYEX has two bytes and DISPLAYBCD four: "AB" leaves two to fill, and one clrf serves both
  // calls because the routine does not change WREG_Display. x & .1 & w is already 1 + 1 + 2 = 4
  // bytes and gets none.
  const Case cases[] = {
      {{"DISPLAYEX", "x"},
       {"        movf    x,0", mw, "        call    LABEL_Disp0", "        clrf    WREG_Display",
        "        call    LABEL_Disp1", close}},
      {{"DISPLAYEX", "w"},
       {"        movf    w+1,0", mw, "        call    LABEL_Disp0", "        movf    w,0", mw,
        "        call    LABEL_Disp1", close}},
      {{"displayex", "0x1234"},
       {"        movlw   0X12", mw, "        call    LABEL_Disp0", "        movlw   0X34", mw,
        "        call    LABEL_Disp1", close}},
      {{"DISPLAYBCD", "\"AB\""},
       {"        movlw   'A'", mw, "        call    LABEL_DispBCD0", "        movlw   'B'", mw,
        "        call    LABEL_DispBCD1", "        clrf    WREG_Display", "        call    LABEL_DispBCD1",
        "        call    LABEL_DispBCD1", close}},
      {{"DISPLAYBCD", "x", "&", ".1", "&", "w"},
       {"        movf    x,0", mw, "        call    LABEL_DispBCD0", "        movlw   0X1", mw,
        "        call    LABEL_DispBCD1", "        movf    w+1,0", mw, "        call    LABEL_DispBCD1",
        "        movf    w,0", mw, "        call    LABEL_DispBCD1", close}},
      // A LONG variable sends its lowest byte; a 24-bit literal its two lower bytes.
      {{"DISPLAYBCD", "big", "&", "0x123456"},
       {"        movf    big,0", mw, "        call    LABEL_DispBCD0", "        movlw   0X34", mw,
        "        call    LABEL_DispBCD1", "        movlw   0X56", mw, "        call    LABEL_DispBCD1",
        "        clrf    WREG_Display", "        call    LABEL_DispBCD1", close}},
      // An empty item sends nothing and fills nothing up.
      {{"DISPLAYEX"}, {close}},
      // More after the last group leaves the fill-up out.
      {{"DISPLAYBCD", "x", "y", "", "", "z"}, {"        movf    x,0", mw, "        call    LABEL_DispBCD0", close}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tokens[0] + " " + (k.tokens.size() > 1 ? k.tokens[1] : ""));
    Fixture f;
    // With the flag set the emitter takes the routines as written, so the output holds the
    // statement's own lines alone.
    f.c().records.LibraryEmittedFlags[kDisplayRoutinesFlag] = true;
    EXPECT_EQ(f.Run(k.tokens), k.lines);
    EXPECT_TRUE(f.d.Diagnostics().empty());
  }
}

TEST(SevenSegmentDisplay, MoreBytesThanTheDisplayShowsIsACountedErrorWithNoCode) {
  const std::string text = LoadText(89);
  // The cases below build their diagnostics from this text, so its exact wording is pinned first.
  ASSERT_EQ(text, " Overcome in maximum number of Byte ");
  // The limits are two bytes for DISPLAYEX and four for DISPLAYBCD. x, y and z make three, w and x
  // make 2 + 1 = 3, and the texts have 5 and 60.
  const Lines cases[] = {
      {"DISPLAYEX", "x", "&", "y", "&", "z"},
      {"DISPLAYEX", "w", "&", "x"},
      {"DISPLAYBCD", "\"ABCDE\""},
      {"DISPLAYBCD", "\"" + std::string(60, 'A') + "\""},  // beyond any item table too
  };
  for (const Lines& tokens : cases) {
    SCOPED_TRACE(tokens[1]);
    Fixture f;
    f.c().records.LibraryEmittedFlags[kDisplayRoutinesFlag] = true;
    f.c().CurrentLine = 7;
    // The bytes that would still fit are not sent either; a statement over the limit leaves no
    // partial output.
    EXPECT_EQ(f.Run(tokens), Lines{});
    EXPECT_EQ(f.d.Diagnostics(), Lines{"7 - " + text});
    // One error for the statement, however many bytes are too many: the text of 60 is over by 56
    // and still counts once.
    EXPECT_EQ(f.c().records.ErrorCount, 1);
  }
  // Two bytes for DISPLAYEX and four for DISPLAYBCD are within the limit.
  for (const Lines& tokens : {Lines{"DISPLAYEX", "x", "&", "y"}, Lines{"DISPLAYBCD", "\"ABCD\""}}) {
    Fixture f;
    f.c().records.LibraryEmittedFlags[kDisplayRoutinesFlag] = true;
    f.Run(tokens);
    EXPECT_TRUE(f.d.Diagnostics().empty()) << tokens[1];
  }
}

// The routines of the first statement, pins and delays in place; the second
// statement writes only its own lines.
TEST(SevenSegmentDisplay, FirstStatementWritesTheDriverRoutinesOnce) {
  Fixture f;
  const Lines out = f.Run({"DISPLAYBCD", "x"});
  // The delay stands once after the clock goes high and once after it goes low. In the bit loop
  // the data pin is set before the clock rises, so the order of these lines matters as much as
  // their presence.
  const std::string d = "        clrwdt";  // h = 1
  // Several labels are entered by falling through. LABEL_Disp0 runs on into LABEL_Disp1, which
  // sends the high half of the byte and then the low half; LABEL_Disp2 runs on into
  // LABEL_DispBCD2, which shifts the pattern out, highest bit first. For 0x3A, swapf gives 0xA3,
  // the mask leaves 3 and incf makes it 4; the second call turns 0x0A into 11. The BCD entries
  // skip the look-up and send the byte as it is. WREG4 is the look-up index first and the bit
  // counter after, so the look-up must be finished before .8 is loaded.
  const Lines routines = {
      "        goto    LABEL_40",
      "LABEL_Disp0",
      "        bcf     PORTB,0",
      "        bsf     PORTB,1",
      "        bsf     PORTB,2",
      d,
      "        bcf     PORTB,2",
      d,
      "LABEL_Disp1",
      "        swapf   WREG_Display,0",
      "        call    LABEL_Disp2",
      "        movf    WREG_Display,0",
      "        call    LABEL_Disp2",
      "        return",
      "LABEL_DispBCD0",
      "        bcf     PORTB,0",
      "        bsf     PORTB,1",
      "        bsf     PORTB,2",
      d,
      "        bcf     PORTB,2",
      d,
      "LABEL_DispBCD1",
      "        movf    WREG_Display,0",
      "        call    LABEL_DispBCD2",
      "        return",
      "LABEL_Disp2",
      "        andlw   0x0F",
      "        movwf   WREG4",
      "        incf    WREG4,1",
      "        Get@Tab LABEL_decdisp,WREG4",
      "        nop",
      "LABEL_DispBCD2",
      "        movwf   WREG3",
      "        bcf     PORTB,2",
      "        movlw   .8",
      "        movwf   WREG4",
      "LABEL_DISPLoop",
      "        clrwdt",
      "        rlf     WREG3,1",
      "        btfsc   STATUS,0",
      "        bsf     PORTB,1",
      "        btfss   STATUS,0",
      "        bcf     PORTB,1",
      "        bsf     PORTB,2",
      d,
      "        bcf     PORTB,2",
      d,
      "        decfsz  WREG4,1",
      "        GOTO    LABEL_DISPLoop",
      "        return",
      "LABEL_DISPLoop3",
      "        movlw   .3",
      "        movwf   WREG4",
      "        bsf     PORTB,1",
      "LABEL_DISPLoop4",
      "        bsf     PORTB,2",
      d,
      "        bcf     PORTB,2",
      d,
      "        decfsz  WREG4,1",
      "        GOTO    LABEL_DISPLoop4",
      "        return",
      "LABEL_40",
  };
  // The comparison forms an iterator this far into the output, so the length has to be checked
  // first.
  ASSERT_GE(out.size(), routines.size());
  EXPECT_EQ(Lines(out.begin(), out.begin() + static_cast<long>(routines.size())), routines);
  // The jump around the routines is the only numbered label; the others have fixed names, which is
  // why they can be written just once.
  EXPECT_EQ(f.c().records.LabelCounter, 41);
  EXPECT_EQ(f.TableCount(), 1);

  const Lines second = f.Run({"DISPLAYBCD", "y"});
  EXPECT_EQ(second.front(), "        movf    y,0");
  EXPECT_EQ(std::find(second.begin(), second.end(), "LABEL_Disp0"), second.end());
  EXPECT_EQ(f.c().records.LabelCounter, 41);
  EXPECT_EQ(f.TableCount(), 1);
}

// Each half period: a few cycles inline, longer ones through LABEL_DELAYDISP.
TEST(SevenSegmentDisplay, HalfPeriodDelaysFollowTheCycleCountAndThePageSelection) {
  struct Case {
    const char* device;  // 16F877A selects pages, 16F84A and 18F452 do not
    const char* oscillator;
    Lines delay;
  };
  // clrwdt and nop take one cycle and a goto takes two, so one goto stands in for two nops.
  const std::string cw = "        clrwdt", nop = "        nop", skip = "        goto    $+1";
  // At the fixture's clock of 500000 the cycles are the oscillator divided by 4 MHz. 12 MHz needs
  // 3, as clrwdt and two nops where pages are selected and as clrwdt and one goto where they are
  // not. 20 MHz needs 5, the longest delay written inline here; 24 MHz needs 6 and goes through
  // the call.
  const Case cases[] = {
      {"16F877A", "4000000", {cw}},
      {"16F877A", "8000000", {cw, nop}},
      {"16F877A", "12000000", {cw, nop, nop}},
      {"16F84A", "12000000", {cw, skip}},
      {"18F452", "12000000", {cw, skip}},
      {"16F877A", "16000000", {cw, nop, nop, nop}},
      {"18F452", "16000000", {cw, nop, skip}},
      {"16F877A", "20000000", {cw, nop, nop, nop, nop}},
      {"16F84A", "20000000", {cw, skip, skip}},
      {"16F877A", "24000000", {"        call    LABEL_DELAYDISP"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.device) + " at " + k.oscillator);
    Fixture f(k.device);
    f.c().model.OscillatorHz = k.oscillator;
    const Lines out = f.Run({"DISPLAYEX", "x"});
    // The start pulse of LABEL_Disp0: clock high, the delay, clock low.
    const auto high = std::find(out.begin(), out.end(), "        bsf     PORTB,2");
    // The search for the falling edge begins at the rising one. If no rising edge was found it
    // ends at the end as well, so the one assertion covers both.
    const auto low = std::find(high, out.end(), "        bcf     PORTB,2");
    ASSERT_NE(low, out.end());
    EXPECT_EQ(Lines(high + 1, low), k.delay);
    const long calls = std::count(out.begin(), out.end(), "        call    LABEL_DELAYDISP");
    const long routines = std::count(out.begin(), out.end(), "LABEL_DELAYDISP");
    // The delay routine may appear only when something calls it, so the short delays must leave it
    // out.
    EXPECT_EQ(routines, calls > 0 ? 1 : 0);
    if (routines == 1) {
      // Between the bit loop's return and the closing pulses, a subroutine.
      const auto at = std::find(out.begin(), out.end(), "LABEL_DELAYDISP");
      EXPECT_EQ(*(at - 1), "        return");
      const auto end = std::find(at, out.end(), "LABEL_DISPLoop3");
      ASSERT_NE(end, out.end());
      // The return keeps the delay routine from running on into the closing pulses that follow it.
      EXPECT_EQ(*(end - 1), "        return");
      // Two calls each in LABEL_Disp0, LABEL_DispBCD0, the bit loop and the closing loop. These
      // are places in the text, not calls made at run time.
      EXPECT_EQ(calls, 8);
    }
    EXPECT_TRUE(f.d.Diagnostics().empty());
  }
}

// Faults the statement reports and then stops at, with no routines when the
// first group fails.
TEST(SevenSegmentDisplay, BadFrequenciesAndBrokenStringsAreCountedErrorsWithNoCode) {
  struct Case {
    const char* oscillator;
    const char* clock;
    Lines tokens;
    std::string diagnostic;
  };
  // A frequency fault names the keyword before the message, a text fault names the token itself.
  // An empty clock setting is reported just like a clock of 0.
  const Case cases[] = {
      {"4000000", "0", {"DISPLAYEX", "x"}, "3 - DISPLAYEX" + LoadText(19)},
      {"0", "500000", {"DISPLAYBCD", "x"}, "3 - DISPLAYBCD" + LoadText(19)},
      {"4000000", "", {"DISPLAYBCD", "x"}, "3 - DISPLAYBCD" + LoadText(19)},
      {"4000000", "500000", {"DISPLAYBCD", "\"AB"}, "3 - \"AB" + LoadText(8)},
      {"4000000", "500000", {"DISPLAYBCD", "\"\""}, "3 - \"\"" + LoadText(8)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.diagnostic);
    Fixture f;
    f.c().model.OscillatorHz = k.oscillator;
    f.c().model.DisplaySettings.TEXT5 = k.clock;
    f.c().CurrentLine = 3;
    EXPECT_EQ(f.Run(k.tokens), Lines{});
    EXPECT_EQ(f.d.Diagnostics(), Lines{k.diagnostic});
    EXPECT_EQ(f.c().records.ErrorCount, 1);
    // The flag must stay clear when nothing was written. Otherwise the next good statement would
    // leave the routines out and call labels that do not exist.
    EXPECT_FALSE(f.c().records.LibraryEmittedFlags[kDisplayRoutinesFlag]);
  }
}

}  // namespace
}  // namespace veldrano::compiler
