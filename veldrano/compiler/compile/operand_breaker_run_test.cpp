// Programs written as a user writes them (tabs between the words, comments
// after the statements, every literal form), on each device class and with
// the pages of the sheet on, off, on a port the chip lacks or with a pin left
// empty: what a place cannot take is counted at its line, what it takes runs
// on the simulator to its value, and no build that the compiler passes is
// refused by the assembler. The cases marked as skipped show a wrong build:
// each names what happens and what should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "data_eeprom.h"
#include "halvoren_runner.h"
#include "hardware_usart.h"
#include "key_matrix.h"
#include "one_wire_sensor.h"
#include "pins.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/base/message_box.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/keypad_codes.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/toolchain/assembler_outputs.h"

namespace {

using namespace veldrano;
using veldrano::compiler::testing::CompileFixture;
using Lines = std::vector<std::string>;
using Wiring = std::function<void(ProjectModel&)>;

// ---- The pages, wired as a user sets them up

void Usart(ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"}; }
void OneWire(ProjectModel& m) {
  m.OWire.Enable = true;
  m.OWire.DQpin = "PORTB,3";
}
void Rc5(ProjectModel& m) {
  m.Rc5.Enabled = true;
  m.Rc5.Rx_port = "PORTB,0";
  m.Rc5.Tx_port = "PORTB,1";
  m.Rc5.StartBit = 1;
  m.TimerSettings[1].Enable = 1;
}
void Codec(ProjectModel& m) { m.Mm53200Settings = {12, "PORTB,0", "PORTB,1", 1000, true, 0}; }
void SerialDisplay(ProjectModel& m) {
  m.DisplaySettings.DispEnable = 1;
  m.DisplaySettings.COB6 = {"PORTD,0", "PORTD,1", "PORTD,2", ""};
  m.DisplaySettings.TEXT5 = "500000";
}
void I2c(ProjectModel& m) { compiler::testing::WireI2cMaster(m); }
// Rows RC0..RC3 driven, columns RC4..RC7 read (inputs).
void Keypad(ProjectModel& m) {
  for (std::size_t i = 0; i < 8; ++i) {
    m.KeypadSettings.Cek6[i] = 1;
    m.PinAssignment[4 + i] = "PORTC," + std::to_string(i);
  }
  std::copy(kDefaultKeyCodes.begin(), kDefaultKeyCodes.end(), m.KeypadSettings.CommRet.begin());
  m.KeypadSettings.KeybEnable = 1;
  for (std::size_t bit = 4; bit < 8; ++bit) m.PinDirection[2][bit] = 1;
}
void Matrix(ProjectModel& m) {
  m.Matrix = {"PORTB,0", "PORTB,1", "PORTB,2", "PORTD0/7", "PORTB,3", "PORTB,4", "PORTB,5", true, 2};
}
void Motor(ProjectModel& m) { m.Mot[0] = {0, 1, "100", "PORTB0/3"}; }
void Glcd(ProjectModel& m) {
  veldrano::compiler::testing::WireGlcd(m);
  m.GLcd.font[0] = true;
}
void PwmModule(ProjectModel& m) {
  m.PwmSettings.IndCCP[1] = 3;
  m.PwmSettings.PwmOut[1] = 1;
}
void CaptureModule(ProjectModel& m) { m.PwmSettings.IndCCP[1] = 1; }
void CompareModule(ProjectModel& m) { m.PwmSettings.IndCCP[1] = 2; }
void Lcd(ProjectModel& m) { veldrano::compiler::testing::WireEightBitLcd(m); }
void Gp2(ProjectModel& m) {
  m.PinoutSettings.Adfm = 1;
  m.PinoutSettings.AppAnsel = "0000000011111111";
  m.PinoutSettings.IndOLDopt = 0;
  m.PinDirection[0].fill(1);
  m.GP2.Enable = true;
  m.GP2.MMpin[0] = "AN1";
}

// ---- Compiling and assembling

struct Compiled {
  Lines diagnostics;
  long errors = -1;          // as the total line counts them
  std::string assemblerErrors;  // Halvoren's errors, when the compile counted none
  int assemblerExit = 0;
};

// `source` compiled for `device` with the settings saved first, as Build all
// reads them; with no error counted, the program assembled too.
Compiled Compile(const Lines& source, const std::string& device, const Wiring& wiring = {}) {
  CompileFixture f(source, -1, device);
  if (wiring) wiring(*f.model);
  MemoryMessageBox messages;
  EXPECT_TRUE(SaveProjectSettings(*f.model, messages).ok());
  EXPECT_EQ(compiler::CompileProject(*f.compiler).outcome, compiler::CompileOutcome::Completed);
  Compiled c;
  c.diagnostics = f.diagnostics.lines;
  const std::string total = LoadText(17);
  for (const std::string& d : c.diagnostics)
    if (d.rfind(total, 0) == 0) c.errors = std::stol(d.substr(total.size()));
  if (c.errors == 0) {
    const std::filesystem::path file = f.folder / "prog.ASM";
    {
      std::ofstream out(file, std::ios::binary);
      for (const std::string& l : f.Asm()) out << l << "\r\n";
    }
    const qorsim::Assembly run = qorsim::RunHalvoren(file, ui::AssemblerArguments(device, ""));
    c.assemblerExit = run.exitCode;
    c.assemblerErrors = common::ReadFileBytes(run.errorFile).value_or("");
    if (c.assemblerErrors.find("Error[") == std::string::npos && run.exitCode == 0) c.assemblerErrors.clear();
  }
  return c;
}

// The diagnostics at source line `line` (counted from 0).
Lines At(const Compiled& c, std::size_t line) {
  Lines at;
  const std::string prefix = std::to_string(line) + " - ";
  for (const std::string& d : c.diagnostics)
    if (d.rfind(prefix, 0) == 0) at.push_back(d);
  return at;
}

bool Holds(const Lines& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The line with a tab between its words (outside texts in double quotes)
// and a comment after a tab.
std::string AsTyped(const std::string& line) {
  std::string typed = "\t";
  bool inText = false;
  for (char ch : line) {
    if (ch == '"') inText = !inText;
    typed += (ch == ' ' && !inText) ? '\t' : ch;
  }
  return typed + "\t' note";
}

std::string Fill(std::string statement, const std::string& operand) {
  const std::size_t at = statement.find('#');
  return statement.replace(at, 1, operand);
}

const Lines kDeclarations = {"DIM y AS BYTE", "DIM wv AS WORD", "DIM fl AS BIT", "DIM va(3) AS BYTE"};

// ---- What a place cannot take

struct Place {
  const char* statement;  // "#" where the operand goes
  Wiring page;
  bool portB;  // its page lies on port B: it is also tried on the 16F628A
};

// Value places: the contents of a register are read at run time there, so
// plain digits are a name that is not declared.
const std::vector<Place>& ValuePlaces() {
  static const std::vector<Place> places = {
      {"POKE #, .5", {}, true},
      {"POKE .5, #", {}, true},
      {"PEEK #, y", {}, true},
      {"PULSEOUT RB1 1 #", {}, true},
      {"MOTORSTEP 1 LEFT FULL #", Motor, true},
      {"PRINT #", Lcd, false},
      {"PRINT \"a b\" & #", Lcd, false},
      {"PRINT y & #", Lcd, false},
      {"USART SEND #", Usart, false},
      {"USART SEND \"a\" & # & y", Usart, false},
      {"OWOUT #", OneWire, true},
      {"RC5OUT #, y", Rc5, true},
      {"RC5OUT y, #", Rc5, true},
      {"COD53200 #", Codec, true},
      {"DISPLAYEX #", SerialDisplay, false},
      {"DISPLAYBCD y & #", SerialDisplay, false},
      {"PUT #, y", I2c, false},
      {"PUT .5, #", I2c, false},
      {"GET #, y", I2c, false},
      {"PWMDUTY 1 #", PwmModule, false},
      {"PWM 1 .2000 #", PwmModule, false},
      {"COMPARE 1 #", CompareModule, false},
      {"MATRIX PRINT y & #", Matrix, false},
      {"PSET #, .5", Glcd, false},
      {"GLCD LINE .1, .2, #, .3", Glcd, false},
      {"GLCD FILL #", Glcd, false},
      {"GLCD CIRCLE .5, .5, #", Glcd, false},
  };
  return places;
}

// Plain digits where a value goes, in a line typed with tabs and a comment,
// are one 6 at their line, on each chip that has the page's port.
TEST(OperandBreakerPlaces, PlainDigitsTypedWithTabsAreOneSixAtTheirLine) {
  const std::string notDefined = LoadText(6);
  for (const char* device : {"16F877A", "18F452", "16F628A"})
    for (const Place& p : ValuePlaces()) {
      if (std::string(device) == "16F628A" && !p.portB) continue;
      for (const char* digits : {"5", "05", "300"}) {
        Lines source = kDeclarations;
        source.push_back(AsTyped(Fill(p.statement, digits)));
        SCOPED_TRACE(std::string(device) + " [" + source.back() + "]");
        const Compiled c = Compile(source, device, p.page);
        const Lines at = At(c, kDeclarations.size());
        ASSERT_EQ(at.size(), 1u) << ::testing::PrintToString(c.diagnostics);
        EXPECT_NE(at.front().find(notDefined), std::string::npos) << at.front();
        EXPECT_EQ(c.errors, 1);
      }
    }
}

// Places whose number the build needs take no variable, element or bit.
TEST(OperandBreakerPlaces, AmountPlacesRefuseWhatIsReadAtRunTime) {
  const std::vector<Place> amounts = {
      {"LOCATE # 0", Lcd, false},          {"CURSOR 1 #", Lcd, false},
      {"PWM # .2000 y", PwmModule, false}, {"PWM 1 # y", PwmModule, false},
      {"PWMON #", PwmModule, false},       {"PULSEOUT RB1 # .2", {}, true},
      {"PULSEIN RB1 # y", {}, true},       {"GP2IN #, y", Gp2, false},
      {"MOTORON #", Motor, true},          {"MOTORSTEP 1 # FULL", Motor, true},
      {"MATRIX BRGHT #", Matrix, false},   {"SOUND RB0 # 100000", {}, true},
      {"PAUSE #", {}, true},               {"SLEEP #", {}, true},
      {"CAPTURE # wv", CaptureModule, false}, {"COMPAREON #", CompareModule, false},
      {"OWOUT wv, #", OneWire, true},      {"RC5OUT y, wv #", Rc5, true},
  };
  for (const char* device : {"16F877A", "18F452"})
    for (const Place& p : amounts)
      for (const char* operand : {"y", "va(1)", "fl"}) {
        Lines source = kDeclarations;
        source.push_back(AsTyped(Fill(p.statement, operand)));
        SCOPED_TRACE(std::string(device) + " [" + source.back() + "]");
        const Compiled c = Compile(source, device, p.page);
        EXPECT_FALSE(At(c, kDeclarations.size()).empty()) << ::testing::PrintToString(c.diagnostics);
        EXPECT_GE(c.errors, 1);
      }
}

// The generated program without its comments.
Lines Code(const Lines& source, const std::string& device, const Wiring& wiring, Lines& diagnostics) {
  CompileFixture f(source, -1, device);
  if (wiring) wiring(*f.model);
  MemoryMessageBox messages;
  EXPECT_TRUE(SaveProjectSettings(*f.model, messages).ok());
  compiler::CompileProject(*f.compiler);
  diagnostics = f.diagnostics.lines;
  return f.Code();
}

// A number the build needs, written in any form, with tabs between the
// words and a comment glued or after a tab, gives the same program.
TEST(OperandBreakerPlaces, TabsAndCommentsChangeNoNumberTheBuildNeeds) {
  struct Row {
    const char* statement;
    Wiring page;
  };
  const Row rows[] = {
      {"LOCATE 1 0", Lcd},           {"CURSOR .1 0x0", Lcd},          {"PWMON 1", PwmModule},
      {"PWM .1 0x7D0 y", PwmModule}, {"MOTORON .1", Motor},           {"MOTORSTEP 1 0x1 b'0'", Motor},
      {"PULSEOUT RB1 1 .20", {}},    {"SOUND RB0 1000 100000", {}},   {"MATRIX BRGHT 2", Matrix},
      {"CAPTUREON 1", CaptureModule}, {"VOUT wv 1", {}},              {"GLCD LINE .1, .2, 0x3, b'100'", Glcd},
      {"USART RECEIVE y", Usart},     {"PAUSE 40", {}},               {"SLEEP 1000", {}},
  };
  for (const char* device : {"16F877A", "18F452"})
    for (const Row& r : rows) {
      if (std::string(device) == "18F452" && std::string(r.statement).starts_with("VOUT")) continue;
      SCOPED_TRACE(std::string(device) + " " + r.statement);
      const auto with = [&](const std::string& line) {
        Lines source = kDeclarations;
        source.insert(source.end(), {line, "fin:", "\tGOTO fin"});
        return source;
      };
      Lines plainErrors, errors;
      const Lines plain = Code(with(std::string("\t") + r.statement), device, r.page, plainErrors);
      EXPECT_EQ(plainErrors, (Lines{"Total errors = 0", "Total messages = 0"}));
      for (const std::string& line : {std::string("\t") + r.statement + "'note", AsTyped(r.statement)}) {
        EXPECT_EQ(Code(with(line), device, r.page, errors), plain) << line;
        EXPECT_EQ(errors, plainErrors) << line;
      }
    }
}

// ---- Programs run on the simulator

struct Ran {
  qorsim::BasicProgram program;
  qorsim::NameAddresses at;
  uint32_t V(const std::string& name, int bytes = 1) const {
    return qorsim::VariableValue(*program.sim, at, name, bytes);
  }
};

// `source` built and run to `label` with `attach` called on the simulator first.
Ran RunTo(const std::string& name, const Lines& source, const std::string& device, const Wiring& wiring = {},
          const std::function<void(qorsim::Simulator&)>& attach = {}, const std::string& label = "LABEL_fin") {
  Ran r{veldrano::compiler::testing::BuildRunProgram("operand_breaker_run", source, device, name, wiring), {}};
  if (!r.program.sim) return r;
  veldrano::compiler::testing::ExpectBuildAllAssembles(r.program.asmFile, device);
  if (attach) attach(*r.program.sim);
  if (r.program.sim->RunUntilLabel(label, 20000000) != qorsim::StopReason::kReached) {
    ADD_FAILURE() << device << ": " << name << " does not reach " << label;
    r.program.sim.reset();
    return r;
  }
  r.at = qorsim::CblockAddresses(r.program.asmLines);
  return r;
}

// A user's program: a FOR with a step in binary, a SELECT CASE, bytes of a
// WORD, an array indexed in binary, an IF ... THEN GOTO on a bit, a DO loop,
// the EEPROM, ASM lines with tabs and comments; on every device class.
TEST(OperandBreakerRun, UsersProgramRunsOnEveryDeviceClass) {
  for (const std::string device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    const bool eightPins = device == "12F675";
    const std::string port = eightPins ? "GPIO" : "PORTB";
    const Lines source = {
        "' a user's program",
        "DIM cnt AS BYTE",
        "DIM sum AS WORD",
        "DIM hi AS BYTE",
        "DIM lo AS BYTE",
        "DIM sel AS BYTE",
        "DIM flags AS BYTE",
        "DIM got AS BYTE",
        "DIM i AS BYTE",
        "DIM tbl(4) AS BYTE",
        "DIM ok AS BIT",
        eightPins ? "\tTRISIO = b'001000'\t' GP3 in" : "\tTRISB = .0\t' outputs",
        "\tcnt = .0",
        "\tsum = 0x0",
        "\tFOR i = .1 TO 0x9 STEP b'10'\t' 1 3 5 7 9",
        "\t\tsum = sum + i",
        "\t\tINC cnt",
        "\tNEXT i",
        "\thi = sum 1",
        "\tlo = sum 0",
        "\ttbl(0) = 'a'",
        "\ttbl(b'11') = .200",
        "\tsel = tbl(3)",
        "\tSELECT CASE sel",
        "\tCASE IS > .199",
        "\t\tsel = .1",
        "\tCASE ELSE",
        "\t\tsel = .2",
        "\tEND SELECT",
        "\tok = .1",
        "\tIF ok = .1 THEN GOTO skip\t' jump",
        "\tsel = .9",
        "skip:",
        "\tflags = .0",
        "\tDO",
        "\t\tINC flags",
        "\tLOOP UNTIL flags = 0x3",
        "\tPOKE 0x10, tbl(0)",
        "\tPEEK .16, got",
        "\tASM\tbsf\t" + port + ",0\t' pin on",
        "\tASM\tincf\tflags,F",
        "fin:",
        "\tGOTO fin",
    };
    qorsim::DataEeprom eeprom;
    const Ran r = RunTo("user", source, device, {}, [&](qorsim::Simulator& sim) { sim.Attach(eeprom); });
    ASSERT_TRUE(r.program.sim);
    EXPECT_EQ(r.V("cnt"), 5u);
    EXPECT_EQ(r.V("sum", 2), 25u);
    EXPECT_EQ(r.V("hi"), 0u);
    EXPECT_EQ(r.V("lo"), 25u);
    EXPECT_EQ(r.V("sel"), 1u);
    EXPECT_EQ(r.V("flags"), 4u);
    EXPECT_EQ(r.V("got"), static_cast<uint32_t>('a'));
    EXPECT_EQ(eeprom.Data(16), 'a');
    EXPECT_EQ(r.program.sim->ReadRegister(port) & 1, 1);
  }
}

// Wide into narrow keeps the low bytes; a byte into a wide variable or
// element comes with zeros above; element indexes constant and variable.
TEST(OperandBreakerRun, WideAndNarrowMovesTakeTheirBytes) {
  const Lines source = {
      "DIM vw AS WORD",   "DIM vl AS LONG",   "DIM vb AS BYTE",   "DIM wa(3) AS WORD", "DIM la(3) AS LONG",
      "DIM ba(3) AS BYTE", "DIM ix AS BYTE",  "DIM a1 AS WORD",   "DIM a2 AS WORD",    "DIM a3 AS LONG",
      "DIM a4 AS WORD",   "DIM a5 AS LONG",   "DIM a6 AS BYTE",   "DIM a7 AS WORD",    "DIM a8 AS LONG",
      "DIM a9 AS WORD",   "DIM b2 AS BYTE",   "DIM b4 AS LONG",   "DIM b5 AS WORD",
      "\tvw = 0x1234",    "\tvl = 0xABCDEF",  "\tvb = 0x77",      "\tix = .1",
      "\twa(1) = 0x5678", "\tla(2) = 0x9ABCDE", "\tba(2) = 0x99",
      "\ta1 = 0xFFFF",    "\ta1 = vl 2\t' the top byte",
      "\ta2 = 0xFFFF",    "\ta2 = wa(1) 0",
      "\ta3 = 0xFFFFFF",  "\ta3 = la(2) 1",
      "\ta4 = 0xFFFF",    "\ta4 = ba(2)",
      "\ta5 = 0xFFFFFF",  "\ta5 = vw",
      "\ta6 = vl",        "\ta7 = vl",
      "\ta8 = 0xFFFFFF",  "\ta8 = vb",
      "\ta9 = 0xFFFF",    "\ta9 = wa(ix)\t1",
      "\tb2 = wa(ix)",    "\tb4 = 0xFFFFFF",  "\tb4 = wa(ix)",
      "\twa(ix) = vl 2",  "\tb5 = wa(1)",
      "fin:",             "\tGOTO fin",
  };
  for (const char* device : {"16F877A", "18F452", "16F628A"}) {
    SCOPED_TRACE(device);
    const Ran r = RunTo("moves", source, device);
    ASSERT_TRUE(r.program.sim);
    EXPECT_EQ(r.V("a1", 2), 0xABu);
    EXPECT_EQ(r.V("a2", 2), 0x78u);
    EXPECT_EQ(r.V("a3", 3), 0xBCu);
    EXPECT_EQ(r.V("a4", 2), 0x99u);
    EXPECT_EQ(r.V("a5", 3), 0x1234u);
    EXPECT_EQ(r.V("a6"), 0xEFu);
    EXPECT_EQ(r.V("a7", 2), 0xCDEFu);
    EXPECT_EQ(r.V("a8", 3), 0x77u);
    EXPECT_EQ(r.V("a9", 2), 0x56u);
    EXPECT_EQ(r.V("b2"), 0x78u);
    EXPECT_EQ(r.V("b4", 3), 0x5678u);
    EXPECT_EQ(r.V("b5", 2), 0xABu);
  }
}

// In a program of BYTE variables a constant above 255 is compared by its
// value, in IF, in CASE and in LOOP UNTIL, on either side.
TEST(OperandBreakerRun, AWideConstantComparesByItsValueInAByteProgram) {
  Lines source = {"DIM by AS BYTE"};
  for (int i = 1; i <= 8; ++i) source.push_back("DIM r" + std::to_string(i) + " AS BYTE");
  source.push_back("\tby = .44\t' 300 cut to a byte");
  for (int i = 1; i <= 8; ++i) source.push_back("\tr" + std::to_string(i) + " = .0");
  source.insert(source.end(), {"\tIF by < .300 THEN r1 = .1", "\tIF by = .300 THEN r2 = .1",
                               "\tIF by <> .300 THEN r3 = .1", "\tIF by > .300 THEN r4 = .1", "\tSELECT CASE by",
                               "\tCASE IS = .300", "\t\tr5 = .1", "\tCASE ELSE", "\t\tr5 = .2", "\tEND SELECT",
                               "\tIF .300 > by THEN r6 = .1", "\tDO", "\t\tINC r7", "\tLOOP UNTIL by < .300",
                               "\tIF by <= 0x12C THEN r8 = .1", "fin:", "\tGOTO fin"});
  for (const char* device : {"16F877A", "18F452", "16F628A"}) {
    SCOPED_TRACE(device);
    const Ran r = RunTo("wide_constant", source, device);
    ASSERT_TRUE(r.program.sim);
    const uint32_t expected[] = {1, 0, 1, 0, 2, 1, 1, 1};
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(r.V("r" + std::to_string(i)), expected[i - 1]) << "r" << i;
  }
}

// Elements indexed by a variable in the value places of POKE, PEEK, USART
// SEND, an assignment and a FOR, on the EEPROM and the serial line.
TEST(OperandBreakerRun, ElementsIndexedByAVariableInValuePlaces) {
  const Lines source = {"DIM va(4) AS BYTE", "DIM wa(3) AS WORD", "DIM ix AS BYTE", "DIM jx AS BYTE",
                        "DIM r1 AS BYTE",    "DIM r2 AS BYTE",    "DIM r3 AS WORD", "DIM r4 AS BYTE",
                        "\tix = .1",         "\tjx = .3",         "\tva(1) = .9",   "\tva(3) = 'Q'",
                        "\twa(2) = 0x4142",
                        "\tPOKE va(ix), va(jx)\t' Q at 9",
                        "\tPEEK va(ix), r1",
                        "\tPEEK\t.9,\tva(ix)",
                        "\tr2 = va(1)",
                        "\tUSART SEND va(jx) & wa(2) & va(ix)",
                        "\tr3 = wa(ix) + wa(2)",
                        "\tr4 = .0",
                        "\tva(0) = .3",
                        "\tFOR ix = va(0) TO va(1)",
                        "\t\tINC r4",
                        "\tNEXT ix",
                        "fin:",
                        "\tGOTO fin"};
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::HardwareUsart usart;
    qorsim::DataEeprom eeprom;
    const Ran r = RunTo("elements", source, device, Usart, [&](qorsim::Simulator& sim) {
      sim.Attach(usart);
      sim.Attach(eeprom);
    });
    ASSERT_TRUE(r.program.sim);
    while (!usart.Idle()) r.program.sim->Step();
    EXPECT_EQ(eeprom.Data(9), 'Q');
    EXPECT_EQ(r.V("r1"), static_cast<uint32_t>('Q'));
    EXPECT_EQ(r.V("r2"), static_cast<uint32_t>('Q'));
    EXPECT_EQ(usart.Sent(), (std::vector<uint8_t>{'Q', 0x41, 0x42, 'Q'}));
    EXPECT_EQ(r.V("r3", 2), 0x4142u);
    EXPECT_EQ(r.V("r4"), static_cast<uint32_t>('Q') - 2);
  }
}

// A byte read into a WORD comes with zeros above it: PEEK and USART RECEIVE.
TEST(OperandBreakerRun, AByteReadIntoAWordComesWithZerosAbove) {
  const Lines source = {"DIM w1 AS WORD",  "DIM w2 AS WORD",       "DIM wa(2) AS WORD", "\tw1 = 0xFFFF",
                        "\tw2 = 0xFFFF",   "\twa(1) = 0xFFFF",    "\tPOKE .5, .7",      "\tPEEK .5, w1",
                        "\tPEEK .5, wa(1)", "\tUSART RECEIVE w2", "fin:",               "\tGOTO fin"};
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::HardwareUsart usart;
    qorsim::DataEeprom eeprom;
    const Ran r = RunTo("byte_into_word", source, device, Usart, [&](qorsim::Simulator& sim) {
      sim.Attach(usart);
      sim.Attach(eeprom);
    });
    ASSERT_TRUE(r.program.sim);
    EXPECT_EQ(r.V("w1", 2), 7u);
    EXPECT_EQ(r.program.sim->Read(r.at.at("wa") + 2) | r.program.sim->Read(r.at.at("wa") + 3) << 8, 7u);
    EXPECT_EQ(r.V("w2", 2), 0u);  // nothing received
  }
}

// The cycles `pin` was high between two cycles, from its changes.
uint64_t HighCycles(const qorsim::Simulator& sim, const std::string& pin, uint64_t from, uint64_t to) {
  bool level = false;
  uint64_t since = from, high = 0;
  for (const auto& [cycle, to_level] : sim.Pins().History(pin)) {
    if (cycle > to) break;
    if (cycle > from && level) high += cycle - since;
    if (cycle >= from) since = cycle;
    level = to_level;
  }
  if (level) high += to - std::max(since, from);
  return high;
}

// The software PWM of a chip without a CCP module (resolution 100, a period
// of 10000 us): the pin starts high for `duty` of the 100 steps, from a
// variable or an element; a duty of 0 keeps it low.
void ExpectSoftwarePwmDuties(const std::string& name, const std::vector<std::pair<std::string, int>>& duties) {
  for (const std::string device : {"16F84A", "12F675"}) {
    SCOPED_TRACE(device);
    const std::string pin = device == "12F675" ? "GP0" : "RB0";
    Lines source = {"DIM d AS BYTE", "DIM va(3) AS BYTE", "DIM ix AS BYTE",
                    device == "12F675" ? "\tTRISIO = .0" : "\tTRISB = .0", "\tix = .1"};
    for (std::size_t i = 0; i < duties.size(); ++i) {
      source.push_back("\td = ." + std::to_string(duties[i].second));
      source.push_back("\tva(1) = d");
      source.push_back("\tOFF " + pin);
      source.push_back("p" + std::to_string(i) + ":");
      source.push_back("\tPWM\t" + pin + "\t10000\t" + duties[i].first + "\t' one period");
      source.push_back("q" + std::to_string(i) + ":");
    }
    source.insert(source.end(), {"fin:", "\tGOTO fin"});
    qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram(
        "operand_breaker_run", source, device, name, [](ProjectModel& m) { m.PwmSettings.PWMresa = 100; });
    ASSERT_TRUE(p.sim);
    for (std::size_t i = 0; i < duties.size(); ++i) {
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_p" + std::to_string(i), 2000000), qorsim::StopReason::kReached);
      const uint64_t from = p.sim->Cycles();
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_q" + std::to_string(i), 2000000), qorsim::StopReason::kReached);
      const double high = static_cast<double>(HighCycles(*p.sim, pin, from, p.sim->Cycles()));
      EXPECT_NEAR(high, duties[i].second * 100.0, 100.0 + duties[i].second * 3.0)
          << duties[i].first << " = " << duties[i].second;
    }
  }
}

TEST(OperandBreakerRun, SoftwarePwmHoldsThePinForItsDutyFromAVariableOrAnElement) {
  ExpectSoftwarePwmDuties("soft_pwm", {{"d", 30}, {"va(1)", 30}, {"va(ix)", 60}, {"d", 1}});
}

// Statements after THEN take their operands as on a line of their own:
// elements indexed by a variable, a text and constants in a list.
TEST(OperandBreakerRun, StatementsAfterThenTakeTheirOperands) {
  const Lines source = {"DIM y AS BYTE",  "DIM va(3) AS BYTE", "DIM ix AS BYTE", "DIM r1 AS BYTE",
                        "DIM r2 AS BYTE", "DIM r3 AS BYTE",    "DIM wv AS WORD",
                        "\ty = .1",       "\tix = .2",         "\tva(2) = 'k'",   "\tr3 = .0",
                        "\tIF y = .1 THEN POKE .3, va(ix)\t' into 3",
                        "\tIF y = .2 THEN POKE .4, va(ix)",
                        "\tIF y = .1 THEN USART SEND \"ok\" & va(ix) & 0x21",
                        "\tIF y = .1 THEN PEEK .3, r1",
                        "\tIF va(ix) = 'k' THEN r2 = va(ix) + .1",
                        "\tIF y = .1 AND va(ix) = 'k' THEN INC r3",
                        "\tIF y = .1 THEN wv = va(ix)",
                        "\tIF\ty = .1\tTHEN\tROTATE r3 LEFT",
                        "fin:",           "\tGOTO fin"};
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::HardwareUsart usart;
    qorsim::DataEeprom eeprom;
    const Ran r = RunTo("after_then", source, device, Usart, [&](qorsim::Simulator& sim) {
      sim.Attach(usart);
      sim.Attach(eeprom);
    });
    ASSERT_TRUE(r.program.sim);
    while (!usart.Idle()) r.program.sim->Step();
    EXPECT_EQ(usart.Sent(), (std::vector<uint8_t>{'o', 'k', 'k', '!'}));
    EXPECT_EQ(eeprom.Data(3), 'k');
    EXPECT_EQ(eeprom.Data(4), 0xFF);
    EXPECT_EQ(r.V("r1"), static_cast<uint32_t>('k'));
    EXPECT_EQ(r.V("r2"), static_cast<uint32_t>('k') + 1);
    EXPECT_EQ(r.V("r3"), 2u);
    EXPECT_EQ(r.V("wv", 2), static_cast<uint32_t>('k'));
  }
}

