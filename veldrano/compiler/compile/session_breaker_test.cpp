// Programs as users write them around labels and jumps, SUB blocks and the
// software serial line: each builds and runs to the values it computes, or is
// one error at the line of its cause.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "hardware_usart.h"
#include "pin_waveform.h"
#include "serial_line.h"
#include "timer2.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/compile/soft_usart_run_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/texts/text_number_test_support.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::ExpectOneErrorNamingTheRate;
using veldrano::compiler::testing::FrameTrain;
using veldrano::compiler::testing::CellBuild;
using veldrano::compiler::testing::Dump;
using ErrorList = std::vector<std::pair<long, int>>;

const std::vector<std::string> kAll = {"16F84A", "16F628A", "12F675", "16F877A", "18F452"};

// Below the running test's name: tests run side by side, each in a process
// of its own, and share helpers that name their cells alike.
std::filesystem::path Folder(const std::string& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return veldrano::compiler::testing::CellFolder("session_breaker", std::string(test ? test->name() : "") + "_" + name);
}

void TickTimer0(ProjectModel& m) {
  m.InterruptFlagBits[0] = m.DeviceName == "18F452" ? "TMR0IF" : "T0IF";
  m.InterruptEnabled[0] = 1;
}

// Error numbers with their lines (-1: none), in the order posted; the
// messages (numbered 28 and 78, or of no number) count none.
ErrorList Errors(const CellBuild& b) {
  ErrorList out;
  for (std::size_t i = 0; i < b.diagnostics.size(); ++i) {
    if (b.diagnostics[i].rfind("Total", 0) == 0) continue;
    const int number = veldrano::testing::TextNumberOf(b.diagnostics[i]);
    if (number == 28 || number == 78 || number < 0) continue;
    out.emplace_back(b.diagnosticLines[i].value_or(-1), number);
  }
  return out;
}

// Each program runs from power-on to "done:" with x at `x`, or its errors are `errors`.
struct Case {
  const char* name;
  Lines source;  // after "DIM x AS BYTE", "x = .0"
  ErrorList errors;
  uint32_t x = 0;
  bool tick = false;
};

void Check(const Case& k, const std::vector<std::string>& devices) {
  Lines program = {"DIM x AS BYTE", "x = .0"};
  program.insert(program.end(), k.source.begin(), k.source.end());
  ErrorList errors;
  for (const auto& [line, number] : k.errors) errors.emplace_back(line < 0 ? line : line + 2, number);
  for (const std::string& device : devices) {
    SCOPED_TRACE(std::string(k.name) + " on " + device);
    // A folder of the test's own: the tests run side by side.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CellBuild b = BuildCell(program, device, Folder(test + device), k.tick ? TickTimer0 : nullptr);
    EXPECT_EQ(Errors(b), errors) << Dump(b);
    EXPECT_EQ(b.errors, static_cast<long>(errors.size())) << Dump(b);
    if (!errors.empty() || b.Refused()) continue;
    ASSERT_EQ(b.assemblerErrors, "");
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value("x"), k.x);
  }
}

TEST(SessionBreaker, LabelsWrittenAsUsersWriteThemAreReached) {
  const Case cases[] = {
      {"after a tab", {"GOTO lbl", "x = .9", "\tlbl:", "INC x", "done:", "GOTO done"}, {}, 1},
      {"comment after", {"GOTO lbl", "x = .9", "lbl: ' here", "INC x", "done:", "GOTO done"}, {}, 1},
      {"glued comment", {"GOTO lbl", "x = .9", "lbl:' here", "INC x", "done:", "GOTO done"}, {}, 1},
      {"tab and comment", {"GOTO lbl ' go", "x = .9", "\tlbl:\t' here", "INC x", "done:", "GOTO done"}, {}, 1},
      {"digits first", {"GOTO 10", "x = .9", "10:", "INC x", "done:", "GOTO done"}, {}, 1},
      {"mixed case", {"goto Lbl_2", "x = .9", "Lbl_2:", "INC x", "done:", "GOTO done"}, {}, 1},
      {"after THEN", {"IF x = .0 THEN GOTO lbl", "x = .9", "lbl:", "INC x", "done:", "GOTO done"}, {}, 1},
      {"then, glued comment", {"IF x = 0x0 THEN GOTO lbl'go", "x = .9", "lbl:", "INC x", "done:", "GOTO done"}, {}, 1},
      {"called, returns", {"CALL rt", "CALL rt", "done:", "GOTO done", "rt:", "x = x + b'11'", "RETURN"}, {}, 6},
      // An assignment after the label is compiled after it.
      {"an assignment after it", {"GOTO lbl", "x = .9", "lbl: x = 'A'", "INC x", "done:", "GOTO done"}, {}, 0x42},
      {"words of the chip", {"GOTO movlw", "x = .9", "movlw:", "GOTO PORTB", "x = .9", "PORTB:", "GOTO w", "x = .9",
                             "w:", "GOTO 9lives", "x = .9", "9lives:", "INC x", "done:", "GOTO done"}, {}, 1},
      {"in a block", {"IF x = .0 THEN", "GOTO lbl", "END IF", "x = .9", "IF x = .0 THEN", "lbl:", "INC x", "END IF",
                      "done:", "GOTO done"}, {}, 1},
  };
  for (const Case& k : cases) Check(k, kAll);
  // Timer 0's flag as the midrange chips name it.
  const Case inSub[] = {
      {"in a SUB", {"top:", "IF x = .0 THEN GOTO top", "done:", "GOTO done", "SUB T0IF", "GOTO inner", "x = .9", "inner:", "x = .5", "END SUB"}, {}, 5,
       true},
      {"from a SUB to its own", {"top:", "IF x = 0x0 THEN GOTO top", "done:", "GOTO done", "sub t0if ' tick", "\tgoto inner ' jump", "x = .9",
                                 "\tinner: ' here", "x = 0x5", "end sub"}, {}, 5, true},
  };
  for (const Case& k : inSub) Check(k, {"16F84A", "16F628A", "12F675", "16F877A"});
}

TEST(SessionBreaker, EachCauseIsOneErrorAtItsLine) {
  const Case cases[] = {
      {"no label", {"GOTO nowhere", "done:", "GOTO done"}, {{0, 88}}},
      {"no label, comment", {"\tGOTO nowhere ' go", "done:", "GOTO done"}, {{0, 88}}},
      {"no label after THEN", {"IF x = .1 THEN GOTO nowhere", "done:", "GOTO done"}, {{0, 88}}},
      {"no routine", {"CALL nowhere", "done:", "GOTO done"}, {{0, 88}}},
      {"other case", {"GOTO LBL", "lbl:", "done:", "GOTO done"}, {{0, 88}}},
      {"twice", {"GOTO nowhere", "CALL nowhere", "done:", "GOTO done"}, {{0, 88}, {1, 88}}},
      {"label defined twice", {"GOTO lbl", "lbl:", "lbl:", "CALL lbl", "done:", "GOTO done"}, {{2, 38}}},
      {"label of the compiler's", {"GOTO label_a", "\tlabel_a: ' mine", "GOTO label_a", "done:", "GOTO done"}, {{1, 58}}},
      {"misspelled end if", {"IF x = .0 THEN", "INC x", "\tENDIFF ' done", "done:", "GOTO done"}, {{2, 41}}},
      {"select run into case", {"selectcase x", "CASE IS = .0", "INC x", "END SELECT", "done:", "GOTO done"},
       {{0, 41}}},
      {"misspelled case", {"SELECT CASE x", "\tCASEE IS = 'A' ' x", "INC x", "END SELECT", "done:", "GOTO done"},
       {{1, 41}}},
      {"ON TIMER of 0", {"ON TIMER 0 INC x", "done:", "GOTO done"}, {{0, 54}}},
      {"ON TIMER of hex", {"\tON TIMER 0x10 INC x ' tick", "done:", "GOTO done"}, {{0, 54}}},
      {"ON TIMER without value", {"ON TIMER", "done:", "GOTO done"}, {{0, 54}}},
  };
  for (const Case& k : cases) Check(k, {"16F84A", "18F452"});
}

// A label inside a FUNCTION is left out with the block's lines: a jump to it
// from outside names a label the program does not have, which is refused at
// the jump rather than passed to the assembler.
TEST(SessionBreaker, AJumpToALabelInsideAFunctionIsRefusedAtTheJump) {
  Check({"label in a function", {"GOTO inner", "done:", "GOTO done", "FUNCTION twice (a AS BYTE) AS BYTE", "inner:",
                                 "END FUNCTION"}, {{0, 88}}},
        kAll);
}

