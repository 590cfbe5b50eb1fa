// Every mnemonic and macro that the compiler writes is a row of the
// instruction table on the core it writes it for: the program of every form
// of the statement table, with its head, libraries and array macros, read
// line by line. A line whose first operand is one of the program's variables
// names its file operand in the table, unless the row is a macro that
// selects its registers' banks itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "symbol_loader.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/compiler/compile/statement_forms_test_support.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/checks/assembler_words.h"
#include "veldrano/compiler/postpass/array_macro_file.h"
#include "veldrano/compiler/core/program_items.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::CompileFixture;
using Lines = std::vector<std::string>;

// The forms that compile with no diagnostic at their line, each after a label.
std::unique_ptr<CompileFixture> CompileAcceptedForms(const std::string& device) {
  const Lines candidates = veldrano::compiler::testing::StatementForms();
  const Lines& declarations = veldrano::compiler::testing::kDeclarations;
  const auto compile = [&](const Lines& forms, std::set<std::size_t>& refused) {
    Lines source = declarations;
    for (std::size_t i = 0; i < forms.size(); ++i) {
      source.push_back("P_" + std::to_string(i) + ":");
      source.push_back(forms[i]);
    }
    auto fixture = std::make_unique<CompileFixture>(source, -1, device);
    veldrano::compiler::testing::WireAddOns(*fixture->model);
    EXPECT_EQ(CompileProject(*fixture->compiler).outcome, CompileOutcome::Completed);
    const std::regex numbered(R"(^(\d+) )");
    for (const std::string& d : fixture->diagnostics.lines) {
      std::smatch m;
      if (std::regex_search(d, m, numbered) && std::stoul(m[1]) >= declarations.size())
        refused.insert((std::stoul(m[1]) - declarations.size()) / 2);
    }
    return fixture;
  };
  std::set<std::size_t> refused;
  compile(candidates, refused);
  Lines forms;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (!refused.contains(i)) forms.push_back(candidates[i]);
  std::set<std::size_t> again;
  auto fixture = compile(forms, again);
  // A form refused on a program of its own as well had its cause posted at
  // an earlier form of the first program (a CCP module not set up is one
  // error, at its first line).
  for (std::size_t i : again) {
    std::set<std::size_t> alone;
    compile({forms[i]}, alone);
    EXPECT_TRUE(alone.contains(0)) << device << ": [" << forms[i] << "] refused beside the others";
  }
  return fixture;
}

class InstructionTableCoverage : public ::testing::TestWithParam<const char*> {};

TEST_P(InstructionTableCoverage, EveryWrittenMnemonicAndMacroIsARow) {
  const std::string device = GetParam();
  const CoreWidth core = device.rfind("18", 0) == 0 ? CoreWidth::Bits16 : CoreWidth::Bits14;
  const std::unique_ptr<CompileFixture> f = CompileAcceptedForms(device);
  Lines program = f->Asm();
  const std::filesystem::path macros = ArrayMacroFilePath(f->model->ProjectPath);
  if (std::ifstream in(macros); in) {
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      program.push_back(line);
    }
  }
  const qorsim::NameAddresses variables = qorsim::CblockAddresses(f->Asm());
  ASSERT_TRUE(variables.count("y"));

  std::map<std::string, std::string> missing;   // mnemonic -> a line
  std::map<std::string, std::string> unfiled;   // mnemonic -> a line
  std::set<std::string> seen;
  for (const std::string& line : program) {
    const AsmStatement s = ParseAsmStatement(line);
    if (s.mnemonic.empty() || s.mnemonic == "MACRO") continue;
    const std::optional<InstructionKind> kind = KindOf(core, s.mnemonic);
    if (!kind) {
      // A directive of the assembler, or an array macro over an instruction
      // of the table.
      if (IsArrayMacroName(s.mnemonic)) {
        std::string base = s.mnemonic;
        base.erase(base.find('@'), 1);
        const std::optional<InstructionKind> over = KindOf(core, base);
        if (over && HasDataAddress(over->layout)) continue;
      } else if (IsAssemblerWord(s.mnemonic) && !KindOf(s.mnemonic)) {
        continue;
      }
      missing.emplace(s.mnemonic, line);
      continue;
    }
    seen.insert(s.mnemonic);
    if (s.operands.empty() || kind->form == RowForm::SelectingMacro || kind->form == RowForm::Selection) continue;
    const std::string name = OperandName(s.operands[0]);
    if (variables.count(name) != 0 && !HasDataAddress(kind->layout) && kind->layout != OperandLayout::Address)
      unfiled.emplace(s.mnemonic, line);
  }
  for (const auto& [mnemonic, line] : missing) ADD_FAILURE() << device << ": no row for " << mnemonic << ": " << line;
  for (const auto& [mnemonic, line] : unfiled)
    ADD_FAILURE() << device << ": the row of " << mnemonic << " names no file operand: " << line;
  // The program reaches rows of every kind the passes read.
  EXPECT_TRUE(seen.contains("BANKSEL"));
  EXPECT_TRUE(seen.contains("RLF") || seen.contains("RRF"));
  EXPECT_GT(seen.size(), 30u);
}

INSTANTIATE_TEST_SUITE_P(Devices, InstructionTableCoverage, ::testing::Values("16F877A", "18F452"));

}  // namespace
