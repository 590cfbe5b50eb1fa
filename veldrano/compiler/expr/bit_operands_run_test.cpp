// Pin and flag bits as operands, compiled from BASIC, assembled with Halvoren
// and run on the simulator: a bit is no byte operand of arithmetic, and a BIT
// variable placed in another bank than the pin is copied and compared right.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "basic_program.h"
#include "pins.h"
#include "sim_error.h"
#include "symbol_loader.h"
#include "tests/support/test_folder.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"

namespace {

using Lines = std::vector<std::string>;

std::filesystem::path Folder(const std::string& name, const std::string& device) {
  const std::filesystem::path folder = veldrano::compiler::testing::TestFolder("bit_operands") / (name + "_" + device);
  std::filesystem::remove_all(folder);
  return folder;
}

// RB0 an input, every other pin an output, 4 MHz.
void Configure(veldrano::ProjectModel& m) {
  m.OscillatorHz = "4000000";
  m.PinDirection[1][0] = 1;
  veldrano::MemoryMessageBox messages;
  if (!veldrano::SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
}

// The diagnostics of a program whose compile counts an error; empty when it built.
std::string Refusal(const Lines& source, const std::string& device, const std::string& name) {
  try {
    qorsim::BuildBasicProgram(source, device, Folder(name, device), Configure);
  } catch (const qorsim::SimError& e) {
    return e.what();
  }
  return "";
}

const char* const kDevices[] = {"16F877A", "18F452"};

// A pin beside a literal or a variable would be read as the file its bit
// number names: each form is refused at its line, as the plain copy is.
TEST(BitOperands, PinInArithmeticIsACountedErrorAtItsLine) {
  const char* const sources[] = {"RB0 + .1", ".1 + RB0", "RB0", "y + RB0", "RB0 - .1", "RB0 AND 0x1", "y * RB0"};
  for (const char* device : kDevices) {
    for (const char* s : sources) {
      SCOPED_TRACE(std::string(device) + ": x = " + s);
      const std::string diagnostics =
          Refusal({"DIM x AS BYTE", "DIM y AS BYTE", "y = .2", std::string("x = ") + s}, device, "refused");
      EXPECT_NE(diagnostics.find("3 - RB0  Variable not defined"), std::string::npos) << diagnostics;
      EXPECT_NE(diagnostics.find("Total errors = 1"), std::string::npos) << diagnostics;
    }
  }
}

// Scalars fill the RAM that every bank reaches and an array fills bank 0, so
// the BIT variable's holder lands in bank 1. Copies both ways and the
// comparison in either order follow RB0 at every level.
TEST(BitOperands, BitVariableInAnotherBankCopiesAndComparesWithAPin) {
  struct Target {
    const char* device;
    int shared;  // BYTE scalars that fill the shared RAM
    int pad;     // bytes of the array that fills what bank 0 has left
  };
  for (const Target t : {Target{"16F877A", 16, 72}, Target{"16F628A", 16, 72}}) {
    SCOPED_TRACE(t.device);
    Lines source;
    for (int k = 0; k < t.shared; ++k) source.push_back("DIM s" + std::to_string(k) + " AS BYTE");
    source.insert(source.end(), {"DIM pad(" + std::to_string(t.pad - 1) + ") AS BYTE", "DIM fl AS BIT",
                                 "DIM r AS BYTE", "top:", "fl = RB0", "RB1 = fl", "r = .0", "IF fl = RB0 THEN",
                                 "r = .1", "END IF", "IF RB0 <> fl THEN", "r = .2", "END IF", "done:", "GOTO top"});
    qorsim::BasicProgram p;
    try {
      p = qorsim::BuildBasicProgram(source, t.device, Folder("bank", t.device), Configure);
    } catch (const qorsim::SimError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    const std::optional<qorsim::BitPlace> fl = qorsim::DefinedBit(p.asmLines, "fl");
    ASSERT_TRUE(fl);
    EXPECT_EQ(fl->address / 0x80, 1u) << "the bit's holder is meant to be in bank 1";
    const uint32_t r = qorsim::CblockAddresses(p.asmLines).at("r");
    qorsim::Simulator& sim = *p.sim;
    for (const bool level : {true, false, true}) {
      SCOPED_TRACE(level);
      sim.Pins().SetInput("RB0", level);
      sim.Step();
      ASSERT_EQ(sim.RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
      EXPECT_EQ((sim.Read(fl->address) >> fl->bit) & 1, level ? 1u : 0u);
      EXPECT_EQ(sim.Pins().Level("RB1"), level);
      EXPECT_EQ(sim.Read(r), 1u);
    }
  }
}

}  // namespace