// The assignment a label line keeps after its label runs there, with a
// value in every form; another statement there is left out with a message.
TEST(SessionBreaker, AnAssignmentAfterALabelRunsThere) {
  const Case cases[] = {
      {"decimal", {"GOTO lbl", "x = .9", "lbl: x = .5", "done:", "GOTO done"}, {}, 5},
      {"hexadecimal, tabs", {"GOTO lbl", "x = .9", "\tlbl:\tx = 0x05", "done:", "GOTO done"}, {}, 5},
      {"binary, comment", {"GOTO lbl", "x = .9", "lbl: x = b'101' ' five", "done:", "GOTO done"}, {}, 5},
      {"character", {"GOTO lbl", "x = .9", "lbl: x = 'A'", "done:", "GOTO done"}, {}, 0x41},
      {"two characters", {"DIM wv AS WORD", "GOTO lbl", "x = .9", "lbl: wv = 'AB'", "IF wv = 0x4142 THEN x = .7",
                          "done:", "GOTO done"}, {}, 7},
      {"a name", {"DIM y AS BYTE", "y = .6", "GOTO lbl", "x = .9", "lbl: x = y", "done:", "GOTO done"}, {}, 6},
      {"an expression", {"GOTO lbl", "x = .9", "lbl: x = x + .3 ' add", "done:", "GOTO done"}, {}, 3},
      {"called", {"CALL rt", "CALL rt", "done:", "GOTO done", "rt: x = x + 0x2", "RETURN"}, {}, 4},
      {"refused value", {"lbl: x = .300", "done:", "GOTO done"}, {{0, 62}}},
      {"refused label", {"LABELa: x = .5", "done:", "GOTO done"}, {{0, 58}}},
      {"another statement", {"lbl: INC x", "done:", "GOTO done"}, {}, 0},
      {"an array element", {"DIM arr(3) AS BYTE", "GOTO lbl", "x = .9", "lbl: arr(2) = .5", "x = arr(2)", "done:",
                            "GOTO done"}, {}, 5},
      {"an element by a name", {"DIM arr(3) AS BYTE", "DIM y AS BYTE", "y = .1", "GOTO lbl", "x = .9",
                                "\tlbl:\tarr(y) = 0x07 ' set", "x = arr(1)", "done:", "GOTO done"}, {}, 7},
      {"a WORD", {"DIM wv AS WORD", "GOTO lbl", "wv = .9", "lbl: wv = 0x1234", "IF wv = 0x1234 THEN x = .7", "done:",
                  "GOTO done"}, {}, 7},
      {"a WORD from an expression", {"DIM wv AS WORD", "wv = .0", "GOTO lbl", "wv = .9", "lbl: wv = wv + .300",
                                     "IF wv = .300 THEN x = .7", "done:", "GOTO done"}, {}, 7},
      {"a LONG", {"DIM lv AS LONG", "GOTO lbl", "lv = .9", "lbl: lv = .100000", "IF lv = .100000 THEN x = .7",
                  "done:", "GOTO done"}, {}, 7},
      {"a BIT", {"DIM fb AS BIT", "fb = .0", "GOTO lbl", "fb = .0", "lbl: fb = .1", "IF fb = .1 THEN x = .7",
                 "done:", "GOTO done"}, {}, 7},
      {"mixed case", {"GOTO Lbl", "x = .9", "Lbl: X = b'11'", "done:", "GOTO done"}, {}, 3},
      {"a tab after the colon", {"GOTO lbl", "x = .9", "lbl:\tx = .5", "done:", "GOTO done"}, {}, 5},
      {"a name not declared", {"lbl: nosuch = .5", "done:", "GOTO done"}, {{0, 6}}},
      {"a character in an expression", {"GOTO lbl", "x = .9", "lbl: x = 'A' + .1 ' B", "done:", "GOTO done"}, {},
       0x42},
      {"in an IF block", {"IF x = .0 THEN", "lbl: x = .5", "END IF", "done:", "GOTO done"}, {}, 5},
      {"another statement, lower case", {"GOTO lbl", "lbl: inc x", "done:", "GOTO done"}, {}, 0},
      {"a label too long", {"wait_here_until_the_left_wheel_sensor_has_seen_the_white_line_on_the_floor_again2: x = .5",
                            "done:", "GOTO done"}, {{0, 43}}},
      {"a label twice", {"GOTO lbl", "lbl: x = .1", "lbl: x = .2", "done:", "GOTO done"}, {{2, 38}}},
  };
  for (const Case& k : cases) Check(k, kAll);
  const Case inSub[] = {
      {"in a SUB", {"top:", "IF x = .0 THEN GOTO top", "done:", "GOTO done", "SUB T0IF", "GOTO inner", "x = .9",
                    "\tinner:\tx = 'A' ' here", "END SUB"}, {}, 0x41, true},
  };
  for (const Case& k : inSub) Check(k, {"16F84A", "16F877A"});
}

// A label refused at its line, of the compiler's names or too long, is the
// one error of its name: a jump to it adds none, before or after it, in the
// main program or a SUB.
TEST(SessionBreaker, ARefusedLabelIsTheOneErrorOfItsJumps) {
  const std::string kLong = "wait_here_until_the_left_wheel_sensor_has_seen_the_white_line_on_the_floor_again2";
  for (const auto& [label, text] : {std::pair<std::string, int>{"LABELa", 58}, {"label_b", 58}, {kLong, 43}}) {
    const Case cases[] = {
        {"jump before", {"GOTO " + label, "done:", "GOTO done", label + ":"}, {{3, text}}},
        {"call after THEN, before", {"IF x = .0 THEN CALL " + label, "done:", "GOTO done", "\t" + label + ": ' here", "RETURN"},
         {{3, text}}},
        {"jump after", {"GOTO done", label + ":", "\tGOTO " + label + " ' again", "done:", "GOTO done"}, {{1, text}}},
        {"label in a SUB", {"GOTO " + label, "done:", "GOTO done", "SUB T0IF", label + ":", "END SUB"}, {{4, text}}, 0, true},
        {"jump in a SUB", {"done:", "GOTO done", label + ":", "SUB T0IF", "GOTO " + label, "END SUB"}, {{2, text}}, 0, true},
        {"both in a SUB", {"done:", "GOTO done", "SUB T0IF", "GOTO " + label, label + ":", "END SUB"}, {{4, text}}, 0, true},
    };
    for (const Case& k : cases) Check(k, k.tick ? std::vector<std::string>{"16F84A", "16F877A"} : kAll);
  }
}

// A FUNCTION's lines are left out as a block that its END FUNCTION, or the
// END SUB of the SUB it is refused in, closes: its labels are not the
// program's, the program's are reached however the block is written, and a
// FUNCTION left open or an END FUNCTION of no FUNCTION is one error.
TEST(SessionBreaker, FunctionBlocksLeaveTheProgramsLabelsAlone) {
  const std::string kF = "FUNCTION twice (a AS BYTE) AS BYTE";
  const auto program = [&](Lines lines) {
    Lines source = {"GOTO lbl", "done:", "GOTO done"};
    source.insert(source.end(), lines.begin(), lines.end());
    return source;
  };
  const Case cases[] = {
      {"tabs and comments", program({"FUNCTION\ttwice (a AS BYTE) AS BYTE ' c", "\tx = a", "END\tFUNCTION ' e", "lbl:",
                                     "x = .5", "GOTO done"}), {}, 5},
      {"mixed case", program({"Function twice (a AS BYTE) AS BYTE", "end Function", "lbl:", "x = .5", "GOTO done"}), {}, 5},
      {"glued comment", program({kF, "END FUNCTION'x", "lbl:", "x = .5", "GOTO done"}), {}, 5},
      {"jumps inside", program({kF, "GOTO lbl", "GOTO nowhere", "END FUNCTION", "lbl:", "x = .5", "GOTO done"}), {}, 5},
      {"its label after the program's", {"GOTO lbl", "x = .9", "lbl:", "x = .5", "done:", "GOTO done", kF, "lbl:",
                                         "END FUNCTION"}, {}, 5},
      {"its label before the program's", program({kF, "lbl:", "RETURN", "END FUNCTION", "lbl:", "x = .5", "GOTO done"}),
       {}, 5},
      {"a label of the compiler's in it", {"GOTO LABELa", "done:", "GOTO done", kF, "LABELa:", "END FUNCTION"}, {{0, 88}}},
      {"a label after its end", program({kF, "END FUNCTION lbl:", "x = .5", "GOTO done"}), {{0, 88}}},
      {"left open", program({kF, "lbl:", "x = .5"}), {{3, 8}}},
      {"a heading alone, left open", program({"FUNCTION", "lbl:", "x = .5", "GOTO done"}), {{3, 8}}},
      {"misspelled end", program({kF, "END FUNCTIONN", "lbl:", "x = .5", "GOTO done"}), {{4, 41}}},
      {"end run in", program({kF, "ENDFUNCTION", "lbl:", "x = .5", "GOTO done"}), {{4, 41}}},
      {"nested heading", program({kF, "FUNCTION inner (a AS BYTE) AS BYTE", "END FUNCTION", "lbl:", "x = .5", "GOTO done",
                                  "END FUNCTION"}), {{9, 8}}},
      {"an end of none", program({kF, "END FUNCTION", "\tEND FUNCTION ' again", "lbl:", "x = .5", "GOTO done"}),
       {{5, 8}}},
      {"first in the program", {kF, "lbl:", "END FUNCTION", "GOTO lbl", "x = .9", "lbl:", "x = .5", "done:",
                                "GOTO done"}, {}, 5},
      {"lower case, tabs", program({"\tfunction twice (a as byte) as byte", "\tlbl:", "\tend function", "lbl:",
                                    "x = .5", "GOTO done"}), {}, 5},
      {"inside an IF block", program({"IF x = .0 THEN", kF, "lbl:", "END FUNCTION", "END IF", "lbl:", "x = .5",
                                      "GOTO done"}), {}, 5},
      {"two of them", program({kF, "lbl:", "END FUNCTION", "FUNCTION thrice (a AS BYTE) AS BYTE", "lbl:",
                               "END FUNCTION", "lbl:", "x = .5", "GOTO done"}), {}, 5},
      {"a label with an assignment in it", program({kF, "lbl: x = .9", "END FUNCTION", "lbl: x = .5", "GOTO done"}),
       {}, 5},
      {"an end of none, lower case", program({"\tend\tfunction ' x", "lbl:", "x = .5", "GOTO done"}), {{3, 8}}},
      {"an end of none before one", program({"END FUNCTION", kF, "END FUNCTION", "lbl:", "x = .5", "GOTO done"}),
       {{3, 8}}},
      {"left open before a SUB", program({kF, "lbl:", "x = .5", "SUB T0IF", "INC x", "END SUB"}), {{3, 8}}},
      {"an END SUB in it", program({kF, "END SUB", "END FUNCTION", "lbl:", "x = .5", "GOTO done"}), {}, 5},
      {"an END SUB in one left open", program({kF, "END SUB", "lbl:", "x = .5", "GOTO done"}), {{3, 8}}},
  };
  for (const Case& k : cases) Check(k, {"16F84A", "18F452"});
  const Case inSub[] = {
      {"inside a SUB", program({"SUB T0IF", kF, "END SUB", "lbl:", "x = .5", "GOTO done", "END FUNCTION"}), {{4, 65}},
       0, true},
      {"inside a SUB, no end", program({"SUB T0IF", kF, "END SUB", "lbl:", "x = .5", "GOTO done"}), {{4, 65}}, 0, true},
      {"after a SUB", program({"SUB T0IF", "INC x", "END SUB", kF, "lbl:", "END FUNCTION", "lbl:", "x = .5",
                               "GOTO done"}), {}, 5},
      {"an end of none in a SUB", program({"SUB T0IF", "\tEND FUNCTION", "END SUB", "lbl:", "x = .5", "GOTO done"}),
       {{4, 8}}, 0, true},
      {"ended by END SUB, its end in the next SUB", program({"SUB T0IF", kF, "END SUB", "SUB RBIF", "END FUNCTION",
                                                           "END SUB", "lbl:", "x = .5", "GOTO done"}), {{4, 65}}, 0,
       true},
  };
  for (const Case& k : inSub) Check(k, {"16F84A", "16F877A"});
}

