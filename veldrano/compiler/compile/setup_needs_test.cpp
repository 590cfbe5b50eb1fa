// What the statements need of the project, over every row of the statement
// table that needs something: with its page missing, and with its page on a
// port the chip lacks, each statement is a counted error at its line; with
// its page set up it builds and assembles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/keypad_codes.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;
using Lines = std::vector<std::string>;

const Lines kDeclarations = {"DIM y AS BYTE", "DIM wv AS WORD", "DIM fl AS BIT"};
const long kStatementLine = 3;  // the statement's line, after the declarations

const char* const kChips[] = {"16F877A", "18F452", "16F628A"};

// A page: its statements, its wiring on the big chips (none: no page to set
// up there), the pin settings it names (none: it names no pin), and the
// error a statement gets while the page is off.
struct Page {
  const char* name;  // as the errors name it
  Lines statements;
  std::function<void(ProjectModel&)> wire;
  std::function<std::vector<std::string*>(ProjectModel&)> pins;
  // The error at the statement's line while the page is off; the statement's
  // first word is given.
  std::function<std::string(const std::string&)> off;
};

std::string At(const std::string& rest) { return std::to_string(kStatementLine) + " - " + rest; }
std::string TextOnly(int text) { return At(LoadText(text)); }
std::string TokenBlank(const std::string& token, int text) { return At(token + " " + LoadText(text)); }