// A relative jump of an ASM line after THEN: taken it skips the lines it
// counts, not taken the lines run. `skipTwo` and `skipOne` are the distances
// over two and one incf on the chip.
void ExpectAsmJumpsAfterThen(const char* device, const std::string& skipTwo, const std::string& skipOne) {
  SCOPED_TRACE(device);
  const Lines source = {"DIM y AS BYTE", "DIM c3 AS BYTE", "DIM c4 AS BYTE", "\tc3 = .0", "\tc4 = .0", "\ty = .1",
                        "\tIF y = .1 THEN ASM goto $+" + skipTwo + "\t' over two",
                        "\tASM incf c3,f", "\tASM incf c3,f", "\tASM incf c3,f", "\ty = .0",
                        "\tIF y = .1 THEN ASM\tgoto\t$+" + skipOne,
                        "\tASM\tincf\tc4,F", "\tASM\tincf\tc4,F", "fin:", "\tGOTO fin"};
  const Ran r = RunTo("asm_after_then", source, device);
  ASSERT_TRUE(r.program.sim);
  EXPECT_EQ(r.V("c3"), 1u);
  EXPECT_EQ(r.V("c4"), 2u);
}

TEST(OperandBreakerRun, AsmJumpAfterThenSkipsWhatItCounts) {
  for (const char* device : {"16F84A", "12F675", "16F628A", "16F877A"}) ExpectAsmJumpsAfterThen(device, "3", "2");
}

