// The run matrix: every form of the statement table (each keyword and each
// sub-case on token 1) on each device class, with each library variant the
// chip takes. A cell is either refused with a diagnostic at its statement's
// line, or built and run on the simulator with a model judging what the
// statement did. A cell that builds and has no run fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/project/texts/text_table.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;

// The USB chip, for the HID statement only.
const Chip kUsbChip{"18F4550", "PORTB", "RB", 1};

// ---- Forms that only ever get a message or a refusal: an unknown
// sub-command, the replaced commands.

std::map<std::string, Variants> RefusedRuns() {
  std::map<std::string, Variants> runs;
  const Run none = nullptr;
  runs["USART *"] = Everywhere({">USART SPEAK"}, none, {}, 56);
  runs["MATRIX *"] = Everywhere({">MATRIX SPEAK"}, none, {}, 19);
  runs["GLCD *"] = Everywhere({">GLCD SPEAK"}, none, {}, 19);
  runs["TIMER *"] = Everywhere({">TIMER SPEAK"}, none, {}, 54);
  // RX and TX were replaced: a message at the line and no code.
  for (const char* k : {"RX", "TX"})
    runs[k] = Everywhere({"DIM y AS BYTE", "y = .1", std::string(">") + k + " y", "y = .2"}, [k](Cell& c) {
      const std::string message = "2 - " + std::string(k) + " " + LoadText(523);
      EXPECT_NE(std::find(c.build.diagnostics.begin(), c.build.diagnostics.end(), message), c.build.diagnostics.end())
          << ::testing::PrintToString(c.build.diagnostics);
      Values({{"y", 2}})(c);
    });
  // END alone writes nothing: the program goes on.
  runs["END *"] = Everywhere({"DIM y AS BYTE", "y = .1", ">END", "y = .2"}, Values({{"y", 2}}));
  // A FUNCTION block is compiled into no code: the lines after it run.
  runs["END FUNCTION"] = Everywhere({"DIM y AS BYTE", "y = .1", "FUNCTION twice ( a ) AS BYTE", "y = .9",
                                     ">END FUNCTION", "y = y + .1"},
                                    Values({{"y", 2}}));
  return runs;
}

// ---- Every run, by form.

const std::map<std::string, Variants>& Runs() {
  static const std::map<std::string, Variants> runs = [] {
    std::map<std::string, Variants> all;
    for (const auto& part : {FlowRuns(), PinRuns(), LcdRuns(), UsartRuns(), OneWireRuns(), OnChipRuns(), PortDeviceRuns(), GlcdRuns(),
                              RefusedRuns()})
      all.insert(part.begin(), part.end());
    all["GET"] = all["PUT"] = I2cVariants;
    all["HID SEND"] = all["HID RECEIVE"] = all["HID *"] = Hid();
    all["PULSEIN"] = With(all["PULSEIN"], BitInPinPlace("PULSEIN fl 1 v", 45));
    all["PULSEOUT"] = With(all["PULSEOUT"], BitInPinPlace("PULSEOUT fl 1 .20", 45));
    all["SOUND"] = With(all["SOUND"], BitInPinPlace("SOUND fl, 2000, 20000", 45));
    return all;
  }();
  return runs;
}

// ---- The forms of the statement table: keyword and token 1 upper-cased,
// "KEYWORD *" for the case that takes any other token 1 of a row with named
// cases.

std::vector<std::string> Forms() {
  std::vector<std::string> forms;
  for (const StatementRow& row : StatementTable())
    for (std::string_view keyword : row.keywords)
      for (const StatementCase& sub : row.cases) {
        std::string form = vb::UCase(std::string(keyword));
        if (!sub.token1.empty()) form += " " + std::string(sub.token1);
        else if (row.cases.size() > 1) form += " *";
        forms.push_back(form);
      }
  return forms;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char ch : info.param) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : ch == '*' ? 'X' : '_';
  return name;
}

const std::set<std::string> kRefusedEverywhere = {"USART *", "MATRIX *", "GLCD *", "TIMER *", "EPWM"};

bool UsesHid(const std::string& form) { return form.rfind("HID", 0) == 0; }

class RunMatrix : public ::testing::TestWithParam<std::string> {};

