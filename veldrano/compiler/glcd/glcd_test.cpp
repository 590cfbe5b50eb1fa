// The graphic-LCD driver library's text, the GLCD dispatcher's sub-commands
// and the PSET and NPSET routines.
#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/compiler/compile/inner_statements.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/statement_dispatcher.h"
#include "veldrano/compiler/core/compile_device.h"
#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/compiler/glcd/glcd_wiring.h"
#include "veldrano/compiler/core/line_key_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::ExprDevice;
using veldrano::compiler::testing::WireGlcd;

namespace {

using Lines = std::vector<std::string>;


// The lines after `label` up to and including the next "return".
Lines Body(const Lines& lines, const std::string& label) {
  // Whole lines are compared, so a jump or a call that names the label, being indented, does not
  // match.
  auto from = std::find(lines.begin(), lines.end(), label);
  if (from == lines.end()) return {};
  // The match is case sensitive: a routine that ends in "RETURN" or "Return" is not cut there, and
  // without a match the body runs to the end of the lines.
  auto to = std::find(from, lines.end(), "        return");
  return Lines(from + 1, to == lines.end() ? to : to + 1);
}

// One compiler serves all statements of a test, so a routine written by the first statement counts
// as written for the next. Tests of "once" rely on this, and on each test starting with a fresh
// fixture.
class GlcdTest : public ::testing::Test {
 protected:
  explicit GlcdTest(const char* device = "16F877A") : x_(device) {
    // The variable cls is spelled like a sub-command on purpose, for the PSET test; v and wv are
    // the plain byte and word operands.
    for (const char* name : {"GLCDCOL", "GLCDLIN", "GLCDLIN_w", "GLCD_X0", "GLCD_X1", "GLCD_Y0", "GLCD_Y1", "cls", "v"})
      x_.Byte(name);
    for (const char* name : {"GLCDREG", "GLCDREG1", "GLCDREG2", "GLCDREG3", "GLCDREG4", "GLCDREG5", "WREG1", "WREG2",
                             "WREG3", "WREG4", "wv"})
      x_.Word(name);
    x_.Bit("LineBIT");
    WireGlcd(c().model);
  }
  Compiler& c() { return x_.c(); }
  Lines Library() { return x_.Capture(EmitGlcdLibrary); }
  Lines Statement(const Lines& tokens) {
    auto& t = LineKeyForTests::Words(c());
    // Every token is blanked before the copy, so a short statement does not inherit operands from
    // a longer one before it. The table keeps its size, and the tokens given must fit in it.
    t.assign(t.size(), std::string());
    std::copy(tokens.begin(), tokens.end(), t.begin());
    CheckStatement(c());  // the operand reader's record, as a compile makes it
    return x_.Capture(CompileGlcdStatement);
  }
  template <class Emit>
  Lines Preview(Emit emit) {
    return x_.Preview(emit);
  }
  // The expected lines come from EmitMove itself. The tests therefore pin which operands move, in
  // which order and with which byte index, not the instructions a move consists of.
  Lines Move(const std::string& dst, const std::string& src, const std::string& byteIndex) {
    return Preview(
        [&](Compiler& k) { EmitMove(k, SpelledOperand(k, dst), SpelledOperand(k, src), MoveByteIndex(byteIndex)); });
  }
  // The moves (destination, source) in order, then `tail`.
  Lines Moves(std::initializer_list<std::pair<const char*, const char*>> moves, const std::string& byteIndex,
              const Lines& tail = {}) {
    // Each pair is generated separately and appended, so the order of the list is the order
    // expected in the output.
    Lines all;
    for (const auto& [dst, src] : moves) {
      const Lines m = Move(dst, src, byteIndex);
      all.insert(all.end(), m.begin(), m.end());
    }
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  }
  ExprDevice x_;
};

// Reset pulse: the cycles of 4 us rounded down; strobe phases: the cycles of
// 2 us rounded half to even. At 3 MHz both are exact (3 and 1.5 cycles).
TEST_F(GlcdTest, DelaysFollowTheOscillator) {
  struct Case {
    const char* hz;
    int reset, strobe;
  };
  // An instruction cycle is four clocks: at 20 MHz it lasts 0.2 us, so 4 us are 20 cycles and 2 us
  // are 10. At 1 MHz it lasts 4 us, and the strobe's half cycle rounds to the even 0. An empty
  // frequency gives 0 for both.
  for (const Case& k : {Case{"4000000", 4, 2}, Case{"20000000", 20, 10}, Case{"1000000", 1, 0},
                        Case{"3000000", 3, 2}, Case{"", 0, 0}}) {
    SCOPED_TRACE(k.hz);
    c().model.OscillatorHz = k.hz;
    EXPECT_EQ(GlcdResetCycles(c()), k.reset);
    EXPECT_EQ(GlcdStrobeCycles(c()), k.strobe);
  }
  // With zero strobe cycles, only the rise and fall of E on PORTC,2 remain, with nothing between
  // them.
  c().model.OscillatorHz = "1000000";
  EXPECT_EQ(Body(Library(), "LABEL_Glcd_Ck"),
            (Lines{"        bsf     PORTC,2", "        bcf     PORTC,2", "        return"}))
      << "no strobe wait at 1 MHz";
}

// The library stands between its jump and end label; the busy wait polls
// bit 7 of the bus only with the busy test on; the two loops of FILL and
// REVERSE take two label numbers.
TEST_F(GlcdTest, LibraryFrameBusyWaitAndLoops) {
  // A known start makes the label names predictable: REVERSE takes 40, FILL takes 41, and the
  // counter ends at 42.
  c().records.LabelCounter = 40;
  const Lines lib = Library();
  ASSERT_FALSE(lib.empty());
  EXPECT_EQ(lib.front(), "        goto    LABEL_Glcd_end");
  EXPECT_EQ(lib.back(), "LABEL_Glcd_end");
  EXPECT_EQ(c().records.LabelCounter, 42);
  // WireGlcd leaves the busy test alone, so this is the default case, where the wait returns at
  // once.
  EXPECT_EQ(Body(lib, "LABEL_Glcd_BusyWait"), Lines{"        return"});
  // Index 3 is the fourth line after the routine's label, where its loop begins.
  EXPECT_EQ(Body(lib, "LABEL_Glcd_Reverse").at(3), "LABEL40");
  EXPECT_EQ(Body(lib, "LABEL_Glcd_FILL").at(3), "LABEL41");
  // Only the definitions are counted, since a call line is longer than the bare label.
  for (const char* routine : {"LABEL_Glcd_Reset", "LABEL_Glcd_On", "LABEL_Glcd_Off", "LABEL_Glcd_StartLine",
                              "LABEL_Glcd_Locate", "LABEL_Data_Write", "LABEL_Data_Write_S", "LABEL_Instr_Write",
                              "LABEL_Glcd_Read", "LABEL_Glcd_Ck"})
    EXPECT_EQ(std::count(lib.begin(), lib.end(), routine), 1) << routine;
  // The same instruction goes out twice, first with CS1 (PORTC,3) high and CS2 (PORTC,4) low, then
  // the other way round. W is loaded anew before the second call, and both selects are low on
  // return.
  EXPECT_EQ(Body(lib, "LABEL_Glcd_On"),
            (Lines{"        bsf     PORTC,3", "        bcf     PORTC,4", "        movlw   0X3F",
                   "        call    LABEL_Instr_Write", "        bcf     PORTC,3", "        bsf     PORTC,4",
                   "        movlw   0X3F", "        call    LABEL_Instr_Write", "        bcf     PORTC,4",
                   "        return"}));

  // W holds the caller's byte, so it is kept in WREG4 while W serves to turn port D to input and
  // back, and is restored last. The loop repeats while PORTD,7 reads 1, as btfsc skips the jump
  // only on a clear bit.
  c().model.GLcd.BusyTest = true;
  EXPECT_EQ(Body(Library(), "LABEL_Glcd_BusyWait"),
            (Lines{"        movwf   WREG4", "        movlw   0XFF", "        movwf   TRISD", "        bcf     PORTC,0",
                   "        bsf     PORTC,1", "LABEL_Glcd_BusyWait_1",
                   "        call    LABEL_Glcd_Ck", "        btfsc   PORTD,7", "        goto    LABEL_Glcd_BusyWait_1",
                   "        movlw   0X0", "        movwf   TRISD", "        movf    WREG4,0", "        return"}));
}

// A bus without a port name or an empty pin gives no library and no reset
// call, and the build counts the missing setting.
TEST(GlcdSettings, UnusableWiringIsAMissingSetting) {
  struct Case {
    const char* what;
    void (*spoil)(ProjectModel&);
  };
  // Each case spoils one setting of an otherwise complete wiring. In "0/7" the slash stands at
  // index 1, which leaves no room for a port name before the bit digit; "PORTD" has no slash at
  // all.
  const Case cases[] = {{"bus without a port", [](ProjectModel& m) { m.GLcd.Bus = "0/7"; }},
                        {"bus without a range", [](ProjectModel& m) { m.GLcd.Bus = "PORTD"; }},
                        {"empty E pin", [](ProjectModel& m) { m.GLcd.E.clear(); }}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    compiler::testing::CompileFixture f({"DIM a AS BYTE", "a = .1"});
    WireGlcd(*f.model);
    k.spoil(*f.model);
    // The compile still completes: the missing setting is reported, and the rest of the program is
    // built without the library.
    ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
    const Lines& a = f.Asm();
    EXPECT_EQ(std::find(a.begin(), a.end(), "LABEL_Glcd_Reset"), a.end());
    EXPECT_EQ(std::find(a.begin(), a.end(), "        call    LABEL_Glcd_Reset"), a.end());
    ASSERT_FALSE(f.diagnostics.lines.empty());
    EXPECT_NE(f.diagnostics.lines.front().find("GLCD Erred configuration of the peripheral one"), std::string::npos);
  }
  compiler::testing::CompileFixture f({}, -1, "12F675");
  // The device must be loaded before the wiring is read, because the port name is looked up among
  // its registers.
  ASSERT_TRUE(LoadCompileDevice(*f.compiler));
  GlcdSettings& s = f.model->GLcd;
  s.Bus = "GPIO0/5";
  // All six signals may name the same pin here, since the wiring only requires that each text
  // reads as a pin.
  s.Di = s.Rw = s.E = s.Cs1 = s.Cs2 = s.Reset = "GPIO,0";
  ASSERT_TRUE(GlcdWiringOf(*f.compiler));
  // The slash of "GPIO0/5" is at index 5, so the first four characters are the port, whatever the
  // length of its name.
  EXPECT_EQ(GlcdWiringOf(*f.compiler)->dataPort, "GPIO");
}

TEST_F(GlcdTest, SubCommandsCallTheLibrary) {
  const auto call = [](const char* routine) { return "        call    " + std::string(routine); };
  const auto plus = [](Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    Lines tokens;
    Lines expected;
  };
  // Computed ahead of the table, as the clear of GLCDREG is the only part of CLS not spelled out
  // below.
  const Lines cls = Preview([](Compiler& k) { EmitClear(k, "GLCDREG"); });
  // SETFONT takes a font the project uses.
  c().model.FontIncludeFiles.Width[1] = 8;
  c().model.GLcd.font[1] = true;
  // ON and OFF count only as token 0; after GLCD they are looked up in the table, are not found
  // and give no lines, like UNKNOWN. The mixed-case rows check that neither the keyword nor the
  // sub-command depends on case.
  const Case cases[] = {
      {{"ON", "GLCD"}, {call("LABEL_Glcd_On")}},
      {{"off", "glcd"}, {call("LABEL_Glcd_Off")}},
      {{"GLCD", "ON"}, {}},
      {{"GLCD", "OFF"}, {}},
      {{"GLCD", "UNKNOWN"}, {}},
      {{"GLCD", "RESET"}, {call("LABEL_Glcd_Reset")}},
      {{"GLCD", "REVERSE"}, {call("LABEL_Glcd_Reverse")}},
      {{"glcd", "Cls"}, plus(cls, {call("LABEL_Glcd_FILL")})},
      {{"GLCD", "FILL", ".255"}, plus(Move("GLCDREG", ".255", "0"), {call("LABEL_Glcd_FILL")})},
      {{"GLCD", "STARTLINE", "v"}, plus(Move("GLCDREG", "v", "0"), {call("LABEL_Glcd_StartLine")})},
      {{"GLCD", "LOCATE", ".2", ".10"},
       Moves({{"GLCDLIN", ".2"}, {"GLCDCOL", ".10"}}, "", {call("LABEL_Glcd_Locate")})},
      {{"GLCD", "READ", "wv"}, {call("LABEL_Glcd_Read"), "        movwf   wv"}},
      {{"GLCD", "SETFONT", ".1"}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tokens[0] + " " + k.tokens[1]);
    EXPECT_EQ(Statement(k.tokens), k.expected);
  }
  // SETFONT writes no lines, so its effect shows only in the model, which is checked after the
  // loop.
  EXPECT_EQ(c().model.GlcdCurrentFont, 1);
  // The unknown sub-command passes silently too: it yields neither code nor a diagnostic.
  EXPECT_TRUE(x_.Diagnostics().empty());
}

// The first PSET writes its routine behind a jump, then the moves (y first)
// and the call; later ones only the moves and the call, none for GLCDCOL and
// GLCDLIN. A first coordinate named like a sub-command is only an operand.
TEST_F(GlcdTest, PsetWritesItsRoutineOnce) {
  c().records.LabelCounter = 10;
  // The operands are given column first, yet the row is moved first: .63 goes to GLCDLIN, then .64
  // to GLCDCOL.
  const Lines moves = Moves({{"GLCDLIN", ".63"}, {"GLCDCOL", ".64"}}, "", {"        call    LABEL_Glcd_Pset"});
  const Lines first = Statement({"PSET", ".64", ".63"});
  ASSERT_GT(first.size(), moves.size());
  EXPECT_EQ(first.front(), "        goto    LABEL_Glcd_Pset_f");
  EXPECT_EQ(first.at(1), "LABEL_Glcd_Pset");
  const auto end = std::find(first.begin(), first.end(), "LABEL_Glcd_Pset_f");
  ASSERT_NE(end, first.end());
  // What follows the end label is exactly what a later PSET writes in full.
  EXPECT_EQ(Lines(end + 1, first.end()), moves);
  EXPECT_EQ(*(end - 1), "        return");
  EXPECT_NE(std::find(first.begin(), end, "        iorwf   WREG3,0"), end);
  // Five lines stand between LABEL10 and the end label, the last of them the return.
  EXPECT_EQ(std::find(first.begin(), end, "LABEL10"), end - 6);
  // The routine takes two label numbers, 10 and 11.
  EXPECT_EQ(c().records.LabelCounter, 12);

  EXPECT_EQ(Statement({"pset", ".64", ".63"}), moves);
  // Operands that already name their registers, in either case, need no move, so the call stands
  // alone.
  EXPECT_EQ(Statement({"PSET", "glcdcol", "GLCDLIN"}), Lines{"        call    LABEL_Glcd_Pset"});
  const Lines named = Statement({"PSET", "cls", ".5"});
  EXPECT_EQ(named.back(), "        call    LABEL_Glcd_Pset");
  // The dispatcher leaves before the table lookup unless token 0 is GLCD, so this cls stays a
  // variable and clears nothing.
  EXPECT_EQ(std::find(named.begin(), named.end(), "        call    LABEL_Glcd_FILL"), named.end());

  // NPSET has a routine of its own, written even though PSET's exists. It combines with andwf
  // where PSET uses iorwf, and takes two more labels, which brings the counter to 14.
  const Lines clear = Statement({"NPSET", "v", "v"});
  EXPECT_EQ(clear.front(), "        goto    LABEL_Glcd_nPset_f");
  EXPECT_NE(std::find(clear.begin(), clear.end(), "        andwf   WREG3,0"), clear.end());
  EXPECT_NE(std::find(clear.begin(), clear.end(), "        decf    WREG3,1"), clear.end());
  EXPECT_EQ(clear.back(), "        call    LABEL_Glcd_nPset");
  EXPECT_EQ(c().records.LabelCounter, 14);
  EXPECT_EQ(Statement({"NPSET", "GLCDCOL", "GLCDLIN"}), Lines{"        call    LABEL_Glcd_nPset"});
  EXPECT_TRUE(x_.Diagnostics().empty());
}

// The first H_LINE writes its routine, with the pixel routine inside it, then
// the loads and the call; later ones only the loads that do not name their
// register already. RECTANGLE is two H_LINEs and two V_LINEs.
TEST_F(GlcdTest, StraightLinesWriteTheirRoutinesOnce) {
  // The operands are the two columns and then the row: a line from column 10 to column 20 on row
  // 5.
  const Lines first = Statement({"GLCD", "H_LINE", ".10", ".20", ".5"});
  ASSERT_GT(first.size(), 10u);
  EXPECT_EQ(first.at(0), "        goto    LABEL_Glcd_HLine_f");
  EXPECT_EQ(first.at(1), "LABEL_Glcd_HLine");
  // No pixel has been set yet in this test, so the first PSET inside the loop writes its routine
  // right there, behind a jump of its own.
  EXPECT_EQ(first.at(2), "        goto    LABEL_Glcd_Pset_f");
  const auto end = std::find(first.begin(), first.end(), "LABEL_Glcd_HLine_f");
  ASSERT_NE(end, first.end());
  // SUBWF leaves zero when the stepped column equals the end held in W, and SKPZ then skips the
  // jump back. From 10 to 20 the loop sets pixels 10 to 19, and the call after it sets 20.
  EXPECT_EQ(Lines(end - 5, end), (Lines{"        SUBWF   GLCDCOL,0", "        SKPZ", "        GOTO    LABEL_Glcd_HLine",
                                        "        call    LABEL_Glcd_Pset", "        RETURN"}));
  EXPECT_EQ(first.back(), "        CALL    LABEL_Glcd_HLine");
  // The loads run column, row, end, so the statement's second operand, .20, comes last, in
  // GLCDREG1.
  const Lines loads = Moves({{"GLCDCOL", ".10"}, {"GLCDLIN", ".5"}, {"GLCDREG1", ".20"}}, "0",
                            {"        CALL    LABEL_Glcd_HLine"});
  EXPECT_EQ(Lines(end + 1, first.end()), loads);
  EXPECT_EQ(Statement({"GLCD", "H_LINE", ".10", ".20", ".5"}), loads);
  const Lines only = Moves({{"GLCDREG1", "v"}}, "0", {"        CALL    LABEL_Glcd_VLine"});
  const Lines vertical = Statement({"GLCD", "V_LINE", "glcdcol", "GLCDLIN", "v"});
  EXPECT_EQ(vertical.front(), "        goto    LABEL_Glcd_VLine_f");
  // Only the tail is compared, because the routine of the first V_LINE comes before it.
  EXPECT_EQ(Lines(vertical.end() - static_cast<long>(only.size()), vertical.end()), only);
  const Lines box = Statement({"GLCD", "RECTANGLE", ".1", ".2", ".3", ".4"});
  Lines calls;
  // The search for upper-case CALL picks the calls of the line routines and passes over the
  // lower-case calls of the pixel routine.
  std::copy_if(box.begin(), box.end(), std::back_inserter(calls),
               [](const std::string& l) { return l.find("CALL") != std::string::npos; });
  // The order is the side at y0, the side at x0, the side at y1 and the side at x1.
  EXPECT_EQ(calls, (Lines{"        CALL    LABEL_Glcd_HLine", "        CALL    LABEL_Glcd_VLine",
                          "        CALL    LABEL_Glcd_HLine", "        CALL    LABEL_Glcd_VLine"}));
  EXPECT_TRUE(x_.Diagnostics().empty());
}

// LINE and CIRCLE compile their routines' BASIC lines in place, borrowing
// source line 0, which holds the user's line again afterwards; CIRCLE echoes
// each line as a comment, LINE none.
TEST_F(GlcdTest, LineAndCircleCompileTheirRoutinesOnce) {
  c().SourceLine(0) = "DIM a AS BYTE";
  c().CurrentLine = 7;
  const Lines first = Statement({"GLCD", "LINE", ".1", ".2", ".3", "v"});
  EXPECT_EQ(c().SourceLine(0), "DIM a AS BYTE");
  EXPECT_EQ(c().CurrentLine, 7);
  ASSERT_GT(first.size(), 100u);
  EXPECT_EQ(first.at(0), "        goto    LABEL_Glcd_Line_f");
  EXPECT_EQ(first.at(1), "LABEL_Glcd_Line");
  EXPECT_EQ(std::count_if(first.begin(), first.end(), [](const std::string& l) { return l.rfind(";", 0) == 0; }), 0);
  // The moves are grouped by axis, not in the order of the statement: x values .1 and .3 first,
  // then y values .2 and v.
  const Lines moves = Moves({{"GLCD_X0", ".1"}, {"GLCD_X1", ".3"}, {"GLCD_Y0", ".2"}, {"GLCD_Y1", "v"}}, "0",
                            {"        call    LABEL_Glcd_Line"});
  const auto swap = std::find(first.begin(), first.end(), "LABEL_GLCDswap");
  ASSERT_NE(swap, first.end());
  const auto end = std::find(swap, first.end(), "LABEL_Glcd_Line_f");
  ASSERT_NE(end, first.end());
  EXPECT_EQ(*(end - 1), "        Return");
  // GLCDREG4 holds one value during each exchange. With X0 = 1 and X1 = 3 it takes 3, X1 becomes 1
  // and X0 becomes 3; the y pair follows in the same way.
  EXPECT_EQ(Lines(swap + 1, end - 1), Moves({{"GLCDREG4", "GLCD_X1"},
                                             {"GLCD_X1", "GLCD_X0"},
                                             {"GLCD_X0", "GLCDREG4"},
                                             {"GLCDREG4", "GLCD_Y1"},
                                             {"GLCD_Y1", "GLCD_Y0"},
                                             {"GLCD_Y0", "GLCDREG4"}},
                                            "0"));
  EXPECT_EQ(Lines(end + 1, first.end()), moves);
  // These labels are fixed names, not numbered ones, so writing the routine twice would define
  // them twice.
  for (const char* label : {"LABEL_LineTR1", "LABEL_LineTR2", "LABEL_LineS1", "LABEL_LineS2"})
    EXPECT_EQ(std::count(first.begin(), first.end(), label), 1) << label;
  EXPECT_EQ(Statement({"GLCD", "LINE", ".1", ".2", ".3", "v"}), moves);

  const Lines circle = Statement({"GLCD", "CIRCLE", ".64", ".32", ".20"});
  EXPECT_EQ(circle.at(0), "        goto    LABEL_Glcd_Circle_f");
  // Each echoed BASIC line begins with "; ", which is how the 65 are counted.
  EXPECT_EQ(std::count_if(circle.begin(), circle.end(), [](const std::string& l) { return l.rfind("; ", 0) == 0; }),
            65);
  EXPECT_NE(std::find(circle.begin(), circle.end(), "; inc GLCDREG4 "), circle.end());
  EXPECT_EQ(circle.back(), "        call    LABEL_Glcd_Circle");
  // The second CIRCLE leaves only the loads and the call; its third operand travels in GLCD_Y1.
  EXPECT_EQ(Statement({"GLCD", "CIRCLE", ".64", ".32", ".20"}),
            Moves({{"GLCD_X0", ".64"}, {"GLCD_Y0", ".32"}, {"GLCD_Y1", ".20"}}, "0",
                  {"        call    LABEL_Glcd_Circle"}));
  EXPECT_EQ(c().SourceLine(0), "DIM a AS BYTE");
  EXPECT_TRUE(x_.Diagnostics().empty());
}

}  // namespace
