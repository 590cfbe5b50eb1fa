// Places that need a port pin take a pin or a name DIM gave one, and nothing
// else; a byte index after a constant is refused in every place of an
// assignment. Each refusal is one error at its line.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;

namespace {

using Lines = std::vector<std::string>;

// The diagnostics of a compile by line: "12 - token text" under 12.
std::map<long, Lines> DiagnosticsByLine(const Lines& diagnostics) {
  std::map<long, Lines> byLine;
  const std::regex numbered(R"(^(\d+) - )");
  for (const std::string& d : diagnostics) {
    std::smatch m;
    if (std::regex_search(d, m, numbered)) byLine[std::stol(m[1])].push_back(d);
  }
  return byLine;
}

struct Program {
  Lines source;
  std::map<long, std::string> expected;  // line -> its one diagnostic; other lines have none

  long Add(const std::string& line) {
    source.push_back(line);
    return static_cast<long>(source.size()) - 1;
  }
  void Refused(const std::string& line, const std::string& token, int text) {
    const long at = Add(line);
    expected[at] = std::to_string(at) + " - " + token + LoadText(text);
  }
};

void ExpectOneErrorEachAtItsLine(const Program& p, const std::string& device,
                                 const std::function<void(ProjectModel&)>& configure = {}) {
  SCOPED_TRACE(device);
  CompileFixture f(p.source, -1, device);
  if (configure) configure(*f.model);
  ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  const std::map<long, Lines> byLine = DiagnosticsByLine(f.diagnostics.lines);
  for (const auto& [line, text] : p.expected) {
    const auto found = byLine.find(line);
    EXPECT_EQ(found == byLine.end() ? Lines{} : found->second, Lines{text}) << p.source[static_cast<std::size_t>(line)];
  }
  for (const auto& [line, texts] : byLine)
    EXPECT_TRUE(p.expected.contains(line)) << p.source[static_cast<std::size_t>(line)] << ": " << texts.front();
}

// ---- Pin places

constexpr int kNotABit = 45;      // " Variable Bit not defined"
constexpr int kBitNoPin = 39;     // " Variable Bit not defined as pin of port"
constexpr int kReverseNoPin = 68; // " Variable bit correctly defined not"

struct PinPlace {
  const char* form;  // # stands for the pin
  int notPin;        // the text of an operand that is no pin
  int bitNoPin;      // the text of a bit that is no pin
};

// Every place of the statement table that names a pin (PWM on a chip without
// a CCP module and the SPI chip select are read by their checks).
const PinPlace kTablePinPlaces[] = {
    {"PULSEIN # 1 v", kNotABit, kNotABit},
    {"PULSEOUT # 0 .20", kNotABit, kNotABit},
    {"SOUND # 1000 500000", kNotABit, kNotABit},
    {"REVERSE #", kReverseNoPin, kReverseNoPin},
    {"REVERSE RB2 & #", kReverseNoPin, kReverseNoPin},
};
const PinPlace kSoftwarePwm = {"PWM # 10000 v", kNotABit, kBitNoPin};
const PinPlace kSpiChipSelect[] = {{"GET .5, v, #", kNotABit, kNotABit}, {"PUT .5, v, #", kNotABit, kNotABit}};

// What stands in a pin place: the operands that are no pin, and whether each is a bit.
struct NotAPin {
  const char* operand;
  bool bit;
};
const NotAPin kNotPins[] = {{"fl", true},  {"flags(1)", true}, {"GIE", true},   {"v", false},
                            {"wv", false}, {".5", false},      {"0x1", false}, {"'A'", false}};

std::string Replace(std::string form, const std::string& operand) {
  return form.replace(form.find('#'), 1, operand);
}

bool EightPins(const std::string& device) { return device == "12F675"; }
bool HasCcp(const std::string& device) { return device != "16F84A" && device != "12F675"; }
bool HasSpi(const std::string& device) { return device == "16F877A" || device == "18F452"; }

void AddPlace(Program& p, const PinPlace& place, const std::string& device) {
  std::string form = place.form;
  if (EightPins(device) && form.find("RB2") != std::string::npos) form.replace(form.find("RB2"), 3, "GP2");
  p.Add(Replace(form, EightPins(device) ? "GP1" : "RB1"));
  p.Add(Replace(form, "led"));
  for (const NotAPin& n : kNotPins)
    p.Refused(Replace(form, n.operand), n.operand, n.bit ? place.bitNoPin : place.notPin);
}

TEST(PinPlaces, APinOrItsDimNameOnlyEachOtherOperandOneErrorAtItsLine) {
  for (const char* device : {"16F84A", "16F628A", "12F675", "16F877A", "18F452"}) {
    const bool eight = EightPins(device);
    Program p;
    for (const char* line : {"DIM v AS BYTE", "DIM wv AS WORD", "DIM fl AS BIT", "DIM flags(4) AS BIT"}) p.Add(line);
    p.Add(eight ? "DIM led AS GPIO 1" : "DIM led AS PORTB 1");
    p.Add("v = .30");
    for (const PinPlace& place : kTablePinPlaces) AddPlace(p, place, device);
    if (!HasCcp(device)) AddPlace(p, kSoftwarePwm, device);
    if (HasSpi(device))
      for (const PinPlace& place : kSpiChipSelect) AddPlace(p, place, device);
    ExpectOneErrorEachAtItsLine(p, device, [&](ProjectModel& m) {
      m.PwmSettings.PWMresa = 100;
      if (!HasSpi(device)) return;
      m.SSp.IC2Enable = 1;
      m.SSp.SSPmode = 2;  // SPI master
    });
  }
}

// A new place of the table that names a pin comes into the test above.
TEST(PinPlaces, TheTestNamesEveryPinPlaceOfTheStatementTable) {
  std::set<std::string> named;
  for (const PinPlace& place : kTablePinPlaces) {
    const std::string form = place.form;
    named.insert(form.substr(0, form.find(' ')));
  }
  for (const StatementRow& row : StatementTable())
    for (const StatementCase& sub : row.cases)
      for (const OperandForm& form : sub.operands)
        for (const Operand& o : form.operands)
          if (o.kind == OperandKind::Pin || o.kind == OperandKind::Pins)
            for (std::string_view keyword : row.keywords)
              EXPECT_TRUE(named.contains(vb::UCase(std::string(keyword)))) << keyword;
}

// ---- A byte index after a constant

TEST(ConstantByteIndex, RefusedWithFortyInEveryPlaceForEveryTargetWidth) {
  Program p;
  for (const char* line : {"DIM x AS BYTE", "DIM y AS BYTE", "DIM wd AS WORD", "DIM lv AS LONG"}) p.Add(line);
  for (const char* target : {"x", "wd", "lv"}) {
    const std::string t = target;
    for (const char* constant : {".5", "0x1234", "0x123456", "b'1'", "'A'"}) {
      const std::string k = constant;
      for (const char* index : {"0", "1", "2"}) {
        const std::string i = index;
        p.Refused(t + " = " + k + " " + i, i, 40);
        for (const char* op : {"+", "-", "AND", "IOR", "XOR", "*"}) {
          p.Refused(t + " = " + k + " " + i + " " + op + " y", i, 40);
          p.Refused(t + " = y " + op + " " + k + " " + i, i, 40);
        }
      }
    }
    // A byte of a variable stays a byte.
    p.Add(t + " = wd 1");
    p.Add(t + " = lv 2 + wd 0");
    p.Add(t + " = .5 + wd 1");
  }
  for (const char* device : {"16F877A", "18F452"}) ExpectOneErrorEachAtItsLine(p, device);
}

}  // namespace

