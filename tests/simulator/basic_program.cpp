/*
 * Chains compiler, assembler and simulator through files in one folder. BuildBasicProgram compiles
 * in a fixture, copies the outputs, writes the assembly text and loads the resulting image with
 * its labels. RunBasicProgramTo wraps it with a clean folder and a bounded run to a label.
 */
#include "basic_program.h"

#include <fstream>

#include "halvoren_runner.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "veldrano/compiler/compile/compile_project.h"
#include "veldrano/compiler/compile/compile_test_support.h"

namespace qorsim {

BasicProgram BuildBasicProgram(const std::vector<std::string>& source, const std::string& device,
                               const std::filesystem::path& folder,
                               const std::function<void(veldrano::ProjectModel&)>& configure) {
  using veldrano::compiler::testing::CompileFixture;
  CompileFixture fx(source, -1, device);
  // Settings must change before CompileProject reads the model; an empty function is skipped
  // because calling it would throw.
  if (configure) configure(*fx.model);
  std::filesystem::create_directories(folder);
  // The compile works in the fixture's folder; its outputs are copied beside the .ASM.
  auto result = veldrano::compiler::CompileProject(*fx.compiler);
  BasicProgram program;
  program.asmLines = fx.Asm();
  program.diagnostics = fx.diagnostics.lines;
  std::string report;
  for (const auto& l : program.diagnostics) report += l + "\n";
  if (result.outcome != veldrano::compiler::CompileOutcome::Completed || fx.model->compiler.ErrorCount >= 2)
    throw SimError("compile failed:\n" + report);

  // Only the top level is copied, and overwriting lets a folder be used again.
  for (const auto& entry : std::filesystem::directory_iterator(fx.folder)) {
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  }
  program.asmFile = folder / "prog.ASM";
  {
    // Binary mode keeps the line ends exactly CR LF on every platform.
    std::ofstream out(program.asmFile, std::ios::binary);
    for (const auto& l : program.asmLines) out << l << "\r\n";
  }
  HexImage image = AssembleAndLoad(program.asmFile, {"/q", "/c+", "/p" + device});
  program.sim = Simulator::Create(SimDeviceFor(device));
  program.sim->LoadImage(image);
  // Without a listing the simulator is still returned, but no labels are loaded from one.
  if (std::filesystem::exists(folder / "prog.LST")) {
    LoadLabelsFromFile(*program.sim, folder / "prog.LST");
    LoadListingLineLabels(*program.sim, folder / "prog.LST");
  }
  return program;
}

BasicProgram RunBasicProgramTo(const std::vector<std::string>& source, const std::string& device,
                               const std::filesystem::path& folder, const std::string& label, uint64_t cycles) {
  // Clearing first keeps a prog.LST from an earlier run from supplying stale labels. Everything in
  // the folder is lost, so callers must pass a disposable one.
  std::filesystem::remove_all(folder);
  BasicProgram program = BuildBasicProgram(source, device, folder);
  LoadListingLineLabels(*program.sim, folder / "prog.LST");
  if (program.sim->RunUntilLabel(label, cycles) != StopReason::kReached) throw SimError("does not reach " + label);
  return program;
}

}  // namespace qorsim