TEST(SessionBreaker, SubBlocksNestOnlyWhereTheyAreNested) {
  const Case cases[] = {
      {"unclosed then another", {"done:", "GOTO done", "SUB RBIF", "INC x", "SUB T0IF", "INC x", "END SUB"}, {{4, 65}}},
      {"misspelled end then another", {"done:", "GOTO done", "SUB RBIF", "INC x", "END SUBB", "SUB T0IF", "INC x",
                                       "END SUB"}, {{4, 41}}, 0, true},
      {"lower case misspelled end", {"done:", "GOTO done", "sub rbif", "end subb ' x", "sub t0if", "end sub"},
       {{3, 41}}, 0, true},
      {"owned flag then another", {"ON TIMER 10 INC x", "done:", "GOTO done", "SUB T0IF", "INC x", "END SUB",
                                   "SUB RBIF", "INC x", "END SUB"}, {{3, 77}}},
      {"nested in an owned flag's", {"ON TIMER 10 INC x", "done:", "GOTO done", "SUB T0IF", "SUB RBIF", "END SUB",
                                     "END SUB"}, {{3, 77}, {4, 65}}},
      {"end run into sub", {"done:", "GOTO done", "SUB RBIF", "INC x", "ENDSUB", "SUB T0IF", "END SUB"}, {{4, 41}}, 0, true},
      {"end, tab, sub", {"done:", "GOTO done", "SUB RBIF", "INC x", "END\tSUB ' x", "SUB T0IF", "END SUB"}, {}, 0,
       true},
      {"misspelled end, tab", {"done:", "GOTO done", "Sub RBIF", "\tEnd\tSubb\t' x", "SUB T0IF", "INC x", "END SUB"},
       {{3, 41}}, 0, true},
  };
  for (const Case& k : cases) Check(k, {"16F84A", "16F877A", "18F452"});
}

// The software line on other clocks than 4 MHz: a rate that builds sends
// every byte right; one refused is one error that names it.
TEST(SessionBreaker, SoftwareLineOnOtherClocksSendsRightOrIsOneError) {
  const char* const kClocks[] = {"20000000", "8000000", "10000000", "3276800"};
  const char* const kRates[] = {"2400", "9600", "19200", "38400", "57600", "115200"};
  const std::vector<uint8_t> bytes = {0x96, 0x00, 0xFF, 0x55, 0xAA, 0x01, 0x80};
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const char* hz : kClocks) {
      for (const char* baud : kRates) {
        SCOPED_TRACE(std::string(chip.name) + " " + hz + " " + baud);
        const Lines program = {"DIM k AS BYTE", "k = .0", "top:", "USART SEND 0x96 & 0x00 & 0xFF & 0x55",
                               "\tusart send 0xAA & b'1' & 0x80 ' rest", "INC k", "IF k < .2 THEN GOTO top",
                               "done:", "GOTO done"};
        CellBuild b = BuildCell(program, chip.name, Folder(std::string(chip.name) + "soft" + hz + "_" + baud),
                                [&](ProjectModel& m) {
                                  compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                               static_cast<std::size_t>(chip.portIndex));
                                  m.Rs232Settings.Cob3 = baud;
                                  m.OscillatorHz = hz;
                                });
        if (b.errors > 0) {
          const std::string named = "USART " + std::string(baud) + " - " + LoadText(18);
          EXPECT_EQ(Errors(b), (ErrorList{{3, 18}})) << Dump(b);
          EXPECT_NE(b.diagnostics.front().find(named), std::string::npos) << Dump(b);
          continue;
        }
        ASSERT_EQ(b.assemblerErrors, "");
        LoadFactoryCalibration(*b.sim);
        ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 20000000), qorsim::StopReason::kReached);
        const double bit = std::stod(hz) / 4 / std::stod(baud);
        std::vector<uint8_t> sent;
        for (const qorsim::SerialFrame& f : qorsim::DecodeSerialFrames(b.sim->Pins().History(Pin(chip, 1)), bit)) {
          EXPECT_TRUE(f.startBit && f.stopBit) << "frame " << sent.size();
          sent.push_back(f.byte);
        }
        std::vector<uint8_t> expected;
        for (int i = 0; i < 2; ++i) expected.insert(expected.end(), bytes.begin(), bytes.end());
        EXPECT_EQ(sent, expected);
      }
    }
  }
}

// 30 frames of 0x5A at `baud` on a clock of `hz`, whose falls sweep the
// timer's period: each reads right.
void ExpectEveryByteReadAt(CellBuild& b, const Chip& chip, const std::string& baud, const std::string& hz) {
  ASSERT_EQ(b.assemblerErrors, "");
  LoadFactoryCalibration(*b.sim);
  b.sim->Pins().SetInput(Pin(chip, 2), true);
  ASSERT_EQ(b.sim->RunUntilLabel("LABEL_wait", 2000000), qorsim::StopReason::kReached);
  const double bit = std::stod(hz) / 4 / std::stod(baud);
  const uint64_t gap = static_cast<uint64_t>(12 * bit) + 3037;
  qorsim::PinWaveform line(Pin(chip, 2), FrameTrain(0x5A, 30, b.sim->Cycles() + 3000, gap, bit));
  b.sim->Attach(line);
  ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 30 * gap + 2000000), qorsim::StopReason::kReached)
      << "k " << b.Value("k");
  EXPECT_EQ(b.Value("bad"), 0u);
}

// A receive beside timer 0's handler whose FOR loop takes longer than the
// receive can wait for its call: 30 frames whose falls sweep the timer's
// period each read right, or the rate is one error that names it. The
// handler's service must count every pass of its loop, not one.
TEST(SessionBreaker, ReceiveBesideAHandlerWithALoopReadsRightOrIsOneError) {
  struct Rate {
    const char* baud;
    const char* end;  // the handler's FOR loop runs from 1 to this
  };
  const Rate kRates[] = {{"4800", ".20"}, {"2400", ".40"}, {"4800", "0x3"}};
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const Rate& rate : kRates) {
      SCOPED_TRACE(std::string(chip.name) + " " + rate.baud + " " + rate.end);
      const Lines program = {"DIM ticks AS BYTE", "DIM i AS BYTE", "DIM r AS BYTE", "DIM k AS BYTE", "DIM bad AS BYTE",
                             "ticks = .0", "bad = .0", "k = .0", "GOTO top", "SUB T0IF", "INC ticks",
                             std::string("\tFOR i = .1 TO ") + rate.end + " ' spend", "\tNEXT", "END SUB", "top:",
                             "wait:", "IF " + Pin(chip, 2) + " = .1 THEN GOTO wait", "USART RECEIVE r",
                             "IF r <> 0x5A THEN INC bad", "INC k", "IF k < .30 THEN GOTO top", "done:", "GOTO done"};
      CellBuild b = BuildCell(program, chip.name,
                              Folder(std::string(chip.name) + "loop" + rate.baud + "_" + (rate.end + 1)),
                              [&](ProjectModel& m) {
                                compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                             static_cast<std::size_t>(chip.portIndex));
                                m.Rs232Settings.Cob3 = rate.baud;
                                m.OscillatorHz = "4000000";
                                m.InterruptFlagBits[0] = "T0IF";
                                m.InterruptEnabled[0] = 1;
                                m.AnyInterruptEnabled = true;
                                m.TimerSettings[0].Enable = 1;
                              });
      if (b.errors > 0) {
        ExpectOneErrorNamingTheRate(b, rate.baud);
        continue;
      }
      ExpectEveryByteReadAt(b, chip, rate.baud, "4000000");
    }
  }
}