// ---- Written as a user writes: tabs, comments after the statement, the
// keyword in any case, the assignment after THEN.
namespace {

TEST(ConstantByteIndex, RefusedWithCommentsAndTabsAndAfterThen) {
  Program p;
  for (const char* line : {"DIM x AS BYTE", "DIM wd AS WORD", "DIM lv AS LONG"}) p.Add(line);
  p.Refused("\twd = 0x1234 1\t' the high byte?", "1", 40);
  p.Refused("\tlv = .5 2\t\t' comment", "2", 40);
  p.Refused("\tx = 0x0C 0 ' comment", "0", 40);
  p.Refused("\tx = b'1100' 1", "1", 40);
  p.Refused("IF x = .1 THEN wd = 0x1234 1", "1", 40);
  p.Add("\twd = 0x1234\t' whole");
  p.Add("\tx = wd 1 ' a byte of a variable");
  for (const char* device : {"16F628A", "12F675", "16F877A", "18F452"}) ExpectOneErrorEachAtItsLine(p, device);
}

TEST(PinPlaces, RefusedWithTabsCommentsAndLowerCase) {
  for (const char* device : {"16F84A", "16F628A", "16F877A", "18F452"}) {
    Program p;
    for (const char* line : {"DIM v AS BYTE", "DIM fl AS BIT", "DIM led AS PORTB 1"}) p.Add(line);
    p.Add("\tpulsein led 1 v\t' a pin alias");
    p.Add("\tPULSEOUT rb1 0 .20 ' a pin in lower case");
    p.Refused("\tpulsein fl 1 v\t' a RAM bit", "fl", kNotABit);
    p.Refused("\tPulseOut v 0 .20 ' a byte", "v", kNotABit);
    p.Refused("\tsound .5 1000 500000", ".5", kNotABit);
    ExpectOneErrorEachAtItsLine(p, device);
  }
}

}  // namespace