// ---- The pages: after THEN as on a line of their own

// A project whose chip was changed to one without port C or D: a statement
// after THEN that needs such a page is the page's one error at its line.
TEST(OperandBreakerSetUp, APageOnAPortTheChipLacksIsNamedAtAStatementAfterThen) {
  struct Row {
    const char* statement;
    const char* page;  // as the error names it
  };
  const Row rows[] = {
      {"CURSOR 1 0", "LCD"},        {"PRINT y", "LCD"},
      {"USART SEND y", "USART"},    {"OWIN y", "1-Wire"},
      {"INPUT y", "Keypad"},        {"RC5OUT y, y", "RC5"},
      {"COD53200 y", "Codec"},      {"DISPLAYEX y", "Serial display"},
      {"MATRIX CLEAR", "Matrix"},   {"MOTORON 1", "Motor 1"},
      {"PUT .5, y", "I2C"},         {"GLCD CLS", "GLCD"},
      {"PSET .1, .1", "GLCD"},
  };
  const auto wiring = [](ProjectModel& m) {
    Lcd(m);
    Usart(m);
    m.OWire = {"PORTC,3", true};
    Keypad(m);
    Rc5(m);
    m.Rc5.Rx_port = "PORTC,0";
    m.Rc5.Tx_port = "PORTC,1";
    m.Mm53200Settings = {12, "PORTC,0", "PORTC,1", 1000, true, 0};
    SerialDisplay(m);
    Matrix(m);
    m.Mot[0] = {0, 1, "100", "PORTC0/3"};
    I2c(m);
    Glcd(m);
  };
  for (const char* device : {"16F628A", "12F675"})
    for (const Row& r : rows) {
      const Lines source = {"DIM y AS BYTE", std::string("\tIF y = .1 THEN ") + r.statement + "\t' after THEN"};
      const Compiled c = Compile(source, device, wiring);
      const std::string named = std::string(r.page) + " set up on ";
      const Lines at = At(c, 1);
      ASSERT_EQ(at.size(), 1u) << device << " " << r.statement << ::testing::PrintToString(c.diagnostics);
      EXPECT_NE(at.front().find(named), std::string::npos) << device << " " << at.front();
      EXPECT_NE(at.front().find(std::string("a port the ") + device + " lacks"), std::string::npos) << at.front();
    }
}

