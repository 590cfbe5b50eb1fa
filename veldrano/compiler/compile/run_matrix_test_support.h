#pragma once
// One cell of the run matrix: a program compiled for a chip with the pages a
// variant sets up. A program the compiler refuses keeps its diagnostics; one
// it takes is assembled as Build all assembles it and loaded into the
// simulator with its line labels and its variables' addresses.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "halvoren_runner.h"
#include "hex_image.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"
#include "veldrano/base/message_box.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/project/texts/text_number_test_support.h"
#include "veldrano/project/texts/text_table.h"
#include "veldrano/toolchain/assembler_outputs.h"

namespace veldrano::compiler::testing {

struct CellBuild {
  std::vector<std::string> diagnostics;
  std::vector<std::optional<long>> diagnosticLines;  // beside `diagnostics`, 0-based source lines
  long errors = 0;                       // as the total line counts them
  std::set<long> linesWithDiagnostics;   // 0-based source lines
  std::string assemblerErrors;           // empty when it assembled
  std::unique_ptr<qorsim::Simulator> sim;
  qorsim::NameAddresses variables;
  std::vector<std::string> asmLines;

  bool Refused() const { return errors > 0; }
  uint32_t Value(const std::string& name, int bytes = 1) const {
    return qorsim::VariableValue(*sim, variables, name, bytes);
  }
};

// A folder of its own for a cell, below `area` and the running test in the
// build tree; the name with everything but letters and digits made '_'.
inline std::filesystem::path CellFolder(const std::string& area, const std::string& name) {
  return TestFolder(area) / PlainFolderName(name);
}

// Compiles `source` for `device` at 4 MHz with the settings `configure`
// makes (saved first: the compile reads them back), in `folder`; a program
// without errors is assembled and loaded.
inline CellBuild BuildCell(const std::vector<std::string>& source, const std::string& device,
                           const std::filesystem::path& folder,
                           const std::function<void(ProjectModel&)>& configure) {
  CellBuild b;
  CompileFixture f(source, -1, device);
  if (configure) configure(*f.model);
  MemoryMessageBox messages;
  EXPECT_TRUE(SaveProjectSettings(*f.model, messages).ok());
  const CompileResult result = CompileProject(*f.compiler);
  EXPECT_EQ(result.outcome, CompileOutcome::Completed);
  b.diagnostics = f.diagnostics.lines;
  // The count takes in the closing total line.
  b.errors = result.errorCount - 1;
  b.diagnosticLines = f.diagnostics.lineNumbers;
  for (const std::optional<long>& line : f.diagnostics.lineNumbers)
    if (line) b.linesWithDiagnostics.insert(*line);
  b.asmLines = f.Asm();
  const std::filesystem::path asmFile = CopyWithProgram(f, folder, b.asmLines);
  // The source beside its settings, so that a compiler of another build can
  // compile the cell again.
  std::ofstream(folder / "prog.MPT", std::ios::binary) << [&source] {
    std::string text;
    for (const std::string& line : source) text += line + "\r\n";
    return text;
  }();
  if (b.Refused()) {
    b.asmLines.clear();
    return b;
  }
  const qorsim::Assembly run = qorsim::RunHalvoren(asmFile, ui::AssemblerArguments(device, ""));
  const std::string errors = common::ReadFileBytes(run.errorFile).value_or("");
  if (run.exitCode != 0 || errors.find("Error[") != std::string::npos) {
    b.assemblerErrors = run.output + errors;
    return b;
  }
  b.sim = qorsim::Simulator::Create(qorsim::SimDeviceFor(device));
  b.sim->LoadImage(qorsim::LoadHexFile(run.hexFile));
  qorsim::LoadLabelsFromFile(*b.sim, run.listingFile);
  qorsim::LoadListingLineLabels(*b.sim, run.listingFile);
  b.variables = qorsim::CblockAddresses(b.asmLines);
  return b;
}

// A build's diagnostics and assembler errors, for a failure's message.
inline std::string Dump(const CellBuild& b) { return ::testing::PrintToString(b.diagnostics) + b.assemblerErrors; }

// What is wrong with a refused cell: empty when a diagnostic at one of the
// `tested` lines gives text `number`.
inline std::string RefusalFault(const CellBuild& b, const std::set<long>& tested, int number) {
  std::string given;
  for (std::size_t i = 0; i < b.diagnostics.size() && i < b.diagnosticLines.size(); ++i) {
    const std::optional<long>& line = b.diagnosticLines[i];
    if (!line || !tested.contains(*line)) continue;
    const int n = veldrano::testing::TextNumberOf(b.diagnostics[i]);
    if (n == number) return "";
    given += " " + std::to_string(n);
  }
  return "refused without " + std::to_string(number) + " at its line" +
         (given.empty() ? std::string(" (nothing there)") : " (gives" + given + ")");
}

}  // namespace veldrano::compiler::testing