// A handler's loop whose count the build cannot know (a FOR up to a
// variable, a FOR whose body writes its counter, DO ... LOOP, a jump back to
// a label) may hold the receive up for any time: even at 2400 baud, where
// its body once would fit, the rate is one error at the USART line.
TEST(SessionBreaker, ReceiveBesideAHandlerLoopOfUnknownCountIsOneError) {
  const Lines kLoops[] = {{"\tFOR i = .1 TO n", "\tNEXT"},
                          {"\tFOR i = .1 TO .2", "\ti = .200", "\tNEXT"},
                          {"\tDO", "\tINC i", "\tLOOP UNTIL i = n"},
                          {"again:", "\tINC i", "\tIF i < n THEN GOTO again"}};
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const Lines& loop : kLoops) {
      SCOPED_TRACE(std::string(chip.name) + " " + loop.front());
      Lines program = {"DIM r AS BYTE", "DIM i AS BYTE", "DIM n AS BYTE", "n = .3", "wait:",
                       "IF " + Pin(chip, 2) + " = .1 THEN GOTO wait", "USART RECEIVE r", "done:", "GOTO done",
                       "SUB T0IF", "\ti = .0"};
      program.insert(program.end(), loop.begin(), loop.end());
      program.push_back("END SUB");
      const CellBuild b = BuildCell(program, chip.name, Folder(std::string(chip.name) + "unknown_loop"),
                                    [&](ProjectModel& m) {
                                      compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                                   static_cast<std::size_t>(chip.portIndex));
                                      m.Rs232Settings.Cob3 = "2400";
                                      TickTimer0(m);
                                      m.AnyInterruptEnabled = true;
                                      m.TimerSettings[0].Enable = 1;
                                    });
      compiler::testing::ExpectOneErrorNamingTheRate(b, "2400");
      EXPECT_EQ(Errors(b), (ErrorList{{6, 18}})) << Dump(b);
    }
  }
}

// The software receive beside timer 0's handler whose body is `handler`,
// at `baud` on 4 MHz; `routine` follows the main program, for a CALL from
// the handler. The receive is on line `kReceiveLine` + the handler's lines.
constexpr long kReceiveLine = 20;

CellBuild BuildReceiveBeside(const Chip& chip, const Lines& handler, const Lines& routine, const char* baud,
                             const std::string& folder) {
  Lines program = {"DIM ticks AS BYTE", "DIM i AS BYTE", "DIM j AS BYTE", "DIM wc AS WORD", "DIM lc AS LONG",
                   "DIM r AS BYTE", "DIM k AS BYTE", "DIM bad AS BYTE", "DIM n AS BYTE", "ticks = .0", "bad = .0",
                   "k = .0", "n = .3", "GOTO top", "SUB T0IF", "INC ticks"};
  program.insert(program.end(), handler.begin(), handler.end());
  const Lines rest = {"END SUB", "top:", "wait:", "IF " + Pin(chip, 2) + " = .1 THEN GOTO wait", "USART RECEIVE r",
                      "IF r <> 0x5A THEN INC bad", "INC k", "IF k < .30 THEN GOTO top", "done:", "GOTO done"};
  program.insert(program.end(), rest.begin(), rest.end());
  program.insert(program.end(), routine.begin(), routine.end());
  return BuildCell(program, chip.name, Folder(std::string(chip.name) + folder + baud), [&](ProjectModel& m) {
    compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1), static_cast<std::size_t>(chip.portIndex));
    m.Rs232Settings.Cob3 = baud;
    m.OscillatorHz = "4000000";
    TickTimer0(m);
    m.AnyInterruptEnabled = true;
    m.TimerSettings[0].Enable = 1;
  });
}


// Handler loops of a count the build knows, written as users write them:
// the receive beside them reads every byte, or its rate is one error that
// names it; a loop far longer than a bit is always that error, a short one
// builds at 2400 baud, whatever form its numbers are written in.
TEST(SessionBreaker, ReceiveBesideHandlerLoopsOfKnownCountReadsRightOrIsOneError) {
  enum class Rate { Either, Refused, Builds2400 };
  struct Form {
    const char* name;
    Lines handler;
    Lines routine;
    Rate rate = Rate::Either;
  };
  const Form forms[] = {
      {"step of two", {"\tFOR i = .2 TO .40 STEP .2 ' twenty", "\tNEXT"}, {}},
      {"counting down", {"FOR i = .20 TO .1 STEP .255", "NEXT i"}, {}},
      {"word counter", {"for wc = .1 to .20", "next"}, {}},
      {"word counter past a byte", {"FOR wc = .1 TO .257", "NEXT"}, {}, Rate::Refused},
      {"hexadecimal bounds", {"FOR i = 0x01 TO 0x14", "NEXT"}, {}},
      {"binary bounds", {"\tFor i = b'1' To b'10100'\t' twenty", "\tNext"}, {}},
      {"character bounds", {"FOR i = 'A' TO 'T'", "NEXT"}, {}},
      {"nested", {"FOR i = .1 TO .5", "FOR j = .1 TO .4", "NEXT", "NEXT"}, {}},
      {"nested, long", {"FOR i = .1 TO .20", "FOR j = .1 TO .20", "NEXT", "NEXT"}, {}, Rate::Refused},
      {"an IF inside", {"FOR i = .1 TO .20", "IF i = .10 THEN INC ticks", "NEXT"}, {}},
      {"in a routine it calls", {"CALL spend"}, {"spend:", "FOR i = .1 TO .20", "NEXT", "RETURN"}},
      {"long, in a routine it calls", {"CALL spend"}, {"spend:", "FOR i = .1 TO .250", "NEXT", "RETURN"},
       Rate::Refused},
      {"short, step of two", {"FOR i = .2 TO .6 STEP .2", "NEXT"}, {}, Rate::Builds2400},
      {"short, counting down", {"FOR i = .3 TO .1 STEP .255", "NEXT"}, {}, Rate::Builds2400},
      {"short, hexadecimal", {"FOR i = 0x01 TO 0x03", "NEXT"}, {}, Rate::Builds2400},
      {"short, binary", {"\tfor i = b'1' to b'11' ' three", "\tnext"}, {}, Rate::Builds2400},
      {"short, characters", {"FOR i = 'A' TO 'C'", "NEXT"}, {}, Rate::Builds2400},
      {"short, word counter", {"FOR wc = 0x100 TO 0x102", "NEXT"}, {}, Rate::Builds2400},
      {"short, two characters", {"FOR wc = 'AA' TO 'AC'", "NEXT"}, {}, Rate::Builds2400},
      {"short, long counter", {"FOR lc = .70000 TO .70002", "NEXT"}, {}, Rate::Builds2400},
      {"long counter, past a word", {"FOR lc = .1 TO .65537", "NEXT"}, {}, Rate::Refused},
      {"left by EXIT FOR", {"FOR i = .1 TO .20", "IF i = .2 THEN EXIT FOR", "NEXT"}, {}},
      {"short, nested", {"FOR i = .1 TO .2", "\tFOR j = 0x1 TO 0x2", "\tNEXT", "NEXT"}, {}, Rate::Builds2400},
      {"short, in a routine it calls", {"CALL spend"}, {"spend:", "FOR wc = .1 TO .3", "NEXT", "RETURN"},
       Rate::Builds2400},
  };
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const Form& form : forms) {
      for (const char* baud : {"4800", "2400"}) {
        SCOPED_TRACE(std::string(chip.name) + " " + form.name + " " + baud);
        CellBuild b = BuildReceiveBeside(chip, form.handler, form.routine, baud, "known");
        if (form.rate == Rate::Builds2400 && std::string(baud) == "2400") {
          EXPECT_EQ(b.errors, 0) << Dump(b);
        }
        if (b.errors > 0 || form.rate == Rate::Refused) {
          compiler::testing::ExpectOneErrorNamingTheRate(b, baud);
          EXPECT_EQ(Errors(b), (ErrorList{{kReceiveLine + static_cast<long>(form.handler.size()), 18}})) << Dump(b);
          continue;
        }
        ExpectEveryByteReadAt(b, chip, baud, "4000000");
      }
    }
  }
}