// ---- Faults found: each shows a build that is wrong today

// DS1820IN, OWIN and INPUT store one byte; into a WORD the byte above keeps
// what it held, where PEEK, GET, RC5IN and USART RECEIVE clear it.
TEST(OperandBreakerFaults, AByteStoredIntoAWordByAPeripheralKeepsTheHighByte) {
  const Lines source = {"DIM wt AS WORD",   "DIM lt AS LONG",     "DIM wo AS WORD",   "DIM wk AS WORD",
                        "DIM sg AS BIT",    "\twt = 0xFFFF",      "\tlt = 0xFFFFFF",  "\two = 0xFFFF",
                        "\twk = 0xFFFF",    "\tDS1820IN wt, sg",  "\tDS1820IN lt, sg", "\tOWRESET",
                        "\tOWOUT 0xCC",     "\tOWOUT 0x44",       "\tOWRESET",        "\tOWOUT 0xCC",
                        "\tOWOUT 0xBE",     "\tOWIN wo\t' the low byte of the reading",
                        "\tINPUT wk\t' no key: ?", "fin:",        "\tGOTO fin"};
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    qorsim::OneWireSensor sensor("RB3", 4000000.0);
    qorsim::KeyMatrix keys({"RC0", "RC1", "RC2", "RC3"}, {"RC4", "RC5", "RC6", "RC7"});
    const Ran r = RunTo(
        "byte_into_word_faults", source, device,
        [](ProjectModel& m) {
          OneWire(m);
          Keypad(m);
        },
        [&](qorsim::Simulator& sim) {
          sim.Attach(sensor);
          sim.Attach(keys);
          sensor.SetTemperature(50, 0);  // 25 degrees in half degrees
        });
    ASSERT_TRUE(r.program.sim);
    EXPECT_EQ(r.V("wt", 2), 25u);
    EXPECT_EQ(r.V("lt", 3), 25u);
    EXPECT_EQ(r.V("wo", 2), 50u);
    EXPECT_EQ(r.V("wk", 2), static_cast<uint32_t>('?'));
  }
}

