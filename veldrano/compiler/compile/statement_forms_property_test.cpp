// Over the statement table: every form of a statement that acts, written
// with each literal form, a malformed literal, a bit, a pin alias, an
// element, an undeclared name, a missing and an extra operand in each
// operand place. Every form the compiler takes with no diagnostic at its
// line emits code for that line, and the program of all of them assembles.
// One compile and one assembly per device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "halvoren_runner.h"
#include "tests/support/test_folder.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/statement_forms_test_support.h"
#include "veldrano/compiler/compile/statement_pages_test_support.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/keypad_codes.h"
#include "veldrano/toolchain/assembler_outputs.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using Lines = std::vector<std::string>;

using veldrano::compiler::testing::kDeclarations;
using veldrano::compiler::testing::StatementForms;
using veldrano::compiler::testing::WireAddOns;
using veldrano::compiler::testing::WireEveryPage;

class StatementFormsProperty : public ::testing::TestWithParam<const char*> {};

// The program of the forms, each after a label of its own; the diagnostics
// name the forms' lines.
struct FormsProgram {
  std::unique_ptr<veldrano::compiler::testing::CompileFixture> fixture;
  std::set<std::size_t> refused;  // forms with a diagnostic at their line
};

FormsProgram CompileForms(const std::string& device, const Lines& forms) {
  Lines source = kDeclarations;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    source.push_back("P_" + std::to_string(i) + ":");
    source.push_back(forms[i]);
  }
  FormsProgram p{std::make_unique<veldrano::compiler::testing::CompileFixture>(source, -1, device), {}};
  WireAddOns(*p.fixture->model);
  EXPECT_EQ(CompileProject(*p.fixture->compiler).outcome, CompileOutcome::Completed);
  const std::regex numbered(R"(^(\d+) )");  // "12 - token text" or "12  text"
  for (const std::string& d : p.fixture->diagnostics.lines) {
    std::smatch m;
    if (!std::regex_search(d, m, numbered)) continue;
    const std::size_t line = std::stoul(m[1]);
    if (line >= kDeclarations.size()) p.refused.insert((line - kDeclarations.size()) / 2);
  }
  return p;
}

TEST_P(StatementFormsProperty, EveryAcceptedFormEmitsCodeAndAssembles) {
  const std::string device = GetParam();
  const Lines candidates = StatementForms();
  ASSERT_GT(candidates.size(), 500u);
  // The forms taken alone on their line: then the program of them only.
  const FormsProgram first = CompileForms(device, candidates);
  Lines forms;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (!first.refused.contains(i)) forms.push_back(candidates[i]);
  EXPECT_GT(forms.size(), 100u);
  const FormsProgram second = CompileForms(device, forms);
  const veldrano::compiler::testing::CompileFixture& f = *second.fixture;
  // A form refused on a program of its own as well has its cause posted at
  // an earlier form (a CCP module not set up is one error, at its first line).
  const auto refusedAlone = [&](std::size_t i) { return CompileForms(device, {forms[i]}).refused.contains(0); };
  for (std::size_t i : second.refused)
    if (!refusedAlone(i)) ADD_FAILURE() << device << ": [" << forms[i] << "] refused beside the others";

  // Each form's code: the instructions between its label and the next.
  const Lines& program = f.Asm();
  std::map<std::size_t, std::size_t> labelAt;  // program line -> form
  std::vector<int> instructions(forms.size(), 0);
  long current = -1;
  for (std::size_t i = 0; i < program.size(); ++i) {
    const std::string& l = program[i];
    if (l.rfind("LABEL_P_", 0) == 0) {
      current = std::stol(l.substr(8));
      labelAt[i] = static_cast<std::size_t>(current);
      continue;
    }
    const std::string text = vb::Trim(l);
    if (current >= 0 && !l.empty() && (l[0] == ' ' || l[0] == '\t') && !text.empty() && text[0] != ';')
      ++instructions[static_cast<std::size_t>(current)];
  }
  for (std::size_t i = 0; i < forms.size(); ++i)
    if (instructions[i] == 0 && !second.refused.contains(i) && !refusedAlone(i))
      ADD_FAILURE() << device << ": [" << forms[i] << "] builds nothing";

  // The program of every accepted form assembles; an error names its form.
  const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("statement_forms") / device;
  const qorsim::Assembly run =
      qorsim::RunHalvoren(CopyWithProgram(f, folder, program), ui::AssemblerArguments(device, ""));
  const std::string errors = common::ReadFileBytes(run.errorFile).value_or("");
  const std::regex errorLine(R"(Error\[\d+\]\s+\S+\s+(\d+)\s*:([^\r\n]*))");
  for (auto it = std::sregex_iterator(errors.begin(), errors.end(), errorLine); it != std::sregex_iterator(); ++it) {
    const std::size_t at = std::stoul((*it)[1]) - 1;
    auto form = labelAt.upper_bound(at);
    const std::string which = form == labelAt.begin() ? std::string("(outside the forms)") : forms[std::prev(form)->second];
    ADD_FAILURE() << device << ": [" << which << "] stops the assembler:" << (*it)[2];
  }
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Devices, StatementFormsProperty, ::testing::Values("16F877A", "18F452"));

// ---- Each form taken with the pages set up, compiled again with them off.

// The forms' lines that got a diagnostic, each form after a label of its own.
std::set<std::size_t> RefusedForms(const std::string& device, const Lines& forms,
                                   const std::function<void(ProjectModel&)>& configure, long* errors = nullptr) {
  Lines source = kDeclarations;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    source.push_back("P_" + std::to_string(i) + ":");
    source.push_back(forms[i]);
  }
  veldrano::compiler::testing::CompileFixture f(source, -1, device);
  if (configure) configure(*f.model);
  EXPECT_EQ(CompileProject(*f.compiler).outcome, CompileOutcome::Completed);
  if (errors) *errors = f.compiler->records.ErrorCount;
  std::set<std::size_t> refused;
  const std::regex numbered(R"(^(\d+) )");
  for (const std::string& d : f.diagnostics.lines) {
    std::smatch m;
    if (!std::regex_search(d, m, numbered)) continue;
    const std::size_t line = std::stoul(m[1]);
    if (line >= kDeclarations.size()) refused.insert((line - kDeclarations.size()) / 2);
  }
  return refused;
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

class StatementFormsPageOff : public ::testing::TestWithParam<const char*> {};

TEST_P(StatementFormsPageOff, EveryFormTakenIsRefusedAtItsLineWithItsPageOff) {
  const std::string device = GetParam();
  const Lines candidates = StatementForms();
  const std::set<std::size_t> refused = RefusedForms(device, candidates, WireEveryPage);
  Lines forms;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (!refused.contains(i) && NeedsAPage(candidates[i])) forms.push_back(candidates[i]);
  EXPECT_GT(forms.size(), 100u);
  long errors = 0;
  const std::set<std::size_t> off = RefusedForms(device, forms, nullptr, &errors);
  // A cause an earlier form posted (a CCP module not set up is one error, at
  // its first line) refuses the form on a program of its own.
  long alone = 0;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (off.contains(i)) continue;
    ++alone;
    EXPECT_TRUE(RefusedForms(device, {forms[i]}, nullptr).contains(0))
        << device << ": [" << forms[i] << "] builds with its page off";
  }
  EXPECT_GE(errors + alone, static_cast<long>(forms.size()));
}

INSTANTIATE_TEST_SUITE_P(Devices, StatementFormsPageOff, ::testing::Values("16F877A", "18F452"));

}  // namespace