const std::vector<Page>& Pages() {
  static const std::vector<Page> pages = {
      {"LCD",
       {"PRINT y", "LOCATE 1 0", "CLS", "RESET", "CURSOR 1 0", "ON LCD", "OFF LCD", "ROTATE LCD LEFT",
        "ROTATE CURSOR RIGHT"},
       veldrano::compiler::testing::WireEightBitLcd,
       [](ProjectModel& m) -> std::vector<std::string*> {
         return {&m.PinAssignment[0], &m.PinAssignment[2], &m.PinAssignment[3]};
       },
       [](const std::string&) { return TextOnly(59); }},
      {"GLCD",
       {"GLCD CLS", "PSET .1 .1", "NPSET .1 .1", "ON GLCD", "OFF GLCD"},
       [](ProjectModel& m) {
         veldrano::compiler::testing::WireGlcd(m);
         m.GLcd.font[0] = true;
       },
       [](ProjectModel& m) -> std::vector<std::string*> {
         auto& g = m.GLcd;
         return {&g.Bus, &g.Cs1, &g.Cs2, &g.Di, &g.E, &g.Rw, &g.Reset};
       },
       [](const std::string& word) { return TokenBlank(word, 19); }},
      {"USART",
       {"USART SEND y", "USART RECEIVE y"},
       [](ProjectModel& m) { m.Rs232Settings = {true, "PORTC,7", "PORTC,6", "9600"}; },
       [](ProjectModel& m) -> std::vector<std::string*> { return {&m.Rs232Settings.Cob1, &m.Rs232Settings.Cob2}; },
       [](const std::string&) { return TextOnly(56); }},
      {"I2C",
       {"GET .5 y", "PUT .5 y"},
       compiler::testing::WireI2cMaster,
       [](ProjectModel& m) -> std::vector<std::string*> { return {&m.SSp.IC2scl, &m.SSp.IC2sda}; },
       [](const std::string& word) { return TokenBlank(word, 19); }},
      {"1-Wire",
       {"OWRESET", "OWIN y", "OWOUT y", "DS1820IN y fl"},
       [](ProjectModel& m) {
         m.OWire.Enable = true;
         m.OWire.DQpin = "PORTB,3";
       },
       [](ProjectModel& m) -> std::vector<std::string*> { return {&m.OWire.DQpin}; },
       [](const std::string&) { return TextOnly(99); }},
      {"RC5",
       {"RC5IN y wv", "RC5OUT y y"},
       [](ProjectModel& m) {
         m.Rc5.Enabled = true;
         m.Rc5.Rx_port = "PORTB,0";
         m.Rc5.Tx_port = "PORTB,1";
         m.Rc5.StartBit = 1;
         m.TimerSettings[1].Enable = 1;
       },
       [](ProjectModel& m) -> std::vector<std::string*> { return {&m.Rc5.Rx_port, &m.Rc5.Tx_port}; },
       [](const std::string&) { return TextOnly(93); }},
      {"Keypad",
       {"INPUT y"},
       [](ProjectModel& m) {
         for (std::size_t i = 0; i < 8; ++i) {
           m.KeypadSettings.Cek6[i] = 1;
           m.PinAssignment[4 + i] = "PORTB," + std::to_string(i);
         }
         std::copy(kDefaultKeyCodes.begin(), kDefaultKeyCodes.end(), m.KeypadSettings.CommRet.begin());
       },
       [](ProjectModel& m) -> std::vector<std::string*> {
         std::vector<std::string*> pins;
         for (std::size_t i = 4; i < 12; ++i) pins.push_back(&m.PinAssignment[i]);
         return pins;
       },
       [](const std::string&) { return TextOnly(25); }},
      {"Codec",
       {"DEC53200 y", "COD53200 y"},
       [](ProjectModel& m) { m.Mm53200Settings = {12, "PORTB,0", "PORTB,1", 1000, true, 0}; },
       [](ProjectModel& m) -> std::vector<std::string*> {
         return {&m.Mm53200Settings.Port53200, &m.Mm53200Settings.PortTX53200};
       },
       [](const std::string&) { return TextOnly(19); }},
      {"Serial display",
       {"DISPLAYEX y", "DISPLAYBCD y"},
       [](ProjectModel& m) {
         m.DisplaySettings.DispEnable = 1;
         m.DisplaySettings.COB6 = {"PORTD,0", "PORTD,1", "PORTD,2", ""};
         m.DisplaySettings.TEXT5 = "500000";
       },
       [](ProjectModel& m) -> std::vector<std::string*> {
         auto& d = m.DisplaySettings.COB6;
         return {&d[0], &d[1], &d[2]};
       },
       [](const std::string& word) { return At(word + LoadText(19)); }},
      {"Matrix",
       {"MATRIX CLEAR", "MATRIX PRINT y"},
       [](ProjectModel& m) {
         m.Matrix = {"PORTB,0", "PORTB,1", "PORTB,2", "PORTD0/7", "PORTB,3", "PORTB,4", "PORTB,5", true, 2};
       },
       [](ProjectModel& m) -> std::vector<std::string*> {
         auto& x = m.Matrix;
         return {&x.A0, &x.A1, &x.A2, &x.Bus, &x.Ce1, &x.Rd, &x.Wr};
       },
       [](const std::string& word) { return TokenBlank(word, 19); }},
      {"Motor 1",
       {"MOTORON 1", "MOTOROFF 1", "MOTORSTEP 1 LEFT FULL"},
       [](ProjectModel& m) { m.Mot[0] = {0, 1, "100", "PORTB0/3"}; },
       [](ProjectModel& m) -> std::vector<std::string*> { return {&m.Mot[0].Port}; },
       [](const std::string& word) { return TokenBlank(word, 19); }},
      {"HID", {"HID ATTACH"}, nullptr, nullptr, [](const std::string& word) { return TokenBlank(word, 19); }},
      {"CCP capture",
       {"CAPTURE 1 wv", "CAPTUREON 1", "CAPTUREOFF 1"},
       [](ProjectModel& m) { m.PwmSettings.IndCCP[1] = 1; },
       nullptr,
       [](const std::string&) { return TextOnly(84); }},
      {"CCP compare",
       {"COMPARE 1 wv", "COMPAREON 1", "COMPAREOFF 1"},
       [](ProjectModel& m) { m.PwmSettings.IndCCP[1] = 2; },
       nullptr,
       [](const std::string&) { return TextOnly(84); }},
      {"CCP enhanced PWM", {"EPWM 1 .5000 y"}, nullptr, nullptr, [](const std::string&) { return TextOnly(84); }},
      {"CCP PWM",
       {"PWM 1 .5000 y", "PWMON 1", "PWMOFF 1", "PWMDUTY 1 y"},
       [](ProjectModel& m) {
         m.PwmSettings.IndCCP[1] = 3;
         m.PwmSettings.PwmOut[1] = 1;
       },
       nullptr,
       [](const std::string&) { return TextOnly(84); }},
  };
  return pages;
}