// The pin's levels from its first change after `from` up to `to`, each with
// the cycles it held.
std::vector<std::pair<bool, uint64_t>> LevelRuns(const qorsim::Simulator& sim, const std::string& pin, uint64_t from,
                                                 uint64_t to) {
  std::vector<std::pair<bool, uint64_t>> runs;
  uint64_t since = 0;
  for (const auto& [cycle, level] : sim.Pins().History(pin)) {
    if (cycle < from || cycle > to) continue;
    if (!runs.empty()) runs.back().second = cycle - since;
    runs.push_back({level, 0});
    since = cycle;
  }
  if (!runs.empty()) runs.back().second = to - since;
  return runs;
}

// Software PWM at both edges of the duty range (resolution 100, a period of
// 10000 us, 100 cycles a step at 4 MHz), two statements in a row: the pin is
// high for `duty` steps and low for the rest of each period; a duty of 0 or
// of all the steps holds one level through both periods.
TEST(OperandBreakerFaults, SoftwarePwmAtTheEdgesOfTheDutyRange) {
  constexpr int kSteps = 100;
  constexpr uint64_t kStep = 100;
  const int duties[] = {0, 1, kSteps - 1, kSteps};
  for (const std::string device : {"16F84A", "12F675"}) {
    SCOPED_TRACE(device);
    const std::string pin = device == "12F675" ? "GP0" : "RB0";
    Lines source = {"DIM df AS BYTE", device == "12F675" ? "\tTRISIO = .0" : "\tTRISB = .0"};
    for (const int duty : duties) {
      const std::string n = std::to_string(duty);
      // The pin first at the level the PWM does not start with, so its first change shows.
      source.insert(source.end(), {"\tdf = ." + n, std::string(duty == 0 ? "\tON " : "\tOFF ") + pin, "p" + n + ":",
                                   "\tPWM " + pin + " 10000 df", "\tPWM " + pin + " 10000 df", "q" + n + ":"});
    }
    source.insert(source.end(), {"fin:", "\tGOTO fin"});
    qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram(
        "operand_breaker_run", source, device, "soft_pwm_edges", [](ProjectModel& m) { m.PwmSettings.PWMresa = kSteps; });
    ASSERT_TRUE(p.sim);
    for (const int duty : duties) {
      SCOPED_TRACE(duty);
      const std::string n = std::to_string(duty);
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_p" + n, 2000000), qorsim::StopReason::kReached);
      const uint64_t from = p.sim->Cycles();
      ASSERT_EQ(p.sim->RunUntilLabel("LABEL_q" + n, 2000000), qorsim::StopReason::kReached);
      // Two periods of `duty` steps high and the rest low; a level of no
      // steps is not there, and equal neighbours are one level.
      std::vector<std::pair<bool, uint64_t>> expected;
      for (int period = 0; period < 2; ++period) {
        for (const auto& [level, steps] : {std::pair{true, duty}, std::pair{false, kSteps - duty}}) {
          if (steps == 0) continue;
          if (!expected.empty() && expected.back().first == level)
            expected.back().second += steps * kStep;
          else
            expected.push_back({level, steps * kStep});
        }
      }
      const auto runs = LevelRuns(*p.sim, pin, from, p.sim->Cycles());
      ASSERT_EQ(runs.size(), expected.size());
      for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].first, expected[i].first) << i;
        // The statements' own instructions around the steps: well under a step.
        EXPECT_NEAR(static_cast<double>(runs[i].second), static_cast<double>(expected[i].second), kStep / 2.0) << i;
      }
    }
  }
}

