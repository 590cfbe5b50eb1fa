// The dot-matrix statements' lines (cells, control words, ATTRIB), the
// display library, and what Build all makes of the display, GP2IN and the
// software PWM burst from the settings.
#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/base/message_box.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/core/operand_test_support.h"
#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/peripherals/dot_matrix.h"
#include "veldrano/compiler/statements/pin_statements.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;
using Cells = std::array<std::string, 8>;

const MatrixSettings kWiring = {"PORTB,0", "PORTB,1", "PORTB,2", "PORTD0/7", "PORTB,3", "PORTB,4", "PORTB,5", true, 1};

long CountOf(const Lines& lines, const std::string& line) { return std::count(lines.begin(), lines.end(), line); }

// The lines from `from` to `to` without bank and page selections.
Lines Instructions(Lines::const_iterator from, Lines::const_iterator to) {
  Lines out;
  for (auto it = from; it != to; ++it)
    if (it->find("BANKSEL") == std::string::npos && it->find("PAGESEL") == std::string::npos) out.push_back(*it);
  return out;
}

void Append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

class MatrixTest : public ::testing::Test {
 protected:
  MatrixTest() : x_("16F877A") {
    for (const char* name : {"MatrixByte0", "MatrixByte1", "MatrixByte2", "MatrixByte3", "X", "Z"}) x_.Byte(name);
    c().model.Matrix = kWiring;
  }
  Compiler& c() { return x_.c(); }
  Lines Move(const std::string& dst, const std::string& src) {
    return x_.Preview([&](Compiler& k) { EmitMove(k, SpelledOperand(k, dst), SpelledOperand(k, src), 0); });
  }
  Lines Print(Cells items) {
    std::vector<OperandValue> values;
    for (const std::string& item : items) {
      if (item.empty()) break;
      const TokenLiteral literal = ReadLiteral(item);
      values.push_back({0, item, literal.Number(), literal.form, literal.text});
    }
    return x_.Capture([&](Compiler& k) { EmitMatrixPrint(k, values); });
  }
  // What PRINT writes for these cells: the chip select, the moves of the
  // cells that are not empty, the call; the second chip likewise.
  Lines Written(const Cells& cells, int chips) {
    static const char* kRegisters[4] = {"MatrixByte3", "MatrixByte2", "MatrixByte1", "MatrixByte0"};
    Lines out;
    for (int chip = 0; chip < chips; ++chip) {
      out.push_back(chip == 0 ? "        bsf     PORTB,3" : "        bcf     PORTB,3");
      for (int k = 0; k < 4; ++k)
        if (!cells[chip * 4 + k].empty()) Append(out, Move(kRegisters[k], cells[chip * 4 + k]));
      out.push_back("        CALL    LABEL_MatrixWrite");
    }
    return out;
  }
  // The control word into MatrixByte3 and the call of the command routine.
  Lines Command(int word) {
    Lines out = Move("MatrixByte3", "." + std::to_string(word));
    out.push_back("        CALL    LABEL_MatrixCommand");
    return out;
  }
  ExprDevice x_;
};