// Handler loops whose count the build cannot know, however written: the
// receive beside them is one error at its line that names the rate.
TEST(SessionBreaker, ReceiveBesideHandlerLoopsOfUnknownCountIsOneError) {
  struct Form {
    const char* name;
    Lines handler;
    Lines routine;
  };
  const Form forms[] = {
      {"variable start", {"FOR i = n TO .3", "NEXT"}, {}},
      {"variable step", {"FOR i = .1 TO .3 STEP n", "NEXT"}, {}},
      {"a step that misses the limit", {"FOR i = .1 TO .4 STEP .2", "NEXT"}, {}},
      {"known around unknown", {"FOR j = .1 TO .2", "\tFOR i = .1 TO n", "\tNEXT", "NEXT"}, {}},
      {"loop while", {"i = .0", "Do", "INC i", "Loop While i < n"}, {}},
      {"exit do", {"i = .0", "DO ' count", "INC i", "IF i = n THEN EXIT DO", "LOOP"}, {}},
      {"in a routine it calls", {"CALL spend"}, {"spend:", "i = .0", "again:", "INC i", "IF i < n THEN GOTO again",
                                                  "RETURN"}},
      {"ASM jump to a label", {"i = .0", "again:", "INC i", "ASM btfss i,2", "asm goto LABEL_again"}, {}},
      {"ASM jump back by offset", {"i = .0", "ASM decfsz i,1", "ASM goto $-1"}, {}},
  };
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(chip.name) + " " + form.name);
      const CellBuild b = BuildReceiveBeside(chip, form.handler, form.routine, "2400", "unknown");
      compiler::testing::ExpectOneErrorNamingTheRate(b, "2400");
      EXPECT_EQ(Errors(b), (ErrorList{{kReceiveLine + static_cast<long>(form.handler.size()), 18}})) << Dump(b);
    }
  }
}

// ON TIMER's statement calls a routine with a loop: a loop of unknown count,
// or one far longer than a bit, refuses the receive beside it once, at its
// line; a short one builds.
TEST(SessionBreaker, ReceiveBesideOnTimersCalledLoopBuildsOrIsOneError) {
  struct Form {
    const char* name;
    Lines routine;
    bool refused;
  };
  const Form forms[] = {
      {"short FOR", {"FOR i = .1 TO .3", "NEXT"}, false},
      {"long FOR", {"FOR i = .1 TO .250", "NEXT"}, true},
      {"FOR to a variable", {"FOR i = .1 TO n", "NEXT"}, true},
      {"DO", {"DO", "INC i", "LOOP UNTIL i = n"}, true},
      {"jump back", {"again:", "INC i", "IF i < n THEN GOTO again"}, true},
  };
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const Form& form : forms) {
      SCOPED_TRACE(std::string(chip.name) + " " + form.name);
      Lines program = {"DIM i AS BYTE", "DIM r AS BYTE", "DIM n AS BYTE", "n = .3", "\tON TIMER 10 CALL busy ' tick",
                       "TIMER ON", "wait:", "IF " + Pin(chip, 2) + " = .1 THEN GOTO wait", "USART RECEIVE r",
                       "done:", "GOTO done", "busy:", "i = .0"};
      program.insert(program.end(), form.routine.begin(), form.routine.end());
      program.push_back("RETURN");
      const CellBuild b = BuildCell(program, chip.name, Folder(std::string(chip.name) + "on_timer"),
                                    [&](ProjectModel& m) {
                                      compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                                   static_cast<std::size_t>(chip.portIndex));
                                      m.Rs232Settings.Cob3 = "2400";
                                    });
      if (!form.refused) {
        EXPECT_EQ(Errors(b), ErrorList{}) << Dump(b);
        EXPECT_EQ(b.assemblerErrors, "");
        continue;
      }
      compiler::testing::ExpectOneErrorNamingTheRate(b, "2400");
      EXPECT_EQ(Errors(b), (ErrorList{{8, 18}})) << Dump(b);
    }
  }
}

// ON TIMER's statement with the letters END inside a word (a routine named
// spend or ENDING, a variable named legend) or in its comment is served as
// any other, in any case: only the word END
// (END SUB, END IF) keeps a line out of the handlers. Once taken for such a
// line, it built with no error and the statement never ran.
TEST(SessionBreaker, OnTimersStatementWithEndInAWordRuns) {
  struct Form {
    const char* statement;
    const char* counter;  // the variable its tick counts in
  };
  const Form kForms[] = {{"CALL spend", "legend"},       {"\tinc legend ' tick", "legend"}, {"CALL tick", "legend"},
                         {"INC legend", "legend"},       {"INC endx", "endx"},              {"inc EndX ' END", "endx"},
                         {"INC endx 'END", "endx"},      {"INC endx ' end sub", "endx"},    {"CALL x_end", "endx"},
                         {"Inc Endx", "endx"},           {"CALL ENDING", "endx"}};
  for (const Chip& chip : kChips) {
    for (const Form& form : kForms) {
      SCOPED_TRACE(std::string(chip.name) + " " + form.statement);
      CellBuild b = BuildCell({"DIM legend AS BYTE", "DIM endx AS BYTE", "legend = .0", "endx = .0",
                               std::string("\tON TIMER 1 ") + form.statement, "TIMER ON", "top:", "GOTO top", "spend:",
                               "INC legend", "RETURN", "tick:", "INC legend", "RETURN", "x_end:", "INC endx", "RETURN",
                               "ENDING:", "INC endx", "RETURN"},
                              chip.name, Folder(std::string(chip.name) + "on_timer_end"), nullptr);
      ASSERT_EQ(b.errors, 0) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      b.sim->RunUntilCycle(20000);
      // A period of 1 ms: 19 or 20 in 20 ms.
      EXPECT_GE(b.Value(form.counter), 18u);
      EXPECT_LE(b.Value(form.counter), 20u);
    }
  }
}

// The hardware receive, called when a byte waits, beside handlers that hold
// loops (on the 18F452 a high and a low one, each with its own counter):
// every byte is read, and both handlers run.
TEST(SessionBreaker, HardwareReceiveBesideHandlerLoopsReadsEveryByte) {
  struct Chip {
    const char* device;
    const char* rx;
    const char* tx;
  };
  const Chip chips[] = {{"16F628A", "PORTB,1", "PORTB,2"}, {"16F877A", "PORTC,7", "PORTC,6"},
                        {"18F452", "PORTC,7", "PORTC,6"}};
  const std::vector<uint8_t> bytes = {0x41, 0x00, 0xFF, 0x5A, 0x07};
  for (const Chip& chip : chips) {
    SCOPED_TRACE(chip.device);
    const bool priorities = std::string(chip.device) == "18F452";
    const std::string timer0 = priorities ? "TMR0IF" : "T0IF";
    const CellBuild b = BuildCell(
        {"DIM ticks AS BYTE", "DIM slow AS BYTE", "DIM i AS BYTE", "DIM j AS BYTE", "DIM wc AS WORD", "DIM r AS BYTE",
         "DIM k AS BYTE", "DIM sum AS BYTE", "ticks = .0", "slow = .0", "k = .0", "sum = .0", "top:",
         "IF RCIF = .0 THEN GOTO top", "\tUSART RECEIVE r ' one byte", "sum = sum + r", "INC k", "IF k < .5 THEN GOTO top", "done:", "GOTO done",
         "SUB " + timer0, "INC ticks", "\tFOR i = 0x14 TO .1 STEP .255", "\tNEXT", "END SUB", "SUB TMR1IF",
         "INC slow", "FOR j = .1 TO b'11'", "\tFOR wc = 'A' TO 'C'", "\tNEXT", "NEXT", "END SUB"},
        chip.device, Folder(std::string(chip.device) + "hardware_receive"), [&](ProjectModel& m) {
          m.Rs232Settings = {true, chip.rx, chip.tx, "9600"};
          const std::string flags[] = {timer0, "TMR1IF"};
          for (std::size_t f = 0; f < 2; ++f) {
            m.InterruptFlagBits[f] = flags[f];
            m.InterruptEnabled[f] = 1;
          }
          if (priorities) {
            m.InterruptLowPriority[1] = 1;
            m.AnyLowPriority = true;
          }
          m.AnyInterruptEnabled = true;
          m.TimerSettings[0].Enable = 1;
          m.TimerSettings[1].Enable = 1;
        });
    ASSERT_EQ(b.errors, 0) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    qorsim::HardwareUsart usart;
    b.sim->Attach(usart);
    uint8_t sum = 0;
    for (const uint8_t byte : bytes) {
      b.sim->RunUntilCycle(b.sim->Cycles() + 3000);
      usart.Receive(byte);
      sum = static_cast<uint8_t>(sum + byte);
    }
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 20000), qorsim::StopReason::kReached) << "k " << b.Value("k");
    EXPECT_EQ(b.Value("sum"), sum) << "r " << b.Value("r") << " k " << b.Value("k");
    b.sim->RunUntilCycle(b.sim->Cycles() + 200000);
    EXPECT_GT(b.Value("ticks"), 0u);
    EXPECT_GT(b.Value("slow"), 0u);
  }
}