// A duty of 0 is no step at the starting level.
TEST(OperandBreakerFaults, SoftwarePwmWithADutyOfZeroKeepsThePinLow) {
  ExpectSoftwarePwmDuties("soft_pwm_zero", {{"d", 0}, {"va(ix)", 0}});
}

// On the 18 series a jump after THEN counts bytes, as the assembler does,
// and skips the instructions it counts.
TEST(OperandBreakerFaults, AsmJumpAfterThenOnThe18Series) {
  ExpectAsmJumpsAfterThen("18F452", "8", "6");
}

// EPWM with a frequency on a chip without an enhanced module writes its
// control register all the same.
TEST(OperandBreakerFaults, EpwmOnAChipWithoutAnEnhancedModule) {
  for (const char* device : {"16F877A", "18F452"})
    for (const Wiring& page : std::vector<Wiring>{PwmModule, [](ProjectModel& m) {
                                                    m.PwmSettings.EIndCCP[1] = 3;
                                                    m.PwmSettings.EPwmOut[1] = 1;
                                                  }}) {
      const Compiled c = Compile({"DIM y AS BYTE", "\ty = .128", "\tEPWM 1 .2000 y"}, device, page);
      if (c.errors == 0) {
        EXPECT_EQ(c.assemblerErrors, "") << device;
      } else {
        EXPECT_EQ(At(c, 2).size(), 1u) << device << ::testing::PrintToString(c.diagnostics);
      }
    }
}

