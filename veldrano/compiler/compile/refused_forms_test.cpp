// A line refused for one cause is one counted error at that line: every form
// of the statement table that the compiler refuses with its page set up, and
// with only its page off, and the lines whose refusal used to spill over to another line (the
// partner of a block line, the TIMER ON after ON TIMER, the CASE after
// SELECT CASE, the generated code of a statement the chip cannot have) or
// to a second error of the same line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_errors_test_support.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/statement_forms_test_support.h"
#include "veldrano/compiler/compile/statement_pages_test_support.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;
using Lines = std::vector<std::string>;
using Configure = std::function<void(ProjectModel&)>;

const char* const kDevices[] = {"16F877A", "18F452", "16F628A"};

using veldrano::compiler::testing::CompileErrors;
using veldrano::compiler::testing::SettingsFile;
using veldrano::compiler::testing::Errors;

std::string Listed(const Lines& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n    " + l;
  return out;
}

// The form needs a page of the project (the voltage reference is the chip's).
bool NeedsAPage(const std::string& form) {
  std::vector<std::string> t(kLineTokenCount);
  TokenizeStatementLine(form, t);
  const StatementRow* row = FindStatementRow(vb::LCase(t[0]));
  const SetUpNeed need = row ? FindStatementCase(*row, t[1]).need : SetUpNeed::None;
  return need != SetUpNeed::None && need != SetUpNeed::VoltageReference && need != SetUpNeed::VoltageReferenceOutput &&
         need != SetUpNeed::DataEeprom;
}

// The errors of each form, the forms in programs small enough for the
// smallest chip, each after a label line of its own: the texts at each
// form's line; an error at any other line, or of no line but the
// project's, is a failure. Each ON TIMER form after the first of a program
// is a second handler of the timer's flag (77), a fault of that program: not
// counted.
std::vector<Lines> ErrorsOfForms(const Lines& forms, const std::string& device, const Configure& configure) {
  using veldrano::compiler::testing::kDeclarations;
  constexpr std::size_t kFormsAProgram = 150;
  const long first = static_cast<long>(kDeclarations.size());
  const Errors project = CompileErrors(kDeclarations, device, configure);
  std::vector<Lines> errorsOf(forms.size());
  for (std::size_t from = 0; from < forms.size(); from += kFormsAProgram) {
    const std::size_t to = std::min(forms.size(), from + kFormsAProgram);
    Lines source = kDeclarations;
    for (std::size_t i = from; i < to; ++i) {
      source.push_back("P_" + std::to_string(i) + ":");
      source.push_back(forms[i]);
    }
    const Errors errors = CompileErrors(source, device, configure);
    EXPECT_EQ(errors.elsewhere, project.elsewhere);
    for (const auto& [line, listed] : errors.at) {
      if (line < first || (line - first) % 2 == 0) {
        if (!project.at.contains(line)) ADD_FAILURE() << "errors at line " << line << ", no form's:" << Listed(listed);
        continue;
      }
      for (const std::string& text : listed)
        if (text.find(LoadText(77)) == std::string::npos)
          errorsOf[from + static_cast<std::size_t>((line - first) / 2)].push_back(text);
    }
  }
  return errorsOf;
}

class RefusedForms : public ::testing::TestWithParam<const char*> {};

// The statement of a form and its number of words.
std::pair<std::string, std::size_t> Shape(const std::string& form) {
  std::vector<std::string> t(kLineTokenCount);
  TokenizeStatementLine(form, t);
  const StatementRow* row = FindStatementRow(vb::LCase(t[0]));
  const std::string which = row ? vb::UCase(t[0]) + " " + std::string(FindStatementCase(*row, t[1]).token1) : t[0];
  const auto words = static_cast<std::size_t>(std::count_if(t.begin(), t.end(), [](const auto& w) { return !w.empty(); }));
  return {which, words};
}