TEST_F(MatrixTest, PrintExpandsStringsIntoCells) {
  struct Case {
    Cells items;
    uint8_t chips;
    Cells cells;
  };
  const Case cases[] = {
      {{"\"AB\"", "X"}, 1, {"'A'", "'B'", "X"}},
      {{"\"ABCDEFGH\""}, 2, {"'A'", "'B'", "'C'", "'D'", "'E'", "'F'", "'G'", "'H'"}},
      {{"\"ABCDEFGHIJ\""}, 2, {"'A'", "'B'", "'C'", "'D'", "'E'", "'F'", "'G'", "'H'"}},
      {{"\"AB\"", "\"CD\""}, 1, {"'A'", "'B'", "'C'", "'D'"}},
      {{".1", "\"XY\"", "Z"}, 1, {".1", "'X'", "'Y'", "Z"}},
      // A literal by its value; a tab in a text by its code.
      {{"0x41", "\"\t\"", "b'11'"}, 1, {".65", ".9", ".3"}},
      {{"X", "\"ABCDEFGH\"", "Z"}, 2, {"X", "'A'", "'B'", "'C'", "'D'", "'E'", "'F'", "'G'"}},
      // One chip: cells 4 to 7 are not written.
      {{"\"ABCDEFGH\""}, 1, {"'A'", "'B'", "'C'", "'D'", "'E'", "'F'", "'G'", "'H'"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.items[0] + " & " + k.items[1]);
    c().model.Matrix.Qta = k.chips;
    EXPECT_EQ(Print(k.items), Written(k.cells, k.chips));
  }
  EXPECT_TRUE(x_.Diagnostics().empty());
}

// Control words: brightness, blink with the brightness of the last BRGHT
// compiled, clear and test.
TEST_F(MatrixTest, CommandsWriteTheirControlWords) {
  uint8_t level = 2, on = 1, off = 0;
  Lines expected = Command(2);
  Append(expected, Command(34));
  Append(expected, Command(2));
  Append(expected, Command(128));
  Append(expected, Command(64));
  EXPECT_EQ(x_.Capture([&](Compiler& k) {
    EmitMatrixBrght(k, level);
    EmitMatrixBlink(k, on);
    EmitMatrixBlink(k, off);
    EmitMatrixClear(k);
    EmitMatrixTest(k);
  }),
            expected);
}

TEST_F(MatrixTest, AttribRewritesTheCharacterAndSwitchesTheAttributeOn) {
  uint8_t level = 2;
  x_.Capture([&](Compiler& k) { EmitMatrixBrght(k, level); });
  const Lines input = x_.Preview([](Compiler& k) { EmitPortDirection(k, "PORTD", PortDirection::Input); });
  const Lines output = x_.Preview([](Compiler& k) { EmitPortDirection(k, "PORTD", PortDirection::Output); });
  // A2 high first: the character, not the control register, is read.
  auto expected = [&](const Lines& select, bool on, const Lines& tail) {
    Lines out = {"        bsf     PORTB,2"};
    Append(out, select);
    Append(out, input);
    Append(out, {"        bsf     PORTB,4", "        bsf     PORTB,5", "        nop", "        bcf     PORTB,4",
                 "        nop", "        bsf     PORTB,4"});
    Append(out, Move("MatrixByte3", "PORTD"));
    out.push_back("        bcf     PORTB,5");
    out.push_back(on ? "        bsf     MatrixByte3,7" : "        bcf     MatrixByte3,7");
    Append(out, output);
    out.push_back("        bsf     PORTB,5");
    Append(out, Move("PORTD", "MatrixByte3"));
    out.push_back("        call    LABEL_MatrixCLK");
    Append(out, tail);
    return out;
  };
  // ATTRIB 1, 2, 3, 1: second chip, digit 2, control word 16 + 12 + 2.
  Lines word = {"        bcf     PORTB,2"};
  Append(word, Move("PORTD", ".30"));
  Append(word, {"        call    LABEL_MatrixCLK", "        bsf     PORTB,2"});
  std::array<uint8_t, 4> attrib = {1, 2, 3, 1};
  EXPECT_EQ(x_.Capture([&](Compiler& k) { EmitMatrixAttrib(k, attrib); }),
            expected({"        bcf     PORTB,3", "        bcf     PORTB,0", "        bsf     PORTB,1"}, true, word));
  // ATTRIB 0, 0, 0, 0: first chip, digit 0, no control word.
  attrib = {0, 0, 0, 0};
  EXPECT_EQ(x_.Capture([&](Compiler& k) { EmitMatrixAttrib(k, attrib); }),
            expected({"        bsf     PORTB,3", "        bcf     PORTB,0", "        bcf     PORTB,1"}, false, {}));
}

// The command routine writes the second chip only when there are two.
TEST_F(MatrixTest, LibraryWritesBothChipsOnlyWithTwo) {
  for (uint8_t chips : {1, 2}) {
    c().model.Matrix.Qta = chips;
    const Lines lib = x_.Capture(EmitMatrixLibrary);
    for (const char* label : {"LABEL_MatrixWrite", "LABEL_MatrixCommand", "LABEL_MatrixCLK"})
      EXPECT_EQ(CountOf(lib, label), 1) << label;
    EXPECT_EQ(CountOf(lib, "        call    LABEL_MatrixCLK"), 4 + chips);
    EXPECT_EQ(CountOf(lib, "        bcf     PORTB,3"), chips - 1);
  }
}

// ---- Build all

// A project with its settings saved, as Build all reads them back.
struct Build {
  explicit Build(const Lines& source, const char* device = "16F877A") : f(source, -1, device) {}
  Lines Run() {
    MemoryMessageBox messages;
    EXPECT_TRUE(SaveProjectSettings(*f.model, messages).ok());
    f.diagnostics.lines.clear();
    CompileProject(*f.compiler);
    return f.Asm();
  }
  bool Clean() const { return Reports(LoadText(17) + "0"); }
  bool Reports(const std::string& text) const {
    const Lines& d = f.diagnostics.lines;
    return std::any_of(d.begin(), d.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  CompileFixture f;
};

// A pin setting that names no pin of the device: text 19 and no library.
TEST(MatrixBuild, BadWiringGetsNoLibrary) {
  for (auto spoil : {+[](MatrixSettings& m) { m.Wr = ""; }, +[](MatrixSettings& m) { m.A1 = "RB1"; },
                     +[](MatrixSettings& m) { m.Bus = "PORTD"; }}) {
    Build b({"DIM x AS BYTE"});
    b.f.model->Matrix = kWiring;
    spoil(b.f.model->Matrix);
    const Lines asm_ = b.Run();
    EXPECT_TRUE(b.Reports("MATRIX" + LoadText(19)));
    EXPECT_EQ(CountOf(asm_, "LABEL_MatrixWrite"), 0);
  }
  Build good({"DIM x AS BYTE"});
  good.f.model->Matrix = kWiring;
  const Lines asm_ = good.Run();
  EXPECT_EQ(CountOf(asm_, "LABEL_MatrixWrite"), 1);
  EXPECT_TRUE(good.Clean());
}

// Every build starts at brightness 0: BLINK 1 writes 32 (0X20) in the
// second build of the same source as in the first.
TEST(MatrixBuild, BrightnessStartsAtZeroInEachBuild) {
  Build b({"MATRIX BLINK 1", "MATRIX BRGHT 3"});
  b.f.model->Matrix = kWiring;
  for (int run = 0; run < 2; ++run) {
    const Lines asm_ = b.Run();
    EXPECT_EQ(CountOf(asm_, "        movlw   0X20"), 1) << run;
    EXPECT_EQ(CountOf(asm_, "        movlw   0X23"), 0) << run;
  }
}

// The first GP2IN of a build writes the routine between the jump and its
// end label; later ones only read, call and store. The next build writes it
// again.
TEST(Gp2Build, RoutineOnceAtTheFirstStatementOfEachBuild) {
  Build b({"DIM d AS BYTE", "DIM e AS WORD", "GP2IN 0, d", "GP2IN 0, e"});
  ProjectModel& m = *b.f.model;
  m.GP2.Enable = true;
  m.GP2.MMpin[0] = "AN5";
  m.PinoutSettings.Adfm = 1;
  m.PinDirection[4][0] = 1;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const Lines asm_ = b.Run();
    EXPECT_TRUE(b.Clean());
    const auto first = std::find(asm_.begin(), asm_.end(), ";GP2IN 0, d");
    const auto second = std::find(asm_.begin(), asm_.end(), ";GP2IN 0, e");
    ASSERT_NE(second, asm_.end());
    const Lines one(first, second), two(second, asm_.end());
    const auto jump = std::find(one.begin(), one.end(), "        goto    LABEL_GP2_1");
    const auto start = std::find(one.begin(), one.end(), "LABEL_GP2");
    const auto end = std::find(one.begin(), one.end(), "LABEL_GP2_1");
    const auto call = std::find(one.begin(), one.end(), "        call    LABEL_GP2");
    ASSERT_NE(call, one.end());
    EXPECT_TRUE(jump < start && start < end && end < call);
    EXPECT_EQ(*(end - 1), "        return");
    EXPECT_EQ(CountOf(two, "LABEL_GP2"), 0);
    EXPECT_EQ(CountOf(two, "        goto    LABEL_GP2_1"), 0);
    EXPECT_EQ(CountOf(two, "        call    LABEL_GP2"), 1);
    // The READ code of both statements is the same, bank and page selections
    // aside.
    EXPECT_EQ(Instructions(one.begin() + 1, jump),
              Instructions(two.begin() + 1, std::find(two.begin(), two.end(), *call)));
  }
}

// The distance goes to the variable as an assignment of the reading, judged
// with the statement: a target the assignment refuses is one error at the
// GP2IN line, with the assignment's text, and no code of the sensor.
TEST(Gp2Build, TargetTheAssignmentRefusesIsOneErrorAndNoCode) {
  struct Case {
    const char* target;
    std::string error;
  };
  const Case cases[] = {
      {"flag", LoadText(5) + "flag"},  // a bit takes no reading
      {"nothing", "nothing" + LoadText(6)},
      {"d 5", "5" + LoadText(40)},  // a byte index past the reading's two bytes
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.target);
    Build b({"DIM d AS BYTE", "DIM flag AS BIT", std::string("GP2IN 0, ") + k.target});
    ProjectModel& m = *b.f.model;
    m.GP2.Enable = true;
    m.GP2.MMpin[0] = "AN5";
    m.PinoutSettings.Adfm = 1;
    m.PinDirection[4][0] = 1;
    const Lines asm_ = b.Run();
    const Lines& posted = b.f.diagnostics.lines;
    EXPECT_TRUE(b.Reports("2 - " + k.error)) << ::testing::PrintToString(posted);
    EXPECT_TRUE(b.Reports(LoadText(17) + "1")) << ::testing::PrintToString(posted);
    EXPECT_EQ(CountOf(asm_, "LABEL_GP2"), 0);
    EXPECT_EQ(CountOf(asm_, "        call    LABEL_GP2"), 0);
  }
}

// The step of a software PWM: no oscillator, or a step shorter than the
// loop, is an error and no code.
TEST(SoftPwmBuild, StepThatCannotBeTimedIsAnError) {
  struct Case {
    const char* oscillator;
    const char* period;
    int text;
  };
  for (const Case k : {Case{"0", "20000", 19}, Case{"4000000", "1000", 35}}) {
    SCOPED_TRACE(k.period);
    Build b({"DIM d AS BYTE", std::string("PWM RB0 ") + k.period + " d"}, "16F84A");
    b.f.model->OscillatorHz = k.oscillator;
    b.f.model->PwmSettings.PWMresa = 100;
    const Lines asm_ = b.Run();
    EXPECT_TRUE(b.Reports("PWM" + LoadText(k.text)));
    EXPECT_EQ(CountOf(asm_, "        call    LABEL_PW0"), 0);
  }
  // Two statements: two step routines.
  Build b({"DIM d AS BYTE", "PWM RB0 20000 d", "PWM RB1 20000 d"}, "16F84A");
  b.f.model->PwmSettings.PWMresa = 100;
  const Lines asm_ = b.Run();
  EXPECT_TRUE(b.Clean());
  const long routines =
      std::count_if(asm_.begin(), asm_.end(), [](const std::string& l) { return l.rfind("LABEL_PW", 0) == 0; });
  EXPECT_EQ(routines, 2);
}

}  // namespace