// A label place takes a label's name: a literal there, or the name written
// with its colon, passes the compiler and stops the assembler.
TEST(OperandBreakerFaults, ALabelPlaceTakesOnlyAName) {
  for (const char* device : {"16F877A", "18F452", "16F628A"})
    for (const char* line : {"\tGOTO .5", "\tGOTO 0x5", "\tGOTO 'A'", "\tGOTO fin:", "\tCALL fin:\t' sub",
                             "\tIF y = .1 THEN GOTO fin:"}) {
      const Compiled c = Compile({"DIM y AS BYTE", line, "fin:", "\tRETURN"}, device);
      EXPECT_EQ(At(c, 1).size(), 1u) << device << " [" << line << "] " << ::testing::PrintToString(c.diagnostics);
      EXPECT_EQ(c.errors, 1) << device << " [" << line << "] " << c.assemblerErrors;
    }
}

// With its page off a statement is one counted error at its line.
TEST(OperandBreakerFaults, APageOffIsOneErrorAtTheLine) {
  struct Row {
    const char* device;
    const char* statement;
    int text;
  };
  const Row rows[] = {
      {"16F877A", "USART SEND y", 56}, {"16F877A", "USART RECEIVE y", 56}, {"16F877A", "COD53200 y", 19},
      {"16F877A", "DEC53200 y", 19},   {"16F877A", "INPUT y", 25},         {"16F877A", "GP2IN 0, y", 99},
      {"18F452", "USART SEND y", 56},  {"18F452", "INPUT y", 25},          {"16F84A", "PWMON 1", 19},
      {"12F675", "PWMDUTY 1 y", 19},   {"16F628A", "READ 0, y", 19},
  };
  for (const Row& r : rows)
    for (const std::string& line : {std::string("\t") + r.statement, "\tIF y = .1 THEN " + std::string(r.statement)}) {
      const Compiled c = Compile({"DIM y AS BYTE", line}, r.device);
      const Lines at = At(c, 1);
      EXPECT_EQ(at.size(), 1u) << r.device << " [" << line << "] " << ::testing::PrintToString(at);
      EXPECT_TRUE(Holds(at, LoadText(r.text))) << r.device << " [" << line << "] " << ::testing::PrintToString(at);
      EXPECT_EQ(c.errors, 1) << r.device << " [" << line << "]";
    }
}

