#pragma once
// A BASIC program with GET and PUT compiled with the project's compiler,
// assembled with Build all's options and loaded into the simulator, with the
// addresses of its variables. The settings are saved first: the compile
// reads them back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "halvoren_runner.h"
#include "hex_image.h"
#include "sim_error.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/base/message_box.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/toolchain/assembler_outputs.h"

namespace veldrano::compiler::testing {

// I2C at 100 kHz on `scl` and `sda` (as the settings name them), device
// code 1010, chip-select bits 0, `addressMode` address bytes.
inline void WireI2c(ProjectModel& m, int addressMode, const std::string& scl, const std::string& sda) {
  SspSettings& ssp = m.SSp;
  ssp.IC2Enable = 1;
  ssp.SSPmode = 8;
  ssp.IC2BitRate = 0;
  ssp.IC28Bit = static_cast<int16_t>(addressMode);
  ssp.IC2devADDR = 10;
  ssp.IC2chipEn = 0;
  ssp.IC2scl = scl;
  ssp.IC2sda = sda;
}

struct MsspProgram {
  std::unique_ptr<qorsim::Simulator> sim;
  qorsim::NameAddresses variables;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline MsspProgram BuildMsspProgramOrThrow(const std::vector<std::string>& source, const std::string& device,
                                           const std::function<void(ProjectModel&)>& configure) {
  CompileFixture f(source, -1, device);
  ProjectModel& m = *f.model;
  configure(m);
  MemoryMessageBox messages;
  if (!SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
  const auto result = CompileProject(*f.compiler);
  std::string report;
  for (const std::string& l : f.diagnostics.lines) report += l + "\n";
  if (result.outcome != CompileOutcome::Completed || m.compiler.ErrorCount >= 2)
    throw qorsim::SimError("compile failed:\n" + report);
  const std::filesystem::path asmFile = f.folder / "prog.ASM";
  {
    std::ofstream out(asmFile, std::ios::binary);
    for (const std::string& l : f.Asm()) out << l << "\r\n";
  }
  const qorsim::Assembly run = qorsim::RunHalvoren(asmFile, ui::AssemblerArguments(device, ""));
  const std::string errors = ReadWholeFile(run.errorFile);
  if (run.exitCode != 0 || errors.find("Error[") != std::string::npos)
    throw qorsim::SimError("assembly failed:\n" + run.output + errors);
  MsspProgram p;
  p.sim = qorsim::Simulator::Create(qorsim::SimDeviceFor(device));
  p.sim->LoadImage(qorsim::LoadHexFile(run.hexFile));
  qorsim::LoadLabelsFromFile(*p.sim, run.listingFile);
  qorsim::LoadListingLineLabels(*p.sim, run.listingFile);
  p.variables = qorsim::CblockAddresses(f.Asm());
  return p;
}

// A failed build is a test failure; the program then has no simulator.
inline MsspProgram BuildMsspProgram(const std::vector<std::string>& source, const std::string& device,
                                    const std::function<void(ProjectModel&)>& configure) {
  try {
    return BuildMsspProgramOrThrow(source, device, configure);
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << device << ": " << e.what();
    return {};
  }
}

}  // namespace veldrano::compiler::testing
