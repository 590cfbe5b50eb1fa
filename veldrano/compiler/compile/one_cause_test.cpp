// A line refused for one cause is one error, at the line of its cause, with
// the number its page gives, however the user writes the line: after a tab,
// before a comment, after THEN, inside a SUB, as the last line with no line
// end. And every error of a compile comes from a statement's check: no
// generator posts one for a form the check passed.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_errors_test_support.h"
#include "veldrano/compiler/compile/statement_forms_test_support.h"
#include "veldrano/compiler/compile/statement_pages_test_support.h"
#include "veldrano/compiler/core/compile_device.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using Lines = std::vector<std::string>;
using Configure = std::function<void(ProjectModel&)>;

using veldrano::compiler::testing::CompileErrors;
using Compiled = veldrano::compiler::testing::Errors;

const auto Listed = veldrano::compiler::testing::ListedErrors;

const Lines kHead = {"DIM bv AS BYTE", "DIM x AS BYTE", "DIM y AS BYTE"};

// A form: its lines, the one that is refused, the number of its text.
struct Form {
  std::string what;
  Lines lines;
  std::size_t cause;
  int text;  // 0: the text is `unnumbered`
  std::vector<std::string> devices;
  Configure configure = nullptr;
  bool oneLineIf = true;  // the cause line can stand after THEN
  bool inSub = true;      // the lines can stand inside a SUB
  std::string unnumbered;
};

// A way of writing the cause line, and whether the program ends with it.
struct Wrapping {
  std::string what;
  std::function<std::string(const std::string&)> line;
  bool inSub = false;
  bool lastLine = false;
};

const Wrapping kWrappings[] = {
    {"as it is", [](const std::string& l) { return l; }},
    {"after a tab", [](const std::string& l) { return "\t" + l; }},
    {"before a comment", [](const std::string& l) { return l + " ' the cause"; }},
    {"after THEN", [](const std::string& l) { return "IF bv = .1 THEN " + l; }},
    {"in a SUB", [](const std::string& l) { return l; }, true},
    {"last, with no line end", [](const std::string& l) { return l; }, false, true},
};

// The program of a form as one wrapping writes it, and its cause's line.
std::pair<Lines, long> Program(const Form& form, const Wrapping& w) {
  Lines program = kHead;
  if (w.inSub) program.push_back("SUB RBIF");
  const long cause = static_cast<long>(program.size() + form.cause);
  for (std::size_t i = 0; i < form.lines.size(); ++i)
    program.push_back(i == form.cause ? w.line(form.lines[i]) : form.lines[i]);
  if (w.inSub) program.push_back("END SUB");
  if (w.lastLine) {
    // The cause line ends the program.
    program.resize(static_cast<std::size_t>(cause) + 1);
  } else {
    program.push_back("bv = .2");
    program.push_back("");
  }
  return {program, cause};
}

const Configure kSpi = [](ProjectModel& m) {
  m.SSp.IC2Enable = 1;
  m.SSp.SSPmode = 0;
  m.SSp.BitAddr = 1;
};

Configure SspMode(int mode) {
  return [mode](ProjectModel& m) {
    m.SSp.IC2Enable = 1;
    m.SSp.SSPmode = static_cast<int16_t>(mode);
    m.SSp.IC2devADDR = 10;
  };
}

const Configure kMotor = [](ProjectModel& m) { m.Mot[0] = {0, 1, "100", "PORTB0/3"}; };

// The serial seven-segment display on PORTB, its clock at `clockHz`.
Configure Display(const char* clockHz) {
  return [clockHz](ProjectModel& m) {
    m.DisplaySettings.DispEnable = 1;
    m.DisplaySettings.COB6 = {"PORTB,0", "PORTB,1", "PORTB,2", ""};
    m.DisplaySettings.TEXT5 = clockHz;
  };
}

Configure Oscillator(const char* hz) {
  return [hz](ProjectModel& m) { m.OscillatorHz = hz; };
}

// The software USART on PORTB at `baud`, with the oscillator at `hz`.
Configure SoftUsart(const char* baud, const char* hz = "4000000") {
  return [baud, hz](ProjectModel& m) {
    m.OscillatorHz = hz;
    m.Rs232Settings = {true, "PORTB,1", "PORTB,2", baud};
  };
}

// The software PWM's steps, with the oscillator at `hz`.
Configure SoftPwm(const char* hz) {
  return [hz](ProjectModel& m) {
    m.OscillatorHz = hz;
    m.PwmSettings.PWMresa = 100;
  };
}