// A page switched on with a pin left empty is refused by the compiler (the
// page named, or the statement's line), never handed to the assembler with
// an empty operand; a program that does not use the page builds or is told.
TEST(OperandBreakerFaults, APageWithAPinLeftEmptyNeverReachesTheAssembler) {
  struct Row {
    const char* statement;
    Wiring page;
  };
  const Row rows[] = {
      {"COD53200 y", [](ProjectModel& m) { Codec(m); m.Mm53200Settings.PortTX53200 = ""; }},
      {"DEC53200 y", [](ProjectModel& m) { Codec(m); m.Mm53200Settings.Port53200 = ""; }},
      {"DISPLAYEX y", [](ProjectModel& m) { SerialDisplay(m); m.DisplaySettings.COB6[0] = ""; }},
      {"DISPLAYBCD y", [](ProjectModel& m) { SerialDisplay(m); m.DisplaySettings.COB6[2] = ""; }},
      {"INPUT y", [](ProjectModel& m) { Keypad(m); m.PinAssignment[4] = ""; }},
      {"INPUT y", [](ProjectModel& m) { Keypad(m); m.PinAssignment[9] = ""; }},
      {"y = .1", [](ProjectModel& m) { Rc5(m); m.Rc5.Tx_port = ""; }},
      {"y = .1", [](ProjectModel& m) { Rc5(m); m.Rc5.Rx_port = ""; }},
  };
  for (const char* device : {"16F877A", "18F452"})
    for (const Row& r : rows) {
      const Compiled c = Compile({"DIM y AS BYTE", std::string("\t") + r.statement}, device, r.page);
      if (c.errors == 0) {
        EXPECT_EQ(c.assemblerErrors, "") << device << " [" << r.statement << "]";
      } else {
        EXPECT_EQ(c.errors, 1) << device << " [" << r.statement << "] " << ::testing::PrintToString(c.diagnostics);
      }
    }
}

// The I2C page without pins on a chip that drives I2C in software is named
// as the I2C page, not with the serial page's text.
TEST(OperandBreakerFaults, AnI2cPageWithoutPinsIsNotTheSerialPage) {
  const Compiled c = Compile({"DIM y AS BYTE", "\ty = .1"}, "16F628A", [](ProjectModel& m) {
    I2c(m);
    m.SSp.IC2scl = m.SSp.IC2sda = "";
  });
  EXPECT_FALSE(Holds(c.diagnostics, LoadText(56))) << ::testing::PrintToString(c.diagnostics);
}

// A constant past 24 bits is 21 wherever it is written, as in an assignment.
TEST(OperandBreakerFaults, AConstantPastTwentyFourBitsIs21InEveryPlace) {
  const std::string notValid = LoadText(21);
  for (const char* line : {"\ty = .16777216", "\tPOKE .1, .16777216", "\tPOKE .16777216, y", "\tUSART SEND .16777216",
                           "\tOWOUT .16777216", "\tPWMDUTY 1 .16777216"}) {
    const Compiled c = Compile({"DIM y AS BYTE", line}, "16F877A", [](ProjectModel& m) {
      Usart(m);
      OneWire(m);
      PwmModule(m);
    });
    EXPECT_TRUE(Holds(At(c, 1), notValid)) << line << " " << ::testing::PrintToString(At(c, 1));
  }
}

// Software PWM held at one level: a duty of 0, of every step or more than
// the steps (written in each literal form), at resolutions 10 and 255 and
// both polarities, two statements in a row. 100 cycles a step at 4 MHz.
TEST(OperandBreakerFaults, SoftwarePwmHeldLevelAtEveryResolutionAndPolarity) {
  struct Case {
    int steps;
    int startsLow;  // the page's edge: 0 starts the period high
    const char* duty;
    bool held;      // true: the starting level all the time; false: the other
    const char* type = "BYTE";
  };
  const Case kCases[] = {
      {10, 0, ".10", true},    {10, 0, "0x0C", true},    {10, 1, ".250", true},  {10, 1, "b'0'", false},
      {10, 0, ".0", false},    {255, 0, ".255", true},   {255, 1, "0xFF", true}, {255, 1, ".0", false},
      {10, 1, ".10", true},   {10, 0, ".300", true, "WORD"}, {10, 0, "0x100", true, "WORD"},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(std::to_string(k.steps) + " steps, edge " + std::to_string(k.startsLow) + ", duty " + k.duty);
    const bool startHigh = k.startsLow == 0;
    const bool level = k.held == startHigh;
    const std::string period = std::to_string(k.steps * 100);
    const Lines source = {std::string("DIM df AS ") + k.type, "\tTRISB = .0",
                          std::string("\tdf = ") + k.duty + "\t' the duty",
                          std::string(level ? "\tOFF" : "\tON") + " RB0", "p:", "\tPWM RB0 " + period + " df ' one",
                          "\tPWM RB0 " + period + " df", "q:", "fin:", "\tGOTO fin"};
    qorsim::BasicProgram p = veldrano::compiler::testing::BuildRunProgram(
        "operand_breaker_run", source, "16F84A", "soft_pwm_held", [&](ProjectModel& m) {
          m.PwmSettings.PWMresa = static_cast<int16_t>(k.steps);
          m.PwmSettings.PWMedga = static_cast<int16_t>(k.startsLow);
        });
    ASSERT_TRUE(p.sim);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_p", 2000000), qorsim::StopReason::kReached);
    const uint64_t from = p.sim->Cycles();
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_q", 20000000), qorsim::StopReason::kReached);
    const auto runs = LevelRuns(*p.sim, "RB0", from, p.sim->Cycles());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].first, level);
    EXPECT_NEAR(static_cast<double>(runs[0].second), 2.0 * k.steps * 100, 100);
  }
}

}  // namespace
