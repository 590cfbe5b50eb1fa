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
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "halvoren_runner.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/statement_table.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/toolchain/assembler_outputs.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using Lines = std::vector<std::string>;

const Lines kDeclarations = {"DIM y AS BYTE",      "DIM w AS WORD",     "DIM fl AS BIT",
                             "DIM led AS PORTB 1", "DIM arr(4) AS BYTE", "DIM flags(4) AS BIT"};

// What stands in an operand place in place of a fitting operand.
const Lines kPlaceForms = {"5", ".5", "0x5", "b'101'", "'A'", ".5x", "0x", "fl", "led", "arr(1)", "flags(1)", "zz", "y", "w"};

// Statements that open or close blocks, name labels or SUBs, or only pass
// text on: their forms depend on other lines.
const std::set<std::string> kNotActing = {"if",   "end", "for",  "next", "do",  "loop",     "exit", "select",
                                          "case", "sub", "dim",  "asm",  "goto", "call", "return", "rx",
                                          "tx",   "function", "timer"};

// A fitting operand of each kind.
std::string FittingOperand(const Operand& o) {
  switch (o.kind) {
    case OperandKind::Number:
    case OperandKind::Choice:
      return "." + std::to_string(o.low);
    case OperandKind::Amount:
      return std::to_string(o.low);
    case OperandKind::ByteOf:
      return "";
    case OperandKind::Bit:
      return "fl";
    case OperandKind::Pins:
      return "RB1";
    default:
      return "y";
  }
}

std::string Join(const Lines& words) {
  std::string line;
  for (const std::string& w : words) {
    if (w.empty()) continue;
    if (!line.empty()) line += ' ';
    line += w;
  }
  return line;
}

// Every form of every acting statement of the table.
Lines StatementForms() {
  std::set<std::string> seen;
  Lines forms;
  const auto add = [&](const std::string& line) {
    if (seen.insert(line).second) forms.push_back(line);
  };
  for (const StatementRow& row : StatementTable()) {
    for (const std::string_view keyword : row.keywords) {
      if (kNotActing.contains(std::string(keyword))) continue;
      for (const StatementCase& sub : row.cases) {
        Lines words = {vb::UCase(std::string(keyword))};
        if (!sub.token1.empty()) words.push_back(std::string(sub.token1));
        std::vector<Operand> places;
        for (const OperandForm& form : sub.operands) places.insert(places.end(), form.operands.begin(), form.operands.end());
        if (std::any_of(places.begin(), places.end(), [](const Operand& o) { return o.kind == OperandKind::Label; }))
          continue;
        const int first = static_cast<int>(words.size());
        int last = first - 1;
        for (const Operand& o : places) last = std::max(last, o.token);
        // Places that no row names (a check reads them) get a literal.
        words.resize(static_cast<std::size_t>(std::max(last + 1, first + 1)), ".1");
        if (places.empty()) words.resize(static_cast<std::size_t>(first));
        for (const Operand& o : places) words[static_cast<std::size_t>(o.token)] = FittingOperand(o);
        add(Join(words));
        Lines extra = words;
        extra.push_back("y");
        add(Join(extra));
        if (words.size() > static_cast<std::size_t>(first)) add(Join(Lines(words.begin(), words.end() - 1)));
        for (int t = first; t < std::max(static_cast<int>(words.size()), first + 1); ++t) {
          for (const std::string& form : kPlaceForms) {
            Lines variant = words;
            if (variant.size() <= static_cast<std::size_t>(t)) variant.resize(static_cast<std::size_t>(t) + 1);
            variant[static_cast<std::size_t>(t)] = form;
            add(Join(variant));
          }
        }
      }
    }
  }
  return forms;
}

void WireAddOns(ProjectModel& m) {
  veldrano::compiler::testing::WireGlcd(m);
  m.GLcd.font[0] = true;
  m.Matrix = {"PORTA,0", "PORTA,1", "PORTA,2", "PORTB0/7", "PORTA,3", "PORTA,5", "PORTE,0", true, 2};
}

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
  for (std::size_t i : second.refused) ADD_FAILURE() << device << ": [" << forms[i] << "] refused beside the others";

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
    EXPECT_GT(instructions[i], 0) << device << ": [" << forms[i] << "] builds nothing";

  // The program of every accepted form assembles; an error names its form.
  const std::filesystem::path folder = std::filesystem::path(VELDRANO_BINARY_DIR) / "statement_forms" / device;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(f.folder))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  {
    std::ofstream out(folder / "prog.ASM", std::ios::binary);
    for (const std::string& l : program) out << l << "\r\n";
  }
  const qorsim::Assembly run = qorsim::RunHalvoren(folder / "prog.ASM", ui::AssemblerArguments(device, ""));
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

}  // namespace