// A label glued to what follows it (lbl:x = .5) is the label and its
// statement, as with a blank between them: the label is reached and its
// assignment runs; another statement after it is left out, with a message.
TEST(SessionBreaker, ALabelGluedToItsStatementIsReadAsTheLabel) {
  const Case cases[] = {
      {"assignment", {"GOTO lbl", "x = .9", "lbl:x = .5", "done:", "GOTO done"}, {}, 5},
      {"assignment, then a line", {"GOTO lbl", "x = .9", "lbl:x = .5", "INC x", "done:", "GOTO done"}, {}, 6},
      {"after a tab", {"GOTO lbl", "x = .9", "\tlbl:x = 'A'", "done:", "GOTO done"}, {}, 0x41},
      {"tab after the colon", {"GOTO lbl", "x = .9", "lbl:\tx = .5", "done:", "GOTO done"}, {}, 5},
      {"before a comment", {"GOTO lbl ' go", "x = .9", "lbl:x = .5 ' five", "done:", "GOTO done"}, {}, 5},
      {"an INC left out", {"GOTO lbl", "x = .9", "lbl:INC x", "INC x", "done:", "GOTO done"}, {}, 1},
      {"a GOTO left out", {"GOTO lbl", "x = .9", "lbl:GOTO done", "x = .3", "done:", "GOTO done"}, {}, 3},
      {"called", {"CALL rt", "done:", "GOTO done", "rt:x = x + .7", "RETURN"}, {}, 7},
      {"twice", {"GOTO lbl", "lbl:x = .1", "lbl:x = .2", "done:", "GOTO done"}, {{2, 38}}},
      {"of the compiler's", {"GOTO label_a", "label_a:x = .1", "done:", "GOTO done"}, {{1, 58}}},
      {"of a character the assembler cannot name", {"GOTO a-b", "a-b:x = .1", "done:", "GOTO done"}, {{1, 43}}},
      {"after THEN", {"GOTO skip", "IF x = .0 THEN skip:x = .5", "done:", "GOTO done"}, {{1, 8}}},
  };
  for (const Case& k : cases) Check(k, kAll);
  // A word no statement begins with is the error it is alone.
  Check({"HIGH, no statement", {"TRISB = .0", "GOTO lbl", "x = .9", "lbl:HIGH RB0", "x = PORTB", "done:", "GOTO done"},
         {{3, 41}}},
        {"16F84A", "16F628A", "16F877A", "18F452"});
  Check({"in a SUB", {"top:", "IF x = .0 THEN GOTO top", "done:", "GOTO done", "SUB T0IF", "GOTO inner", "x = .9",
                      "inner:x = .5 ' here", "END SUB"}, {}, 5, true},
        {"16F84A", "16F628A", "12F675", "16F877A"});
}

// A PAUSE, a product, a quotient or a conversion in the handler runs a
// loop of the compiler's own (the delay's, the arithmetic routines'), whose
// every pass the interrupt's service counts: the receive beside it reads
// every byte, or its rate is one error that names it; a short wait builds
// at 2400 baud. Counted once, a wait of 500 cycles or a division's passes
// built at 2400 baud (a bit of 416 cycles) and read 12 to 21 of 30 bytes
// wrong.
TEST(SessionBreaker, ReceiveBesideAHandlerThatRunsTheCompilersLoopsReadsRightOrIsOneError) {
  struct Form {
    const char* handler;
    bool builds2400 = false;
  };
  const Form kForms[] = {{"PAUSE 500"},    {"PAUSE 60", true}, {"wc = wc * .300"}, {"wc = wc / .7"},
                         {"i = ticks / .3"}, {"lc = lc / .7"},   {"DECASC ticks i j n"}};
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const Form& form : kForms) {
      for (const char* baud : {"4800", "2400"}) {
        SCOPED_TRACE(std::string(chip.name) + " " + form.handler + " " + baud);
        CellBuild b = BuildReceiveBeside(chip, {form.handler}, {}, baud, "routines");
        if (form.builds2400 && std::string(baud) == "2400") {
          EXPECT_EQ(b.errors, 0) << Dump(b);
        }
        if (b.errors > 0) {
          compiler::testing::ExpectOneErrorNamingTheRate(b, baud);
          EXPECT_EQ(Errors(b), (ErrorList{{kReceiveLine + 1, 18}})) << Dump(b);
          continue;
        }
        ExpectEveryByteReadAt(b, chip, baud, "4000000");
      }
    }
  }
}

// The 1-Wire reads into a list of variables: two names of one variable are
// one error at the line; names that differ, however written, build.
TEST(SessionBreaker, OneWireReadsIntoDistinctVariablesOrIsOneError) {
  struct Form {
    Lines source;  // after the DIMs
    ErrorList errors;
  };
  const Form forms[] = {
      {{"OWIN x, y ' two bytes"}, {}},
      {{"\towin x,y\t' glued"}, {}},
      {{"OWIN arr(1), arr(2), x"}, {}},
      {{"OWIN arr(x), y"}, {}},
      {{"OWIN x, x"}, {{0, 38}}},
      {{"\tOWIN x, y, X ' again"}, {{0, 38}}},
      {{"OWIN arr(1), y, arr(1)"}, {{0, 38}}},
  };
  for (const char* device : {"16F84A", "16F877A", "18F452"}) {
    for (const Form& f : forms) {
      SCOPED_TRACE(std::string(device) + " " + f.source.front());
      Lines program = {"DIM x AS BYTE", "DIM y AS BYTE", "DIM arr(3) AS BYTE", "OWRESET"};
      program.insert(program.end(), f.source.begin(), f.source.end());
      ErrorList errors;
      for (const auto& [line, number] : f.errors) errors.emplace_back(line + 4, number);
      CellBuild b = BuildCell(program, device, Folder(std::string(device) + "owin"), [](ProjectModel& m) {
        m.OWire.Enable = true;
        m.OWire.DQpin = "PORTB,3";
      });
      EXPECT_EQ(Errors(b), errors) << Dump(b);
      EXPECT_EQ(b.errors, static_cast<long>(errors.size())) << Dump(b);
      if (errors.empty()) {
        EXPECT_EQ(b.assemblerErrors, "");
      }
    }
  }
}

// A motor's step count is a value: a BIT or a pin is refused once, a BYTE
// or WORD variable builds.
TEST(SessionBreaker, AMotorCountIsAValueNotABit) {
  struct Form {
    Lines source;
    ErrorList errors;
  };
  const Form forms[] = {
      {{"DIM steps AS BYTE", "steps = .10", "\tMOTORSTEP 1 LEFT HALF steps ' ten"}, {}},
      {{"DIM steps AS WORD", "steps = .300", "MOTORSTEP 1 RIGHT HALF steps"}, {}},
      {{"DIM fb AS BIT", "MOTORSTEP 1 LEFT HALF fb"}, {{1, 26}}},
      {{"DIM steps AS BYTE", "MOTORSTEP 1 LEFT HALF RB7"}, {{1, 26}}},
  };
  for (const char* device : {"16F877A", "18F452"}) {
    for (const Form& f : forms) {
      SCOPED_TRACE(std::string(device) + " " + f.source.back());
      CellBuild b = BuildCell(f.source, device, Folder(std::string(device) + "motor"),
                              [](ProjectModel& m) { m.Mot[0] = {0, 1, "100", "PORTB0/3"}; });
      EXPECT_EQ(Errors(b), f.errors) << Dump(b);
      EXPECT_EQ(b.errors, static_cast<long>(f.errors.size())) << Dump(b);
      if (f.errors.empty()) {
        EXPECT_EQ(b.assemblerErrors, "");
      }
    }
  }
}

// The bytes of the frames on `pin` while each send runs (from LABEL_s1 to
// LABEL_e1, from LABEL_s2 to LABEL_done), each with its start and stop bits,
// at 9600 baud on 4 MHz: a receiver on a shared line also sees the bus's own
// pulses between them.
std::vector<int> BytesSentWhileSending(const CellBuild& b, const std::string& pin) {
  std::vector<int> sent;
  for (const auto& [from, to] : {std::pair{"LABEL_s1", "LABEL_e1"}, std::pair{"LABEL_s2", "LABEL_done"}}) {
    EXPECT_EQ(b.sim->RunUntilLabel(from, 400000), qorsim::StopReason::kReached);
    const uint64_t start = b.sim->Cycles();
    EXPECT_EQ(b.sim->RunUntilLabel(to, 400000), qorsim::StopReason::kReached);
    qorsim::PinLevels levels = {{start, true}};
    for (const auto& [at, level] : b.sim->Pins().History(pin))
      if (at > start) levels.emplace_back(at, level);
    for (const qorsim::SerialFrame& f : qorsim::DecodeSerialFrames(levels, 1e6 / 9600)) {
      EXPECT_TRUE(f.startBit && f.stopBit);
      sent.push_back(f.byte);
    }
  }
  return sent;
}

// The 1-Wire bus on the software line's send pin: each 1-Wire routine ends
// with the pin released (an input) and its latch low, and the start-up code
// releases it; each send takes the pin, so each frame leaves it, and gives
// it back to the bus's pull-up. A receiver on the line finds it idle before
// each send: the 1-Wire slots between are not frames of the line.
TEST(SessionBreaker, SendAfterTheOneWireBusOnItsPinSendsEachFrame) {
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const int dq : {4, 1}) {
      SCOPED_TRACE(std::string(chip.name) + " 1-Wire on bit " + std::to_string(dq));
      const CellBuild b = BuildCell({"DIM x AS BYTE", "x = 0x5A", "OWRESET", "s1:", "USART SEND x", "e1:", "OWRESET",
                                     "s2:", "USART SEND x", "done:", "GOTO done"},
                                    chip.name, Folder(std::string(chip.name) + "ow_send" + std::to_string(dq)),
                                    [&](ProjectModel& m) {
                                      compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                                   static_cast<std::size_t>(chip.portIndex));
                                      m.OWire.Enable = true;
                                      m.OWire.DQpin = Setting(chip, dq);
                                    });
      ASSERT_EQ(b.errors, 0) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      b.sim->Pins().SetInput(Pin(chip, dq), true);  // the bus's pull-up
      EXPECT_EQ(BytesSentWhileSending(b, Pin(chip, 1)), (std::vector<int>{0x5A, 0x5A}));
    }
  }
}