// With every page it can need set up, a form refused that has the shape of a
// form taken (its statement, as many words) differs from it in one place: it
// is one error at its line. The 16F628A lacks the ports of those pages: there
// the forms that need none.
TEST_P(RefusedForms, EveryRefusedFormIsOneErrorAtItsLine) {
  const std::string device = GetParam();
  const bool pagesFit = device != "16F628A";
  Lines forms;
  for (const std::string& form : veldrano::compiler::testing::StatementForms())
    if (pagesFit || !NeedsAPage(form)) forms.push_back(form);
  const std::vector<Lines> errors = ErrorsOfForms(forms, device, veldrano::compiler::testing::WireEveryPage);
  std::set<std::pair<std::string, std::size_t>> taken;
  for (std::size_t i = 0; i < forms.size(); ++i)
    if (errors[i].empty()) taken.insert(Shape(forms[i]));
  long refused = 0;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (errors[i].empty() || !taken.contains(Shape(forms[i]))) continue;
    ++refused;
    EXPECT_EQ(errors[i].size(), 1u) << device << " [" << forms[i] << "]" << Listed(errors[i]);
  }
  EXPECT_GT(refused, 200);
}

// A form taken with its page set up is one error, its page's, with the page off.
TEST_P(RefusedForms, FormTakenWithItsPageIsOneErrorWithThePageOff) {
  const std::string device = GetParam();
  if (device == "16F628A") GTEST_SKIP() << "the pages lie on ports the 16F628A lacks";
  Lines forms;
  const Lines candidates = veldrano::compiler::testing::StatementForms();
  const std::vector<Lines> on = ErrorsOfForms(candidates, device, veldrano::compiler::testing::WireEveryPage);
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (on[i].empty() && NeedsAPage(candidates[i])) forms.push_back(candidates[i]);
  EXPECT_GT(forms.size(), 100u);
  const std::vector<Lines> off = ErrorsOfForms(forms, device, nullptr);
  for (std::size_t i = 0; i < forms.size(); ++i) {
    // A cause an earlier form posted (a CCP module not set up is one error,
    // at its first line) is the form's one error on a program of its own.
    const Lines errors = off[i].empty() ? ErrorsOfForms({forms[i]}, device, nullptr).front() : off[i];
    EXPECT_EQ(errors.size(), 1u) << device << " [" << forms[i] << "]" << Listed(errors);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, RefusedForms, ::testing::ValuesIn(kDevices));

// A program with one refused line: the one error of the compile, as listed
// ("" for any text at `line`).
struct OneCause {
  Lines program;
  long line;
  std::string error;
  Configure configure = nullptr;
};

void ExpectOneError(const std::vector<OneCause>& rows, const std::vector<std::string>& devices = {std::begin(kDevices),
                                                                                                  std::end(kDevices)}) {
  for (const OneCause& row : rows)
    for (const std::string& device : devices) {
      SCOPED_TRACE(device + " [" + row.program[static_cast<std::size_t>(row.line)] + "]");
      const Errors errors = CompileErrors(row.program, device, row.configure);
      EXPECT_EQ(errors.count, 1);
      EXPECT_TRUE(errors.elsewhere.empty()) << Listed(errors.elsewhere);
      ASSERT_EQ(errors.at.size(), 1u);
      ASSERT_TRUE(errors.at.contains(row.line)) << Listed(errors.at.begin()->second);
      const Lines& texts = errors.at.at(row.line);
      ASSERT_EQ(texts.size(), 1u) << Listed(texts);
      if (!row.error.empty()) {
        EXPECT_EQ(texts.front(), row.error);
      }
    }
}

const Lines kHead = {"DIM bv AS BYTE", "DIM wv AS WORD", "DIM fl AS BIT", "DIM led AS PORTB 1"};

Lines With(Lines lines) {
  Lines program = kHead;
  program.insert(program.end(), lines.begin(), lines.end());
  return program;
}

// A refused block line still opens or closes its block: its partner is no
// second error, and the balance at the end finds nothing.
TEST(RefusedBlockLines, PartnerIsNoSecondError) {
  ExpectOneError({
      {With({"IF bv = .1", "bv = .2", "END IF"}), 4, "4 -  Not valid, attended -THEN,OR,AND"},
      {With({"IF bv = .1 ' no THEN", "bv = .2", "END IF"}), 4, "4 -  Not valid, attended -THEN,OR,AND"},
      {With({"IF bv = .1 AND", "bv = .2", "END IF"}), 4, "4 -  Not valid, attended -THEN,OR,AND"},
      {With({"IF bv = .1 bv = .2"}), 4, "4 - bv Not valid, attended -THEN,OR,AND"},
      {With({"IF bv = zz THEN", "bv = .2", "END IF"}), 4, "4 - zz  Variable not defined"},
      {With({"IF bv = .1 THEN", "bv = .2", "END IF x"}), 6, "6 - x Error of syntax"},
      {With({"FOR bv = 1 TO .10", "NEXT bv"}), 4, "4 - 1  Variable not defined"},
      {With({"FOR bv = .1 TO zz", "NEXT"}), 4, "4 - zz  Variable not defined"},
      {With({"FOR bv = .1 TO .10 STEP", "NEXT bv"}), 4, ""},
      {With({"FOR print = .1 TO .10", "NEXT print"}), 4, "4 - print  Variable not defined"},
      {With({"FOR fl = .1 TO .5", "NEXT fl"}), 4, "4 -  Variable Bit not admitted in command FOR"},
      {With({"FOR led = .1 TO .5", "NEXT led"}), 4, "4 -  Variable Bit not admitted in command FOR"},
      {With({"FOR bv = .1 TO .5", "FOR wv = .1 TO .70000", "NEXT wv", "NEXT bv"}), 5, "5 - .70000 Constant not valid"},
      {With({"FOR bv = .1 TO .5", "NEXT bv x"}), 5, "5 - x Error of syntax"},
      {With({"DO x", "LOOP"}), 4, "4 - x Error of syntax"},
      {With({"DO", "LOOP UNTIL bv = 5"}), 5, "5 - 5  Variable not defined"},
      {With({"DO", "LOOP WHILE zz < .5"}), 5, "5 - zz  Variable not defined"},
      {With({"DO", "LOOP AGAIN"}), 5, "5 - AGAIN Wrong, attended UNTIL / WHILE"},
  });
}

// The line that is wrong is the one refused: ON TIMER for its time, not the
// TIMER ON below it; SELECT CASE for its variable, not its CASE lines.
TEST(RefusedBlockLines, CauseIsTheLineRefused) {
  ExpectOneError({
      {With({"ON TIMER 0xA INC bv", "TIMER ON"}), 4, "4 - 0xA  Value not managed"},
      {With({"ON TIMER .10 INC bv", "TIMER ON", "TIMER OFF"}), 4, "4 - .10  Value not managed"},
      {With({"ON TIMER", "TIMER ON"}), 4, "4 -   Value not managed"},
      {With({"ON TIMER bv INC bv", "TIMER ON"}), 4, "4 - bv  Value not managed"},
      {With({"SELECT CASE .65", "CASE IS = .1", "bv = .1", "CASE ELSE", "bv = .2", "END SELECT"}), 4,
       "4 - .65 Condition for \"IF\" non valid "},
      {With({"SELECT CASE 'A'", "CASE IS = .65", "bv = .1", "END SELECT"}), 4, "4 - 'A' Condition for \"IF\" non valid "},
      {With({"SELECT CASE zz", "CASE IS = .1", "bv = .1", "END SELECT"}), 4, "4 - zz  Variable not defined"},
      {With({"SELECT CASE fl", "CASE IS = .2", "bv = .1", "END SELECT"}), 5, "5 -  Condition for \"IF\" non valid "},
      {With({"SELECT CASE bv", "CASE .5", "bv = .1", "END SELECT"}), 5, "5 - .5 Error of syntax"},
  });
}

// A statement the chip cannot have is refused before any code is made for
// it: HID INIT with the USB page switched on, on chips without the module.
TEST(RefusedBlockLines, StatementTheChipCannotHaveMakesNoCode) {
  const Configure usb = [](ProjectModel& m) {
    ResetUsbSettings(m);
    m.UsbSettings.Enabled = true;
  };
  ExpectOneError({{With({"HID INIT"}), 4, "4 - HID  Erred configuration of the peripheral one", usb}});
}

// An empty place or a word that is no literal is one error, not one more
// for the operands it shifts.
TEST(RefusedBlockLines, EmptyOperandIsOneError) {
  ExpectOneError({
      {With({"READ , wv"}), 4, ""},
      {With({"ROTATE  LEFT"}), 4, ""},
      {With({"bv =  + bv"}), 4, ""},
      {With({"bv = bv + + bv"}), 4, "4 - +  Variable not defined"},
      {With({"bv = bv AND AND bv"}), 4, "4 - AND  Variable not defined"},
      {With({"bv = bv + bv + + bv"}), 4, "4 - + Operating not managed"},
      {With({"bv = bv +"}), 4, ""},
      {With({"bv = .5x + bv"}), 4, ""},
      {With({"PEEK , bv"}), 4, ""},
  });
}

// An element is judged once however often the line looks it up: a bit
// array's element with a variable index, an index that names no variable.
TEST(RefusedBlockLines, ElementIsJudgedOnce) {
  const Lines arrays = {"DIM fb(10) AS BIT", "DIM tb(10) AS BYTE", "DIM i AS BYTE"};
  const auto program = [&](const std::string& line) {
    Lines lines = arrays;
    lines.push_back(line);
    return With(lines);
  };
  ExpectOneError({
      {program("fb(i) = .1"), 7, "7 - fb(i) Index of variable not admitted"},
      {program("bv = fb(i)"), 7, "7 - fb(i) Index of variable not admitted"},
      {program("fb(i) = fb(i)"), 7, "7 - fb(i) Index of variable not admitted"},
      {program("IF fb(i) = .1 THEN bv = .1"), 7, "7 - fb(i) Index of variable not admitted"},
      {program("bv = bv + tb(zz)"), 7, "7 - zz   Variable not defined"},
      {program("tb(zz) = .1"), 7, "7 - zz   Variable not defined"},
      {program("tb(fl) = .1"), 7, "7 - tb(fl) Index of variable not admitted"},
      {program("fb(zz) = .1"), 7, "7 - zz   Variable not defined"},
  });
}

// A DIM refused because RAM has no room for it still declares its name, kind
// and width: the lines that use it are no further errors. An index past the
// bound as written still is one.
TEST(RefusedBlockLines, DeclarationWithoutRoomKeepsItsName) {
  const Lines uses = {"big(1) = bv", "bv = big(2) + bv", "INC big(3)", "big(i) = big(.4999)"};
  const auto program = [&](const std::string& dim) {
    Lines lines = {"DIM i AS BYTE", dim};
    lines.insert(lines.end(), uses.begin(), uses.end());
    return With(lines);
  };
  ExpectOneError({
      {program("DIM big(.5000) AS BYTE"), 5, "5 - big(.5000) Overflow"},
      {program("DIM big(.5000) AS WORD"), 5, "5 - big(.5000) Overflow"},
      {program("DIM big(.70000) AS LONG"), 5, "5 - big(.70000) Overflow"},
      {With({"DIM big(.5000) AS BIT", "ON big(1)", "TOGGLE big(4000)"}), 4, "4 - big(.5000) Overflow"},
  });
  for (const char* device : kDevices) {
    const Errors errors = CompileErrors(With({"DIM big(.5000) AS BYTE", "bv = big(.5001)"}), device, nullptr);
    EXPECT_EQ(errors.count, 2) << device;
    EXPECT_EQ(errors.at.size(), 2u) << device;
  }
}

// A minus where the second operand goes is no sign: the operand is missing.
TEST(RefusedBlockLines, MinusInOperandPlaceIsOneError) {
  ExpectOneError({
      {With({"bv = bv + - bv"}), 4, "4 - -  Variable not defined"},
      {With({"bv = bv - - .1"}), 4, "4 - -  Variable not defined"},
      {With({"bv = bv * -"}), 4, "4 - -  Variable not defined"},
  });
}

// GET reads a byte into a variable: a constant there, of any form, is one
// error showing it, over SPI and over I2C (the module's master or the
// software one). Plain digits are a name there, as in an assignment.
TEST(RefusedGetPut, GetIntoConstantIsOneError) {
  const Configure spi = [](ProjectModel& m) {
    m.SSp.IC2Enable = 1;
    m.SSp.SSPmode = 0;
    m.SSp.BitAddr = 1;
  };
  const Configure i2c = [](ProjectModel& m) {
    m.SSp.IC2Enable = 1;
    m.SSp.SSPmode = 8;
    m.SSp.IC2devADDR = 10;
    m.SSp.IC2sda = "PORTB,0";
    m.SSp.IC2scl = "PORTB,1";
  };
  const std::string notManaged = LoadText(54);
  std::vector<OneCause> overSpi, overI2c;
  for (const std::string target : {"0x5", ".5", "b'101'", "'A'", "0x"}) {
    overSpi.push_back({With({"GET bv, " + target + ", RC2"}), 4, "4 - " + target + " " + notManaged, spi});
    overI2c.push_back({With({"GET 0x10, " + target}), 4, "4 - " + target + " " + notManaged, i2c});
  }
  overSpi.push_back({With({"GET bv, 5, RC2"}), 4, "4 - 5" + LoadText(6), spi});
  overI2c.push_back({With({"GET 0x10, 5"}), 4, "4 - 5" + LoadText(6), i2c});
  // h'05' is no literal here: its quote begins a comment, after the name h.
  overI2c.push_back({With({"GET 0x10, h'05'"}), 4, "4 - h" + LoadText(6), i2c});
  ExpectOneError(overSpi, {"16F877A", "18F452"});
  ExpectOneError(overI2c);
}

// A software I2C line whose text names no pin, or one pin for both lines, is
// one error of the project, as an empty one is: the bus is off for the
// compile, none of its library is made, and each GET and PUT is refused at
// its own line. So is a pin the chip has not (past its port's pins) or
// cannot drive (an input-only pin). A text on a port the chip lacks stays
// that port's error; a pin without a direction bit is one error too.
TEST(RefusedGetPut, SoftwareI2cLineThatNamesNoPinIsOneProjectError) {
  struct Row {
    std::string device, scl, sda, project, statement;
  };
  const std::string off = " " + LoadText(19);
  const std::string noPin = " - I2C - " + LoadText(19);
  const std::string noGpio = "I2C set up on GPIO, a port the 16F628A lacks";
  const std::string noDirection = " - I2C - " + LoadText(74);
  const std::vector<Row> rows = {
      {"16F628A", "", "PORTB,0", "I2C set up with a pin left empty", off},
      {"16F628A", "PORT", "PORTB,0", noPin, off},
      {"16F628A", "PORTB,9", "PORTB,0", noPin, off},
      {"16F628A", "RB1", "PORTB,0", noPin, off},
      {"16F628A", "PORTB1", "PORTB,0", noPin, off},
      {"16F628A", "PORTB,1", "PORTB,", noPin, off},
      {"16F628A", "PORTB,1", "PORTB,0 ", noPin, off},
      {"16F84A", "PORTB,1", "PORTB,01", noPin, off},
      {"12F675", "GPIO", "GPIO,0", noPin, off},
      {"12F675", "GPIO,1", "GPIO.0", noPin, off},
      {"16F628A", "PORTB,1", "portb,1", noPin, off},
      {"12F675", "GPIO,2", "GPIO,2", noPin, off},
      {"12F675", "GPIO,3", "GPIO,0", noPin, off},
      {"12F675", "GPIO,1", "gpio,3", noPin, off},
      {"12F675", "GPIO,6", "GPIO,0", noPin, off},
      {"16F628A", "PORTA,5", "PORTB,0", noPin, off},
      {"16F628A", "PORTB,1", "PORTA,5", noPin, off},
      {"16F84A", "PORTB,1", "PORTA,6", noPin, off},
      {"16F84A", "PORTA,7", "PORTB,0", noPin, off},
      {"16F628A", "GPIO", "PORTB,0", noGpio, ""},
      // The 12-bit core's ports have no direction registers to drive the lines with.
      {"16F54", "PORTB,0", "PORTB,1", noDirection, off},
      {"12F508", "GPIO,0", "GPIO,1", noDirection, off},
      {"10F200", "GPIO,0", "GPIO,1", noDirection, off},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.device + " [" + row.scl + "] [" + row.sda + "]");
    const Errors errors = CompileErrors({"DIM bv AS BYTE", "GET 0x10, bv", "PUT 0x10, bv"}, row.device,
                                        [&](ProjectModel& m) {
                                          m.SSp.IC2Enable = 1;
                                          m.SSp.SSPmode = 8;
                                          m.SSp.IC2devADDR = 10;
                                          m.SSp.IC2scl = row.scl;
                                          m.SSp.IC2sda = row.sda;
                                        },
                                        SettingsFile::Unsaved);  // a saved line text loses its spaces
    EXPECT_EQ(errors.elsewhere, Lines{row.project});
    const auto at = [&](long line, const char* keyword) {
      const std::string shown = row.statement.empty() ? row.project : keyword + row.statement;
      return Lines{std::to_string(line) + " - " + shown};
    };
    EXPECT_EQ(errors.at, (std::map<long, Lines>{{1, at(1, "GET")}, {2, at(2, "PUT")}}));
    EXPECT_EQ(errors.count, 3);
  }
}