const Configure kCcp1Pwm = [](ProjectModel& m) { m.PwmSettings.IndCCP[1] = 3; };

// The codec on PORTB: `bits` a word at `bitRate`.
Configure Codec(int16_t bits, int32_t bitRate) {
  return [bits, bitRate](ProjectModel& m) { m.Mm53200Settings = {bits, "PORTB,0", "PORTB,1", bitRate, true, 0}; };
}

// The character LCD with its first line at `address`.
Configure LcdFirstLineAt(const char* address) {
  return [address](ProjectModel& m) {
    veldrano::compiler::testing::WireEightBitLcd(m);
    m.LcdLineAddress[0] = address;
  };
}

const std::vector<std::string> kEveryClass = {"16F877A", "18F452", "16F628A"};
const std::vector<std::string> kFullMssp = {"16F877A", "18F452"};

const Configure kUsart = [](ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"}; };
const Configure kRc5 = [](ProjectModel& m) { veldrano::compiler::testing::WireRc5(m, "4000000", "562", "36000"); };
const Configure kCcp1Capture = [](ProjectModel& m) { m.PwmSettings.IndCCP[1] = 1; };
const Configure kHid = [](ProjectModel& m) {
  ResetUsbSettings(m);
  m.UsbSettings.Enabled = true;
  m.OscillatorHz = "48000000";
};
const std::string kLongString = "\"" + std::string(256, 'A') + "\"";

const std::vector<Form>& Forms() {
  static const std::vector<Form> forms = {
      {"POKE without data EEPROM", {"POKE .16, 0xC3"}, 0, 74, {"16F54"}},
      {"PEEK without data EEPROM", {"PEEK .16, bv"}, 0, 74, {"16F54"}},
      {"ON with a comma", {"ON PORTB,0"}, 0, 45, kEveryClass},
      {"OFF with a comma", {"OFF PORTB,0"}, 0, 45, kEveryClass},
      {"TOGGLE with a comma", {"TOGGLE PORTB,0"}, 0, 45, kEveryClass},
      {"SELECT without CASE", {"SELECT CASE x", "bv = .1", "CASE IS = .1", "bv = .3", "END SELECT"}, 0, 69,
       kEveryClass, nullptr, false},
      {"DIM of a pin past bit 7", {"DIM lamp AS PORTB 9", "ON lamp", "lamp = .1", "IF lamp = .1 THEN bv = .1"}, 0, 44,
       kEveryClass, nullptr, false},
      {"MOTORSTEP without direction", {"MOTORSTEP 1 2"}, 0, 8, {"16F877A", "18F452"}, kMotor},
      {"minus stuck to a constant", {"x = y -.5"}, 0, 21, kEveryClass},
      {"GET into a character over SPI", {"GET bv, 'A', zz"}, 0, 45, kFullMssp, kSpi},
      {"GET in SSP mode 9", {"GET .1, bv"}, 0, 92, kFullMssp, SspMode(9)},
      {"PUT in SSP mode 11", {"PUT .1, bv"}, 0, 92, kFullMssp, SspMode(11)},
      {"AND of two constants", {"x = .5 AND .3"}, 0, 22, kEveryClass},
      {"XOR of a character and a constant", {"x = 'A' XOR .3"}, 0, 22, kEveryClass},
      {"LOOP UNTIL two constants", {"DO", "LOOP UNTIL .5 = .5"}, 1, 37, kEveryClass, nullptr, false},
      {"LOOP WHILE a constant past a word", {"DO", "LOOP WHILE x = .99999999999"}, 1, 21, kEveryClass, nullptr, false},
      {"LOOP UNTIL a malformed constant", {"DO", "LOOP UNTIL x = 0x"}, 1, 21, kEveryClass, nullptr, false},
      {"LOOP WHILE an unknown operator", {"DO", "LOOP WHILE x ? y"}, 1, 30, kEveryClass, nullptr, false},
      {"LOOP UNTIL with no comparison", {"DO", "LOOP UNTIL"}, 1, 79, kEveryClass, nullptr, false},
      {"LOOP WHILE with a name alone", {"DO", "LOOP WHILE x"}, 1, 30, kEveryClass, nullptr, false},
      {"LOOP UNTIL with no right operand", {"DO", "LOOP UNTIL x ="}, 1, 30, kEveryClass, nullptr, false},
      {"LOOP UNTIL two conditions", {"DO", "LOOP UNTIL x = .1 AND y = .2"}, 1, 30, kEveryClass, nullptr, false},
      {"IF after THEN", {"IF x = .1 THEN IF y = .2 THEN x = .1"}, 0, 29, kEveryClass},
      {"FOR after THEN", {"IF x = .1 THEN FOR y = .1 TO .5"}, 0, 29, kEveryClass},
      {"CASE after CASE ELSE", {"SELECT CASE x", "CASE ELSE", "bv = .1", "CASE IS = .5", "bv = .3", "END SELECT"}, 3,
       70, kEveryClass, nullptr, false},
      {"CASE IS a malformed constant", {"SELECT CASE x", "CASE IS = 0x", "bv = .1", "END SELECT"}, 1, 21, kEveryClass,
       nullptr, false},
      {"ON TIMER out of reach", {"ON TIMER 100000 x = .1"}, 0, 72, kEveryClass, nullptr, false, false},
      {"USART SEND of a string past 255", {"USART SEND " + kLongString}, 0, 0, {"16F877A"}, kUsart, true, true,
       "String longer than 255 characters"},
      {"PRINT of a string past 255", {"PRINT " + kLongString}, 0, 0, {"16F877A"},
       veldrano::compiler::testing::WireEightBitLcd, true, true, "String longer than 255 characters"},
      {"DISPLAYEX of three bytes", {"DISPLAYEX x & y & bv"}, 0, 89, kEveryClass, Display("500000")},
      {"DISPLAYBCD of five characters", {"DISPLAYBCD \"ABCDE\""}, 0, 89, kEveryClass, Display("500000")},
      {"DISPLAYEX with a display clock of 0", {"DISPLAYEX x"}, 0, 19, kEveryClass, Display("0")},
      {"DISPLAYEX of an empty text", {"DISPLAYEX \"\""}, 0, 8, kEveryClass, Display("500000")},
      {"SOUND shorter than a period", {"SOUND RB1 1000 500"}, 0, 34, kEveryClass},
      {"SOUND of a period shorter than its loop", {"SOUND RB1 20000 100000"}, 0, 34, kEveryClass, Oscillator("32768")},
      {"SOUND of a half period no delay counts", {"SOUND RB1 1 5000000"}, 0, 35, kEveryClass, Oscillator("20000000")},
      {"PULSEIN at a negative oscillator", {"PULSEIN RB1 1 x"}, 0, 35, kEveryClass, Oscillator("-4000000")},
      {"PULSEOUT at a negative oscillator", {"PULSEOUT RB1 1 x"}, 0, 35, kEveryClass, Oscillator("-4000000")},
      {"software USART SEND too fast", {"USART SEND x"}, 0, 18, {"16F84A"}, SoftUsart("115200")},
      {"software USART RECEIVE too fast", {"USART RECEIVE x"}, 0, 18, {"16F84A"}, SoftUsart("115200")},
      {"software PWM of a step shorter than its loop", {"PWM RB1 1000 x"}, 0, 35, {"16F84A"}, SoftPwm("4000000")},
      {"software PWM of a step past 16 bits", {"PWM RB1 5000000 x"}, 0, 19, {"16F84A"}, SoftPwm("4000000")},
      {"PWM at a frequency timer 2 cannot make", {"PWM 1 .10 .50"}, 0, 135, kEveryClass, kCcp1Pwm},
      {"PWM of a duty past its eight bits", {"PWM 1 .20000 .300"}, 0, 62, kEveryClass, kCcp1Pwm},
      {"PWMDUTY past eight bits", {"PWMDUTY 1 .300"}, 0, 62, kEveryClass, kCcp1Pwm},
      {"DEC53200 of a word past 24 bits", {"DEC53200 x"}, 0, 19, kEveryClass, Codec(30, 1000)},
      {"COD53200 too fast for a delay", {"COD53200 x"}, 0, 35, kEveryClass, Codec(12, 1000000)},
      {"DEC53200 too fast for a delay", {"DEC53200 x"}, 0, 35, kEveryClass, Codec(12, 1000000)},
      {"DEC53200 too slow for a delay", {"DEC53200 x"}, 0, 35, {"18F452"},
       [](ProjectModel& m) {
         Codec(12, 10)(m);
         m.OscillatorHz = "40000000";
       }},
      {"DISPLAYBCD with a display clock too slow for a delay", {"DISPLAYBCD x"}, 0, 35, kEveryClass, Display("1")},
      {"LOCATE past a 16-bit address", {"LOCATE 1 .5"}, 0, 20, kFullMssp, LcdFirstLineAt("40000")},
      // A label that takes a name of the program's routines; the jumps to it add none.
      // In a SUB, PAUSE's loop takes other names.
      {"a label of PAUSE's routine, jumped to", {"PAUSE 1000", "GOTO Delay_0", "CALL Delay_0", "Delay_0:"}, 3, 151,
       kEveryClass, nullptr, false, false},
      {"a label of the software USART, jumped to", {"USART RECEIVE x", "GOTO USART_1", "USART_1:"}, 2, 151, {"16F84A"},
       SoftUsart("9600"), false},
      {"a label of the RC5 routines, jumped to", {"RC5IN x, y", "CALL RC5_Rx", "GOTO RC5_Rx", "RC5_Rx:"}, 3, 151,
       kEveryClass, kRc5, false},
      // W refused at its DIM: a statement that names it adds no error.
      {"CAPTURE into a W refused at its DIM", {"DIM w AS WORD", "CAPTURE 1 w"}, 0, 38, kFullMssp, kCcp1Capture, false},
      {"HID RECEIVE into one variable twice", {"HID RECEIVE x, y, X"}, 0, 38, {"18F4550"}, kHid},
  };
  return forms;
}

TEST(OneCause, EachFormIsOneErrorAtItsLineWithItsPageNumber) {
  for (const Form& form : Forms())
    for (const Wrapping& w : kWrappings) {
      if (w.what == "after THEN" && !form.oneLineIf) continue;
      if (w.inSub && (!form.inSub || form.devices.front() == "16F54")) continue;  // no interrupts
      const auto [program, cause] = Program(form, w);
      for (const std::string& device : form.devices) {
        SCOPED_TRACE(form.what + ", " + w.what + ", " + device + " [" + program[static_cast<std::size_t>(cause)] + "]");
        const Compiled c = CompileErrors(program, device, form.configure);
        EXPECT_EQ(c.count, 1) << Listed(c);
        ASSERT_EQ(c.at.size(), 1u) << Listed(c);
        ASSERT_TRUE(c.at.contains(cause)) << Listed(c);
        const Lines& texts = c.at.at(cause);
        ASSERT_EQ(texts.size(), 1u) << Listed(c);
        EXPECT_EQ(texts.front().rfind(std::to_string(cause) + " - ", 0), 0u) << texts.front();
        const std::string text = form.text != 0 ? LoadText(form.text) : form.unnumbered;
        EXPECT_NE(texts.front().find(text), std::string::npos) << texts.front();
        EXPECT_TRUE(c.elsewhere.empty()) << Listed(c);
      }
    }
}

// A library the start-up code writes, at settings it cannot be built with:
// one error of the project's check, and no statement refused for it.
TEST(OneCause, ALibrarySettingThatCannotBeBuiltIsOneErrorOfTheProject) {
  struct Case {
    std::string what;
    std::string device;
    Configure configure;
    std::string text;
  };
  const Case cases[] = {
      {"RC5 at a 32768 Hz oscillator", "16F877A",
       [](ProjectModel& m) {
         m.OscillatorHz = "32768";
         m.Rc5.Enabled = true;
         m.Rc5.Rx_port = "PORTB,0";
         m.Rc5.Tx_port = "PORTB,1";
         m.Rc5.Freq = "562";
         m.Rc5.Carrier = "36000";
       },
       "RC5 - " + LoadText(35)},
      {"the USART at 110 baud", "16F877A",
       [](ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "110"}; }, LoadText(18)},
      {"the graphic LCD with its E pin empty", "16F877A",
       [](ProjectModel& m) {
         veldrano::compiler::testing::WireGlcd(m);
         m.GLcd.E.clear();
       },
       "GLCD" + LoadText(19)},
      {"a motor stepping once a second on 40 MHz", "18F452",
       [](ProjectModel& m) {
         m.OscillatorHz = "40000000";
         m.Mot[1] = {false, 1, "1", "PORTB0/3"};
       },
       "MOTOR 2 -" + LoadText(35)},
      {"the graphic LCD on a port the 16F54 lacks, its registers past the RAM", "16F54",
       veldrano::compiler::testing::WireGlcd, "GLCD set up on PORTD"},
      {"the LCD with its pins left empty", "16F877A", [](ProjectModel& m) { m.LcdSettings.Cek5[4] = 1; }, LoadText(4)},
      {"the LCD with its E pin left empty", "18F452",
       [](ProjectModel& m) {
         veldrano::compiler::testing::WireEightBitLcd(m);
         m.PinAssignment[2].clear();
       },
       LoadText(4)},
      {"a motor stepping faster than its step routine on 4 MHz", "16F628A",
       [](ProjectModel& m) { m.Mot[0] = {false, 1, "100000", "PORTB4/7"}; }, "MOTOR 1 -" + LoadText(35)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Compiled c = CompileErrors({"DIM bv AS BYTE", "bv = .1"}, k.device, k.configure);
    EXPECT_EQ(c.count, 1) << Listed(c);
    ASSERT_EQ(c.elsewhere.size(), 1u) << Listed(c);  // the project's, at no line
    EXPECT_NE(c.elsewhere.front().find(k.text), std::string::npos) << Listed(c);
    veldrano::compiler::testing::CompileFixture f({"bv = .1"}, -1, k.device);
    k.configure(*f.model);
    ASSERT_TRUE(LoadCompileDevice(*f.compiler));
    CheckProjectBeforeCompile(*f.compiler);
    EXPECT_EQ(f.compiler->records.ErrorCount, 1) << k.what;
  }
}

// The GET/PUT page's own example with the software I2C pins left empty: the
// project's error, one at each GET and PUT, none at the test of I2C_Error.
TEST(OneCause, RefusedSoftwareI2cLeavesItsErrorBitDeclared) {
  const Lines example = {"DIM got AS BYTE", "DIM fails AS BYTE", "fails = .0", "PUT .7, 0x23", "PAUSE 5000",
                         "GET .7, got", "IF I2C_Error = .1 THEN INC fails"};
  const Compiled c = CompileErrors(example, "16F628A", [](ProjectModel& m) {
    m.SSp.IC2Enable = 1;
    m.SSp.SSPmode = 8;
    m.SSp.IC2devADDR = 10;
    m.SSp.IC2scl = "";
    m.SSp.IC2sda = "";
  });
  EXPECT_EQ(c.count, 3) << Listed(c);
  EXPECT_EQ(c.elsewhere.size(), 1u) << Listed(c);
  EXPECT_EQ(c.at.size(), 2u) << Listed(c);
  EXPECT_TRUE(c.at.contains(3) && c.at.contains(5)) << Listed(c);
}

// Every form of the statement table and every kind of IF condition, with the
// pages set up and without, on each device class: whatever is refused, the
// check refused it.
TEST(OneCause, NoGeneratorPostsAnError) {
  using veldrano::compiler::testing::kDeclarations;
  constexpr std::size_t kFormsAProgram = 150;
  Lines forms = veldrano::compiler::testing::StatementForms();
  // The conditions of IF, LOOP and CASE IS, whose checks decide what the
  // comparisons write; a LOOP with its DO is one form of two lines.
  // `w` of the declarations is the assembler's word, refused at its DIM: the
  // conditions compare a WORD of their own.
  const char* const operands[] = {"y", "wv", "fl", ".5", ".300", ".70000", "'A'", "0x", "'ABCD'"};
  Lines cases = {"SELECT CASE y"};
  for (const char* left : operands)
    for (const char* op : {"=", "<>", ">", "<=", "?"})
      for (const char* right : operands) {
        const std::string condition = std::string(left) + " " + op + " " + right;
        forms.push_back("IF " + condition + " THEN y = .1");
        forms.push_back(std::string(left[0] == 'y' ? "DO\nLOOP UNTIL " : "DO\nLOOP WHILE ") + condition);
        if (left == operands[0]) cases.push_back(std::string("CASE IS ") + op + " " + right);
      }
  cases.push_back("END SELECT");
  struct Run {
    std::string device;
    Configure configure;
  };
  const Run runs[] = {{"16F877A", veldrano::compiler::testing::WireEveryPage},
                      {"18F452", veldrano::compiler::testing::WireEveryPage},
                      {"16F877A", nullptr},
                      {"16F628A", nullptr},
                      {"16F54", nullptr}};
  for (const Run& run : runs)
    for (std::size_t from = 0; from < forms.size(); from += kFormsAProgram) {
      Lines source = kDeclarations;
      source.push_back("DIM wv AS WORD");
      for (std::size_t i = from; i < std::min(forms.size(), from + kFormsAProgram); ++i) {
        source.push_back("P_" + std::to_string(i) + ":");
        for (std::size_t at = 0, end; at <= forms[i].size(); at = end + 1) {
          end = std::min(forms[i].find('\n', at), forms[i].size());
          source.push_back(forms[i].substr(at, end - at));
        }
      }
      if (from == 0) source.insert(source.end(), cases.begin(), cases.end());
      SCOPED_TRACE(run.configure ? "with its pages" : "with no page");
      CompileErrors(source, run.device, run.configure);
    }
}

// The generated code of `source`, without the lines that name the compile's
// own folder; the errors a generator posted fail the test.
struct DelayCompile {
  Lines code;
  long errors = 0;
};
DelayCompile CompileForDelays(const Lines& source, const std::string& device, const Configure& configure,
                              const std::string& crystal) {
  veldrano::compiler::testing::CompileFixture f(source, -1, device);
  if (configure) configure(*f.model);
  f.model->OscillatorHz = crystal;
  EXPECT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  for (const CompilerDiagnostic& d : f.compiler->generatorPosts) ADD_FAILURE() << "posted by its generator: " << d.text;
  DelayCompile out;
  out.errors = f.compiler->records.ErrorCount - 1;
  const std::string folder = f.folder.filename().string();
  for (const std::string& line : f.Code())
    if (line.find(folder) == std::string::npos) out.code.push_back(line);
  return out;
}

// Each statement and setting that takes a delay, at the edges of its range,
// on each device class at its slowest and fastest crystals: what the check
// passes its generator builds (no generator posts an error, the compiler
// meets no defect), and a line the check refuses writes nothing: its program
// is the program without it.
TEST(OneCause, DelaysTheCheckPassesAreBuiltAndARefusedOneWritesNothing) {
  struct Edge {
    std::string what;
    Configure configure;
    Lines lines;
  };
  const Lines pauses = {"PAUSE 1",     "PAUSE 3",     "PAUSE 9",      "PAUSE 1000",   "PAUSE 37145", "PAUSE 37146",
                        "PAUSE 37147", "PAUSE 65535", "PAUSE 100000", "PAUSE 261392", "PAUSE 261393", "PAUSE 5000000"};
  const Edge edges[] = {
      {"PAUSE", nullptr, pauses},
      {"SOUND", nullptr, {"SOUND RB1 1 5000000", "SOUND RB1 20 1000", "SOUND RB1 1000 100", "SOUND RB1 20000 100"}},
      {"software PWM", SoftPwm("4000000"), {"PWM RB1 1000 x", "PWM RB1 100000 x", "PWM RB1 1500000 x", "PWM RB1 3000000 x"}},
      {"software USART at 110", SoftUsart("110"), {"USART SEND x", "USART RECEIVE x"}},
      {"software USART at 300", SoftUsart("300"), {"USART SEND x", "USART RECEIVE x"}},
      {"software USART at 115200", SoftUsart("115200"), {"USART SEND x", "USART RECEIVE x"}},
      {"MM53200 at 10", Codec(12, 10), {"DEC53200 x", "COD53200 x"}},
      {"MM53200 at 1000", Codec(12, 1000), {"DEC53200 x", "COD53200 x"}},
      {"MM53200 at 100000", Codec(12, 100000), {"DEC53200 x", "COD53200 x"}},
      {"display clock 1", Display("1"), {"DISPLAYBCD x"}},
      {"display clock 1000", Display("1000"), {"DISPLAYBCD x"}},
      {"display clock 100000", Display("100000"), {"DISPLAYBCD x"}},
      {"motor rate 1", [](ProjectModel& m) { m.Mot[0] = {0, 1, "1", "PORTB0/3"}; }, {"MOTORON 1"}},
      {"motor rate 10000", [](ProjectModel& m) { m.Mot[0] = {0, 1, "10000", "PORTB0/3"}; }, {"MOTORON 1"}},
  };
  for (const char* device : {"16F54", "16F84A", "16F628A", "16F877A", "18F452"})
    for (const char* crystal : {"32768", "4000000", "20000000", "64000000"})
      for (const Edge& edge : edges) {
        SCOPED_TRACE(std::string(device) + " at " + crystal + " Hz, " + edge.what);
        const DelayCompile without = CompileForDelays(kHead, device, edge.configure, crystal);
        for (const std::string& line : edge.lines) {
          SCOPED_TRACE(line);
          Lines source = kHead;
          source.push_back(line);
          const DelayCompile with = CompileForDelays(source, device, edge.configure, crystal);
          if (with.errors > without.errors) EXPECT_EQ(with.code, without.code);
        }
      }
}

}  // namespace