// The voltage reference is the chip's, not a page's: by chip.
struct VoltageReferenceCase {
  const char* chip;
  const char* statement;
  bool refused;
};
const VoltageReferenceCase kVoltageReferenceCases[] = {
    {"18F452", "VOUT y", true},   {"18F452", "VOUTON", true},   {"18F452", "VOUTOFF", true},
    {"12F675", "VOUTON", true},   {"12F675", "VOUTOFF", true},  {"12F675", "VOUT y", false},
    {"16F628A", "VOUTON", false}, {"16F877A", "VOUTON", false}, {"16F877A", "VOUT y", false},
};

std::string FirstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

struct Compiled {
  Lines diagnostics;
  long errors = 0;
};

Compiled Compile(const std::string& chip, const std::string& statement,
                 const std::function<void(ProjectModel&)>& configure) {
  Lines source = kDeclarations;
  source.push_back(statement);
  CompileFixture f(source, -1, chip);
  if (configure) configure(*f.model);
  // The compile reads the settings back from the project's file, as Build all does.
  MemoryMessageBox messages;
  EXPECT_TRUE(SaveProjectSettings(*f.model, messages).ok());
  EXPECT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  // The errors counted, as the total line gives them.
  long errors = -1;
  const std::string total = LoadText(17);
  for (const std::string& d : f.diagnostics.lines)
    if (d.rfind(total, 0) == 0) errors = std::stol(d.substr(total.size()));
  return {f.diagnostics.lines, errors};
}