// In an SPI mode the module's own pins carry the bus: the texts of the
// software I2C lines are not looked at, even both on one pin.
TEST(RefusedGetPut, SpiModeLeavesTheSoftwareI2cPinTextsAlone) {
  for (const std::string sda : {"PORTB,1", "portb,1"}) {
    SCOPED_TRACE(sda);
    const Errors errors = CompileErrors({"DIM bv AS BYTE", "PUT bv, bv, RB3", "GET bv, bv, RB3"}, "16F88",
                                        [&](ProjectModel& m) {
                                          m.SSp.IC2Enable = 1;
                                          m.SSp.SSPmode = 0;
                                          m.SSp.BitAddr = 1;
                                          m.SSp.IC2scl = "PORTB,1";
                                          m.SSp.IC2sda = sda;
                                        });
    EXPECT_EQ(errors.count, 0) << Listed(errors.elsewhere);
  }
}

// A source saved with a UTF-8 byte-order mark compiles as without it.
TEST(RefusedBlockLines, ByteOrderMarkIsSkipped) {
  for (const Lines& program : {Lines{"\xEF\xBB\xBF" "DIM x AS BYTE", "x = .1"},
                               Lines{"\xEF\xBB\xBF' a comment first", "DIM x AS BYTE", "x = .1"}})
    for (const char* device : kDevices) {
      const Errors errors = CompileErrors(program, device, nullptr);
      EXPECT_EQ(errors.count, 0) << device << Listed(errors.elsewhere);
      EXPECT_TRUE(errors.at.empty()) << device;
    }
}

}  // namespace