TEST_P(RunMatrix, EveryCellIsRefusedAtItsLineOrRunsRight) {
  const std::string form = GetParam();
  const auto found = Runs().find(form);
  ASSERT_NE(found, Runs().end()) << form << ": the matrix has no program for this form";
  std::string summary;  // each cell: run or refused
  int runs = 0;
  Lines refusal;  // the diagnostics of a refused cell
  std::vector<Chip> chips(std::begin(kChips), std::end(kChips));
  if (UsesHid(form)) chips.push_back(kUsbChip);
  for (const Chip& chip : chips) {
    for (Variant v : found->second(chip)) {
      const std::string cell = form + " on " + chip.name + (v.name.empty() ? "" : " (" + v.name + ")");
      SCOPED_TRACE(cell);
      std::set<long> tested;
      for (std::size_t i = 0; i < v.program.size(); ++i)
        if (!v.program[i].empty() && v.program[i][0] == '>') {
          v.program[i].erase(0, 1);
          tested.insert(static_cast<long>(i));
        }
      if (std::find(v.program.begin(), v.program.end(), "done:") == v.program.end())
        v.program.insert(v.program.end(), {"done:", "GOTO done"});
      std::string folder = cell;
      std::replace_if(folder.begin(), folder.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      CellBuild b = BuildCell(v.program, chip.name, veldrano::compiler::testing::TestFolder("run_matrix") / folder,
                              v.wire);
      summary += " " + std::string(chip.name) + (v.name.empty() ? "" : "/" + v.name) + (b.Refused() ? ":refused" : ":run");
      if (b.Refused()) {
        refusal = b.diagnostics;
        const bool mayRefuse = !v.run || v.name.starts_with("no_") || v.refusedOn.contains(chip.name);
        EXPECT_TRUE(mayRefuse) << cell << " refused where it should run:\n" << ::testing::PrintToString(b.diagnostics);
        EXPECT_EQ(veldrano::compiler::testing::RefusalFault(b, tested, v.refusal), "")
            << cell << ":\n" << ::testing::PrintToString(b.diagnostics);
        continue;
      }
      ASSERT_EQ(b.assemblerErrors, "") << cell << " builds but does not assemble";
      if (!v.run) {
        ADD_FAILURE() << cell << " builds and has no run";
        continue;
      }
      LoadFactoryCalibration(*b.sim);
      Cell c{chip, b};
      v.run(c);
      ++runs;
    }
  }
  std::cout << "[ matrix   ] " << form << ":" << summary << "\n";
  // A form that only ever gets refused: an unknown word, or a module that
  // none of the chips has.
  if (!kRefusedEverywhere.contains(form)) {
    EXPECT_GT(runs, 0) << form << " runs on no chip:\n" << ::testing::PrintToString(refusal);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, RunMatrix, ::testing::ValuesIn(Forms()), TestName);

// The judging itself. A refused cell passes with the number its variant
// names at its line, and fails with another number or at another line.
TEST(RunMatrixJudging, ARefusalIsJudgedByItsNumber) {
  const CellBuild b = BuildCell({"DIM y AS BYTE", "SUB TICK", "END SUB"}, "16F877A",
                                veldrano::compiler::testing::TestFolder("run_matrix") / "judging_refusal", nullptr);
  ASSERT_TRUE(b.Refused());
  EXPECT_EQ(veldrano::compiler::testing::RefusalFault(b, {1}, 45), "");
  EXPECT_NE(veldrano::compiler::testing::RefusalFault(b, {1}, 67), "");
  EXPECT_NE(veldrano::compiler::testing::RefusalFault(b, {0}, 45), "");
}

// A handler cell passes when each overflow enters the handler once and END
// SUB clears the flag; with the clearing taken out of the program it fails.
TEST(RunMatrixJudging, AHandlerThatLeavesItsFlagRaisedFails) {
  const Chip chip = kChips[3];  // 16F877A
  Variant v = FlowRuns()["SUB"](chip).front();
  for (std::string& line : v.program)
    if (!line.empty() && line[0] == '>') line.erase(0, 1);
  CellBuild b = BuildCell(v.program, chip.name,
                          veldrano::compiler::testing::TestFolder("run_matrix") / "judging_handler", v.wire);
  ASSERT_FALSE(b.Refused());
  ASSERT_EQ(b.assemblerErrors, "");
  EXPECT_EQ(TimerHandlerFault(*b.sim, "T0IF"), "");
  // bcf INTCON,T0IF (01 00bb bfff ffff) after the handler's label becomes a nop.
  constexpr uint16_t kClearFlag = 0x1000 | (2 << 7) | 0x0B;
  const uint32_t handler = b.sim->LabelAddress("LABEL_T0IF");
  uint32_t at = handler;
  while (at < handler + 64 && b.sim->ProgramWord(at) != kClearFlag) ++at;
  ASSERT_LT(at, handler + 64) << "no bcf INTCON,T0IF in the handler";
  b.sim->LoadWords(at, {0x0000});
  b.sim->Reset();
  EXPECT_NE(TimerHandlerFault(*b.sim, "T0IF"), "");
}

}  // namespace