bool Holds(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The diagnostics at the statement's line.
Lines AtStatement(const Lines& diagnostics) {
  Lines at;
  for (const std::string& d : diagnostics)
    if (d.rfind(std::to_string(kStatementLine) + " - ", 0) == 0) at.push_back(d);
  return at;
}

// Every row with a need has statements in the table above; a row whose cases
// need different things (ON LCD, ON GLCD, ON x) has one for each need.
TEST(SetUpNeeds, EveryRowThatNeedsAPageIsInTheTable) {
  std::set<std::pair<std::string, std::string>> covered;  // keyword, token 1
  const auto cover = [&](const std::string& s) {
    std::vector<std::string> t(kLineTokenCount);
    TokenizeStatementLine(s, t);
    covered.insert({vb::LCase(t[0]), vb::UCase(t[1])});
  };
  for (const Page& page : Pages())
    for (const std::string& s : page.statements) cover(s);
  for (const VoltageReferenceCase& k : kVoltageReferenceCases) cover(k.statement);
  for (const StatementRow& row : StatementTable()) {
    for (const StatementCase& sub : row.cases) {
      // The data EEPROM is the chip's own, no page's.
      if (sub.need == SetUpNeed::None || sub.need == SetUpNeed::DataEeprom) continue;
      const bool ownCase = sub.need != row.cases.back().need;
      const bool found = std::any_of(covered.begin(), covered.end(), [&](const auto& k) {
        const bool keyword = std::find(row.keywords.begin(), row.keywords.end(), k.first) != row.keywords.end();
        return keyword && (!ownCase || k.second == sub.token1);
      });
      EXPECT_TRUE(found) << row.keywords.front() << " " << sub.token1 << " has no statement in the table";
    }
  }
}

TEST(SetUpNeeds, WithThePageOffEachStatementIsACountedErrorAtItsLine) {
  for (const char* chip : kChips)
    for (const Page& page : Pages())
      for (const std::string& statement : page.statements) {
        const Compiled c = Compile(chip, statement, nullptr);
        EXPECT_GT(c.errors, 0) << chip << ": " << statement;
        EXPECT_TRUE(Holds(c.diagnostics, page.off(FirstWord(statement))))
            << chip << ": " << statement << "\n" << ::testing::PrintToString(c.diagnostics);
      }
}

TEST(SetUpNeeds, APageOnAPortTheChipLacksIsNamedOnceAndAtEachStatement) {
  const std::regex port("PORT[A-E]");
  for (const std::string chip : {"16F877A", "18F452", "16F628A", "12F675"}) {
    const std::string lacked = chip == "16F628A" || chip == "12F675" ? "PORTC" : "PORTF";
    for (const Page& page : Pages()) {
      if (!page.pins) continue;
      // The big chips drive I2C with their own master, on its fixed pins.
      if (std::string(page.name) == "I2C" && lacked != "PORTC") continue;
      const auto onLackedPort = [&](ProjectModel& m) {
        page.wire(m);
        for (std::string* pin : page.pins(m)) *pin = std::regex_replace(*pin, port, lacked);
      };
      const std::string named = std::string(page.name) + " set up on " + lacked + ", a port the " + chip + " lacks";
      // Pins may be written by their names too: RC7 is bit 7 of PORTC.
      const auto byPinName = [&](ProjectModel& m) {
        onLackedPort(m);
        for (std::string* pin : page.pins(m)) *pin = std::regex_replace(*pin, std::regex("^PORT([A-F]),([0-7])$"), "R$1$2");
      };
      for (const std::string& statement : page.statements) {
        const Compiled c = Compile(chip, statement, onLackedPort);
        EXPECT_EQ(AtStatement(c.diagnostics), Lines{At(named)}) << chip << ": " << statement;
        EXPECT_TRUE(Holds(c.diagnostics, named)) << chip << ": " << statement;
        EXPECT_EQ(c.errors, 2) << chip << ": " << statement << "\n" << ::testing::PrintToString(c.diagnostics);
        EXPECT_EQ(AtStatement(Compile(chip, statement, byPinName).diagnostics), Lines{At(named)})
            << chip << ": " << statement << " (pins by their names)";
      }
    }
  }
}

TEST(SetUpNeeds, WithThePageSetUpTheStatementsBuildAndAssemble) {
  for (const char* chip : {"16F877A", "18F452"})
    for (const Page& page : Pages()) {
      if (!page.wire) continue;
      Lines source = kDeclarations;
      source.insert(source.end(), page.statements.begin(), page.statements.end());
      source.push_back("END");
      SCOPED_TRACE(std::string(chip) + ": " + page.name);
      const qorsim::BasicProgram p =
          veldrano::compiler::testing::BuildRunProgram("setup_needs", source, chip, page.name, page.wire);
      EXPECT_TRUE(p.sim != nullptr);
    }
}

// A CCP statement needs its own module in its mode: module 2 while only
// module 1 is set up is refused as CAPTUREON refuses it.
TEST(SetUpNeeds, ACcpStatementNeedsItsOwnModuleInItsMode) {
  const auto onlyModule1 = [](ProjectModel& m) { m.PwmSettings.IndCCP[1] = 1; };
  for (const char* chip : {"16F877A", "18F452"})
    for (const char* statement : {"CAPTURE 2 wv", "CAPTUREON 2", "COMPARE 1 wv", "PWMDUTY 1 y"}) {
      const Compiled c = Compile(chip, statement, onlyModule1);
      EXPECT_EQ(AtStatement(c.diagnostics), Lines{TextOnly(84)}) << chip << ": " << statement;
    }
}

// The voltage reference is the chip's: VOUT needs VRCON or CVRCON, VOUTON
// and VOUTOFF also the bit that puts it on its pin.
TEST(SetUpNeeds, TheVoltageReferenceIsAChipsNeed) {
  for (const VoltageReferenceCase& k : kVoltageReferenceCases) {
    const Compiled c = Compile(k.chip, k.statement, nullptr);
    EXPECT_EQ(AtStatement(c.diagnostics), k.refused ? Lines{TextOnly(74)} : Lines{}) << k.chip << ": " << k.statement;
    EXPECT_EQ(c.errors, k.refused ? 1 : 0) << k.chip << ": " << k.statement;
  }
}

}  // namespace