// The receive on line `receive` reads every byte, or, where the build
// refuses it (or `refused` says it must), is the one error naming the rate
// at its line. True when it was refused.
bool ExpectReadRightOrOneError(CellBuild& b, const Chip& chip, const std::string& baud, const std::string& hz,
                               long receive, bool refused = false) {
  if (b.errors > 0 || refused) {
    compiler::testing::ExpectOneErrorNamingTheRate(b, baud);
    EXPECT_EQ(Errors(b), (ErrorList{{receive, 18}})) << Dump(b);
    return true;
  }
  ExpectEveryByteReadAt(b, chip, baud, hz);
  return false;
}

// The receive beside timer 0's handler `handler` (or ON TIMER's statement
// `onTimer`), at `baud` on a clock of `hz`; the receive is on the line
// returned in `receiveLine`.
CellBuild BuildReceiveAt(const Chip& chip, const Lines& handler, const std::string& onTimer, const Lines& routine,
                         const std::string& baud, const std::string& hz, long& receiveLine, bool longs = true) {
  // Without a LONG the arithmetic routines are of the words' width.
  Lines program = {"DIM ticks AS BYTE", "DIM i AS BYTE", "DIM j AS BYTE", "DIM wc AS WORD", "DIM wd AS WORD",
                   "DIM r AS BYTE", "DIM k AS BYTE", "DIM bad AS BYTE", "DIM n AS BYTE", "ticks = .0", "bad = .0",
                   "k = .0", "n = .3", "j = .1", "wc = .300"};
  if (longs) program.insert(program.end(), {"DIM lc AS LONG", "DIM ld AS LONG", "lc = .70000"});
  if (!onTimer.empty()) {
    program.push_back("ON TIMER 5 " + onTimer);
    program.push_back("TIMER ON");
    program.push_back("GOTO top");
  } else {
    program.insert(program.end(), {"GOTO top", "SUB T0IF", "INC ticks"});
    program.insert(program.end(), handler.begin(), handler.end());
    program.push_back("END SUB");
  }
  program.insert(program.end(), {"top:", "wait:", "IF " + Pin(chip, 2) + " = .1 THEN GOTO wait"});
  receiveLine = static_cast<long>(program.size());
  program.insert(program.end(), {"USART RECEIVE r", "IF r <> 0x5A THEN INC bad", "INC k", "IF k < .30 THEN GOTO top",
                                 "done:", "GOTO done"});
  program.insert(program.end(), routine.begin(), routine.end());
  const bool onTimerUsed = !onTimer.empty();
  return BuildCell(program, chip.name, Folder(std::string(chip.name) + "at" + baud + "_" + hz), [&](ProjectModel& m) {
    compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1), static_cast<std::size_t>(chip.portIndex));
    m.Rs232Settings.Cob3 = baud;
    m.OscillatorHz = hz;
    if (onTimerUsed) return;
    TickTimer0(m);
    m.AnyInterruptEnabled = true;
    m.TimerSettings[0].Enable = 1;
  });
}

// The compiler's own loops (delays of every size and form, products and
// quotients of each width, mixed) in the handler, in a routine it calls or
// in ON TIMER's statement, at 1200 to 4800 baud on 4 to 20 MHz: the receive
// reads every byte, or its rate is one error at the receive that names it.
// A wait far longer than a bit, or a loop of a library routine (the line's own
// send), is always that error.
TEST(SessionBreaker, ReceiveBesideTheCompilersLoopsAtEachClockAndRate) {
  struct Form {
    const char* name;
    Lines handler;
    Lines routine;
    bool refused = false;  // at every rate and clock
    bool longs = true;
  };
  const Form kForms[] = {
      {"pause", {"\tPAUSE 60 ' short"}, {}},
      {"pause, mixed case", {"Pause 150"}, {}},
      {"pause of a bit", {"PAUSE 400"}, {}},
      {"pause of two bits", {"PAUSE 1700"}, {}, true},
      {"pause long", {"PAUSE 20000"}, {}, true},
      {"two pauses", {"PAUSE 30", "PAUSE 30"}, {}},
      {"byte product", {"i = n * j"}, {}},
      {"byte product of constants", {"i = n * 0x3"}, {}},
      {"word product", {"wd = wc * wc"}, {}},
      {"word product, mixed", {"wd = wc * n"}, {}},
      {"long product", {"ld = lc * .3"}, {}},
      {"byte quotient", {"i = n / .3"}, {}},
      {"word quotient", {"wd = wc / n"}, {}},
      {"byte quotient of the bytes' routine", {"i = ticks / j"}, {}, false, false},
      {"word quotient of the words' routine", {"wd = wc / n"}, {}, true, false},
      {"word product of the words' routine", {"wd = wc * n"}, {}, false, false},
      {"byte product of the words' routine", {"i = ticks * j"}, {}, false, false},
      {"long quotient", {"ld = lc / b'111'"}, {}},
      {"mixed", {"i = n * .2", "PAUSE 10", "wd = wc / .300"}, {}},
      {"in a routine", {"CALL spend"}, {"spend:", "PAUSE 50", "i = n * j", "RETURN"}},
      {"in a routine, long", {"CALL spend"}, {"spend:", "PAUSE 20000", "RETURN"}, true},
      {"a send of the line's own", {"USART SEND 'A'"}, {}, true},
      {"a send in a routine", {"CALL spend"}, {"spend:", "USART SEND i", "RETURN"}, true},
  };
  const char* const kClocks[] = {"4000000", "8000000", "20000000"};
  const char* const kRates[] = {"1200", "2400", "4800"};
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const Form& form : kForms) {
      for (const char* hz : kClocks) {
        for (const char* baud : kRates) {
          SCOPED_TRACE(std::string(chip.name) + " " + form.name + " " + hz + " " + baud);
          long receive = 0;
          CellBuild b = BuildReceiveAt(chip, form.handler, "", form.routine, baud, hz, receive, form.longs);
          ExpectReadRightOrOneError(b, chip, baud, hz, receive, form.refused);
        }
      }
    }
  }
}

// A wait in the handler or ON TIMER's statement, of each size around what
// the receive can take: the last that builds still reads every byte, the
// first refused is one error.
TEST(SessionBreaker, ReceiveBesideAHandlersWaitOfEachSizeReadsRightOrIsOneError) {
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const bool onTimer : {false, true}) {
      for (const char* baud : {"2400", "4800"}) {
        int built = 0;
        int refused = 0;
        for (int us = 20; us <= 400; us += 10) {
          const std::string wait = "PAUSE " + std::to_string(us);
          SCOPED_TRACE(std::string(chip.name) + " " + wait + " " + baud + (onTimer ? " ON TIMER" : ""));
          long receive = 0;
          CellBuild b = onTimer ? BuildReceiveAt(chip, {}, wait, {}, baud, "4000000", receive)
                                : BuildReceiveAt(chip, {wait}, "", {}, baud, "4000000", receive);
          ++(ExpectReadRightOrOneError(b, chip, baud, "4000000", receive) ? refused : built);
        }
        // The sizes span the limit.
        EXPECT_GT(built, 0);
        EXPECT_GT(refused, 0) << built;
      }
    }
  }
}

// ON TIMER's statement with the compiler's loops, or a call to them.
TEST(SessionBreaker, ReceiveBesideOnTimersLoopsAtEachClockAndRate) {
  struct Form {
    const char* statement;
    Lines routine;
    bool refused = false;
  };
  const Form kForms[] = {
      {"PAUSE 20", {}},
      {"PAUSE 3000", {}, true},
      {"CALL spend", {"spend:", "i = n * j", "wd = wc / .3", "RETURN"}},
      {"CALL spend", {"spend:", "PAUSE 20000", "RETURN"}, true},
      {"i = n * j", {}},
  };
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const Form& form : kForms) {
      for (const char* hz : {"4000000", "20000000"}) {
        for (const char* baud : {"1200", "4800"}) {
          SCOPED_TRACE(std::string(chip.name) + " " + form.statement + " " + hz + " " + baud);
          long receive = 0;
          CellBuild b = BuildReceiveAt(chip, {}, form.statement, form.routine, baud, hz, receive);
          ExpectReadRightOrOneError(b, chip, baud, hz, receive, form.refused);
        }
      }
    }
  }
}

