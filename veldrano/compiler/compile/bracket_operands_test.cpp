// Operands with brackets in every short arrangement, in the operand places of
// a few statements: the compile runs to its totals and each such line has an
// error of its own line.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"

namespace veldrano::compiler {
namespace {

// Every string of one to three pieces from "(", ")", a name and a digit that
// holds a bracket. "bb()" is left out: a name with empty brackets is the whole
// array of the HID statement.
std::vector<std::string> BracketPatterns() {
  const std::vector<std::string> pieces = {"(", ")", "bb", "1"};
  std::vector<std::string> patterns, shorter = {""};
  for (int length = 1; length <= 3; ++length) {
    std::vector<std::string> longer;
    for (const std::string& head : shorter) {
      for (const std::string& piece : pieces) longer.push_back(head + piece);
    }
    for (const std::string& p : longer) {
      if (p.find_first_of("()") != std::string::npos && p != "bb()") patterns.push_back(p);
    }
    shorter = longer;
  }
  return patterns;
}

TEST(BracketOperands, EveryArrangementIsAnErrorOfItsLineOnEveryDeviceClass) {
  const std::vector<std::string> statements = {"x1 = %", "% = x1", "x1 = x1 + %", "INC %", "PRINT %"};
  std::vector<std::string> source = {"DIM x1 AS BYTE", "DIM bb AS BYTE", "DIM arr(4) AS BYTE"};
  const std::size_t first = source.size();
  for (const std::string& pattern : BracketPatterns()) {
    for (std::string line : statements) source.push_back(line.replace(line.find('%'), 1, pattern));
  }
  // A line of its own that opens with the brackets.
  source.push_back("1");
  source.push_back(")( =");
  ASSERT_GT(source.size(), 300u);

  for (const char* device : {"16F877A", "18F452", "12F675"}) {
    SCOPED_TRACE(device);
    testing::CompileFixture f(source, -1, device);
    const CompileResult result = CompileProject(*f.compiler);
    ASSERT_EQ(result.outcome, CompileOutcome::Completed);
    std::set<long> linesWithErrors;
    for (std::size_t i = 0; i < f.diagnostics.lines.size(); ++i) {
      const auto& line = f.diagnostics.lineNumbers[i];
      if (!line) continue;
      linesWithErrors.insert(*line);
      EXPECT_EQ(f.diagnostics.lines[i].rfind(std::to_string(*line) + " - ", 0), 0u) << f.diagnostics.lines[i];
    }
    for (std::size_t i = first; i < source.size(); ++i) {
      EXPECT_TRUE(linesWithErrors.contains(static_cast<long>(i))) << i << ": " << source[i];
    }
    EXPECT_GE(result.errorCount, static_cast<int32_t>(source.size() - first));
  }
}

// Text glued after an element's bracket makes no operand of the element:
// b1(2)x beside an array b1x is not b1x's element 2. In every statement that
// takes an element it is the line's one error, the one a bracket after the
// bracket gets; written with nothing glued the line builds.
TEST(BracketOperands, TextGluedAfterTheBracketIsTheOneErrorOfItsLine) {
  // The lines of a statement, % for the element.
  const std::vector<std::string> statements[] = {
      {"r = %"},
      {"% = r"},
      {"r = % + r"},
      {"r = r - %"},
      {"IF % = r THEN", "END IF"},
      {"IF r <> % THEN INC r"},
      {"IF r = .1 THEN r = %"},
      {"SELECT CASE %", "CASE IS = .1", "END SELECT"},
      {"SELECT CASE r", "CASE IS = %", "END SELECT"},
      {"FOR r = % TO .5", "NEXT"},
      {"FOR r = .1 TO %", "NEXT"},
      {"FOR % = .1 TO .5", "NEXT"},
      {"DO", "LOOP UNTIL % = .1"},
      {"POKE %, r"},
      {"POKE r, %"},
      {"PEEK r, %"},
      {"INC %"},
      {"DEC %"},
  };
  const std::vector<std::string> declarations = {"DIM b1(5) AS BYTE", "DIM b1x(5) AS BYTE", "DIM r AS BYTE"};
  for (const char* device : {"16F877A", "16F628A"}) {
    for (const auto& statement : statements) {
      // A sign glued to the bracket joins the element and what follows into
      // one word, as it joins two plain variables (r+r): read as an operand
      // it would be the address sum b1+r+2.
      for (const std::string element : {"b1(2)", "b1(2)x", "b1(2).3", "b1(r)x", "b1(2)+r", "b1(2)-.1", "b1(r)*r"}) {
        std::vector<std::string> source = declarations;
        long at = 0;
        for (std::string line : statement) {
          if (const std::size_t p = line.find('%'); p != std::string::npos) {
            line.replace(p, 1, element);
            at = static_cast<long>(source.size());
          }
          source.push_back(line);
        }
        SCOPED_TRACE(std::string(device) + ": " + source[at]);
        testing::CompileFixture f(source, -1, device);
        const CompileResult result = CompileProject(*f.compiler);
        ASSERT_EQ(result.outcome, CompileOutcome::Completed);
        if (element == "b1(2)") {
          EXPECT_EQ(result.errorCount, 1) << f.diagnostics.lines.front();
          continue;
        }
        ASSERT_GE(f.diagnostics.lines.size(), 1u);
        EXPECT_EQ(f.diagnostics.lines.front(), std::to_string(at) + " - " + element + "   Variable not defined");
        EXPECT_EQ(f.diagnostics.lineNumbers.front(), std::optional<long>(at));
        EXPECT_EQ(result.errorCount, 2) << "one error and the total's line";
      }
    }
    // Items joined by "&": an "&" glued to the bracket is no joint.
    const bool portB = std::string(device) == "16F628A";
    const struct {
      const char* statement;
      std::function<void(ProjectModel&)> setUp;
    } lists[] = {
        {"PRINT ",
         [portB](ProjectModel& m) {
           m.LcdSettings.Cek5 = {0, 0, 0, 0, 1};
           m.PinAssignment[0] = portB ? "PORTA,0" : "PORTD,0";
           m.PinAssignment[2] = portB ? "PORTA,2" : "PORTD,2";
           m.PinAssignment[3] = portB ? "PORTB4/7" : "PORTD4/7";
           m.LcdLineAddress = {"0", "64", "20", "84", "10000"};
         }},
        {"USART SEND ",
         [portB](ProjectModel& m) {
           m.Rs232Settings = {true, portB ? "PORTB,1" : "PORTC,7", portB ? "PORTB,2" : "PORTC,6", "9600"};
         }},
        {"DISPLAYEX ",
         [](ProjectModel& m) {
           m.DisplaySettings.DispEnable = 1;
           m.DisplaySettings.COB6 = {"PORTB,0", "PORTB,1", "PORTB,2", ""};
           m.DisplaySettings.TEXT5 = "500000";
         }},
    };
    for (const auto& list : lists) {
      const struct {
        const char* items;
        const char* glued;  // the word refused, or none
      } forms[] = {{"b1(2) & r", ""}, {"b1(2)&r", "b1(2)&r"}, {"b1(2)+r & r", "b1(2)+r"}, {"r & b1(2)x", "b1(2)x"}};
      for (const auto& form : forms) {
        SCOPED_TRACE(std::string(device) + ": " + list.statement + form.items);
        testing::CompileFixture f({"DIM b1(5) AS BYTE", "DIM r AS BYTE", std::string(list.statement) + form.items}, -1, device);
        list.setUp(*f.model);
        ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
        const std::vector<std::string> expected =
            *form.glued == '\0'
                ? std::vector<std::string>{"Total errors = 0", "Total messages = 0"}
                : std::vector<std::string>{"2 - " + std::string(form.glued) + "   Variable not defined",
                                           "Total errors = 1", "Total messages = 0"};
        EXPECT_EQ(f.diagnostics.lines, expected);
      }
    }
    // An element of a bit array, which TOGGLE takes.
    for (const std::string element : {"bits(2)", "bits(2)x"}) {
      testing::CompileFixture f({"DIM bits(15) AS BIT", "TOGGLE " + element}, -1, device);
      ASSERT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
      const std::vector<std::string> expected =
          element == "bits(2)" ? std::vector<std::string>{} : std::vector<std::string>{"1 - bits(2)x   Variable not defined"};
      EXPECT_EQ(std::vector<std::string>(f.diagnostics.lines.begin(), f.diagnostics.lines.end() - 2), expected)
          << device << " " << element;
    }
  }
}

}  // namespace
}  // namespace veldrano::compiler
