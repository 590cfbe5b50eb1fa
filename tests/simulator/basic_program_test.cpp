/*
 * Checks the build chain end to end: an empty program must compile, assemble and run on two cores,
 * and a failing compile must surface as a SimError. Each test works in its own temporary folder
 * and removes it at the end.
 */
#include "basic_program.h"
#include "sim_error.h"
#include "veldrano/project/model/project_model.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {
// The process id keeps test processes running at the same time out of each other's folders.
std::filesystem::path TestFolder(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("basic_program_" + std::to_string(::getpid()) + "_" + name);
}
}  // namespace

TEST(BasicProgram, EmptyProgramBuildsAndRunsOnEachCore) {
  for (const std::string device : {"16F877A", "18F452"}) {
    auto folder = TestFolder(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram({"' empty program"}, device, folder);
    ASSERT_FALSE(p.asmLines.empty());
    // The main program is an endless jump to itself: the core runs without faults.
    EXPECT_NO_THROW(p.sim->RunUntilCycle(200)) << device;
    // Reaching the cycle count shows that the run did not stop early.
    EXPECT_GE(p.sim->Cycles(), 200u);
    std::filesystem::remove_all(folder);
  }
}

TEST(BasicProgram, CompileErrorsAreReported) {
  auto folder = TestFolder("error");
  try {
    qorsim::BuildBasicProgram({"x = .16777216"}, "16F877A", folder,
                              [](veldrano::ProjectModel& m) { m.OscillatorHz = ""; });
    FAIL() << "expected a compile failure";
  } catch (const qorsim::SimError& e) {
    EXPECT_NE(std::string(e.what()).find("compile failed"), std::string::npos);
  }
  std::filesystem::remove_all(folder);
}