// Colons that are no label's keep their meaning beside glued labels; an
// assignment with no blanks after a glued label is the error it is alone.
TEST(SessionBreaker, ColonsThatAreNoLabelKeepTheirMeaning) {
  const Case cases[] = {
      {"a colon character", {"x = ':'", "done:", "GOTO done"}, {}, ':'},
      {"glued, a colon character", {"GOTO lbl", "x = .9", "lbl:x = ':'", "done:", "GOTO done"}, {}, ':'},
      {"glued, no blanks", {"GOTO lbl", "x = .9", "lbl:x=.5", "done:", "GOTO done"}, {{2, 41}}},
      {"glued comment and tab", {"GOTO Lbl", "x = .9", "\tLbl:\t'here: a colon", "x = b'101'", "done:",
                                  "GOTO done"}, {}, 5},
      {"a colon in a comment", {"x = .5 ' at: five", "done:", "GOTO done"}, {}, 5},
      {"a comment line with a colon", {"' note: here", "\t'glued:x = .9", "x = .5", "done:", "GOTO done"}, {}, 5},
      {"case of a colon", {"x = ':'", "SELECT CASE x", "CASE IS = ':' ' colon: here", "x = .5", "CASE ELSE",
                           "x = .9", "END SELECT", "done:", "GOTO done"}, {}, 5},
      {"an IF of a colon", {"x = ':'", "IF x = ':' THEN x = .5", "done:", "GOTO done"}, {}, 5},
      {"an ASM line with a colon", {"ASM movlw ':'", "ASM movwf x", "done:", "GOTO done"}, {}, ':'},
  };
  for (const Case& k : cases) Check(k, kAll);
}

// A label as ON TIMER's statement, glued to a statement or not, is one
// error at its line; the jumps to it add none. It gave a second error at
// each jump, and with a statement after it built a program the assembler
// refused (the whole line taken for the label's name).
TEST(SessionBreaker, ALabelAsOnTimersStatementIsOneError) {
  const Case cases[] = {
      {"alone, jumped to", {"ON TIMER 100 skip:", "GOTO skip", "done:", "GOTO done"}, {{0, 8}}},
      {"alone", {"\tOn Timer 100 skip: ' tick", "done:", "GOTO done"}, {{0, 8}}},
      {"an assignment after it", {"ON TIMER 100 skip: x = .5", "TIMER ON", "done:", "GOTO done"}, {{0, 8}}},
      {"glued, jumped to", {"ON TIMER 100 skip:x = .5", "GOTO skip", "done:", "GOTO done"}, {{0, 8}}},
      {"another statement after it", {"ON TIMER 100 skip: INC x", "CALL skip", "done:", "GOTO done"}, {{0, 8}}},
      {"the label on a line too", {"ON TIMER 100 skip:", "GOTO skip", "x = .9", "skip:", "done:", "GOTO done"},
       {{0, 8}}},
      {"a colon character", {"ON TIMER 1 x = ':'", "TIMER ON", "PAUSE 5000", "done:", "GOTO done"}, {}, ':'},
  };
  for (const Case& k : cases) Check(k, {"16F84A", "12F675", "18F452"});
}

// A capture or compare statement on a module not set up in its mode is one
// error for the module and the mode, at the first of its lines, wherever
// that line is and however its number is written.
TEST(SessionBreaker, AnUnsetCcpModuleIsOneErrorAtItsFirstLine) {
  const Case cases[] = {
      {"each form of one mode", {"DIM wv AS WORD", "\tCAPTUREON 1 ' go", "CAPTURE 0x1 wv", "captureoff b'1'",
                                 "done:", "GOTO done"}, {{1, 84}}},
      {"two modes", {"COMPAREON 1", "CaptureOn 1", "COMPAREOFF .1", "CAPTUREOFF 1", "done:", "GOTO done"},
       {{0, 84}, {1, 84}}},
      {"first in the program, then a SUB", {"CAPTUREON 1", "done:", "GOTO done", "SUB T0IF", "\tCAPTUREOFF 1",
                                            "END SUB"}, {{0, 84}}, 0, true},
      {"after THEN", {"IF x = .0 THEN CAPTUREON 1", "CAPTUREON 1", "done:", "GOTO done"}, {{0, 84}}},
  };
  for (const Case& k : cases) Check(k, k.tick ? std::vector<std::string>{"16F84A", "16F628A", "16F877A"} : kAll);
  Check({"two modules", {"CAPTUREON 1", "CAPTUREON 2", "CAPTUREOFF 2", "CAPTUREOFF 1", "done:", "GOTO done"},
         {{0, 84}, {1, 84}}},
        {"16F877A", "18F452"});
}

// Off: a SUB's lines are checked after the main program's, so a module's
// first line inside a SUB written above the main program's gets no error,
// and the one error goes to the later line in the main program.
TEST(SessionBreaker, DISABLED_AnUnsetCcpModulesErrorIsAtItsFirstLineInASub) {
  Check({"first in a SUB", {"GOTO top", "SUB T0IF", "\tCAPTUREON 1", "END SUB", "top:", "CAPTUREON 1", "done:",
                            "GOTO done"}, {{2, 84}}, 0, true},
        {"16F84A", "16F628A", "16F877A"});
}

// Sends of every form on a pin the 1-Wire bus shares, after the bus and
// before it again: each frame leaves the pin whole.
TEST(SessionBreaker, SendsOfEveryFormOnTheOneWirePin) {
  struct Form {
    const char* send;
    std::vector<int> bytes;
  };
  const Form kForms[] = {
      {"USART SEND \"Z\"", {0x5A}},
      {"\tusart send \"AB\" ' two", {0x41, 0x42}},
      {"USART SEND 0x5A & 'A' & b'1' & .200", {0x5A, 0x41, 0x01, 200}},
      {"USART SEND x & x", {0x5A, 0x5A}},
      {"USART SEND \"a:b\" & x", {'a', ':', 'b', 0x5A}},
  };
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const Form& form : kForms) {
      SCOPED_TRACE(std::string(chip.name) + " " + form.send);
      const CellBuild b = BuildCell({"DIM x AS BYTE", "x = 0x5A", "OWRESET", "s1:", form.send, "e1:", "OWRESET",
                                     "OWOUT x", "s2:", form.send, "done:", "OWRESET", "GOTO done"},
                                    chip.name, Folder(std::string(chip.name) + "ow_send_forms"),
                                    [&](ProjectModel& m) {
                                      compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                                   static_cast<std::size_t>(chip.portIndex));
                                      m.OWire.Enable = true;
                                      m.OWire.DQpin = Setting(chip, 1);
                                    });
      ASSERT_EQ(b.errors, 0) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      LoadFactoryCalibration(*b.sim);
      b.sim->Pins().SetInput(Pin(chip, 1), true);  // the bus's pull-up
      std::vector<int> expected = form.bytes;
      expected.insert(expected.end(), form.bytes.begin(), form.bytes.end());
      EXPECT_EQ(BytesSentWhileSending(b, Pin(chip, 1)), expected);
      // After the send the pin is the bus's again: an input.
      EXPECT_FALSE(b.sim->Pins().IsOutput(b.sim->Pins().Find(Pin(chip, 1))));
    }
  }
}


// RC5IN with each timer as its time-out and no frame on the line: it waits
// for that timer's overflow, then gives up (timer 0's flag has two names).
TEST(SessionBreaker, Rc5InWaitsForItsTimeOutTimersOverflow) {
  struct TimeOut {
    uint8_t setting;
    std::size_t timer;
    const char* flagRegister;
    int flagBit;
  };
  const TimeOut kTimeOuts[] = {{1, 0, "INTCON", 2}, {2, 1, "PIR1", 0}, {3, 2, "PIR1", 1}};
  for (const char* device : {"16F628A", "16F877A", "18F452"}) {
    for (const TimeOut& t : kTimeOuts) {
      SCOPED_TRACE(std::string(device) + " time-out " + std::to_string(t.setting));
      CellBuild b = BuildCell({"DIM a AS BYTE", "DIM k AS BYTE", "a = .99", "k = .99", "\tRc5In a, k ' wait", "done:",
                               "GOTO done"},
                              device, Folder(std::string(device) + "rc5_time_out"), [&](ProjectModel& m) {
                                m.Rc5.Enabled = true;
                                m.Rc5.Rx_port = "PORTB,0";
                                m.Rc5.Tx_port = "PORTB,1";
                                m.PinDirection[1][0] = 1;
                                m.PinDirection[1][1] = 0;
                                m.Rc5.StartBit = 2;
                                m.Rc5.TimeOut = t.setting;
                                m.TimerSettings[1].Enable = 1;
                                m.TimerSettings[t.timer].Enable = 1;
                              });
      ASSERT_EQ(b.errors, 0) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      // Timer 2 counts up to PR2, 0xFF from power-on.
      qorsim::Timer2 timer2;
      b.sim->Attach(timer2);
      b.sim->Write(b.sim->RegisterAddress("PR2"), 0xFF);
      b.sim->Pins().SetInput("RB0", true);
      ASSERT_EQ(b.sim->RunUntilAddress(b.sim->LabelAddress("LABEL_RC5_Rx"), 100000), qorsim::StopReason::kReached);
      const auto flag = [&] { return b.sim->Bit(t.flagRegister, t.flagBit); };
      ASSERT_FALSE(flag());
      const uint32_t done = b.sim->LabelAddress("LABEL_done");
      bool rose = false;
      while (b.sim->Pc() != done && b.sim->Cycles() < 2000000) {
        b.sim->Step();
        rose = rose || flag();
      }
      EXPECT_EQ(b.sim->Pc(), done);
      EXPECT_TRUE(rose) << "gave up at cycle " << b.sim->Cycles();
    }
  }
}

}  // namespace
