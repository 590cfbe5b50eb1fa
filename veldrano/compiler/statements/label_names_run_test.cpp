// Labels named like a register or a bit of the chip, in lower, mixed and
// upper case, reached by GOTO, CALL, THEN GOTO, THEN CALL, from inside a
// DO...LOOP and by ON TIMER ... CALL: the program keeps each label as it is
// written, assembles, and runs through every one of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_program.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using Lines = std::vector<std::string>;
using veldrano::compiler::testing::BuildRunProgram;

// Each place that names a label, with the label it names: status and
// portb are registers of every chip (GPIO on the 12F675), go, adon and rb0
// bits of the A/D converter and port B, done a bit of the 18F452.
Lines Program(const std::string& plainGoto, const std::string& thenGoto, const std::string& thenCall,
              const std::string& doExit, const std::string& plainCall, const std::string& onTimer) {
  return {
      "DIM hits AS BYTE",
      "DIM laps AS BYTE",
      "DIM ticks AS BYTE",
      "DIM x AS BYTE",
      "hits = .0",
      "laps = .0",
      "ticks = .0",
      "x = .0",
      "ON TIMER 5 CALL " + onTimer,
      "GOTO " + plainGoto,
      "hits = .99",
      plainGoto + ":",
      "IF x = .0 THEN GOTO " + thenGoto,
      "hits = .99",
      thenGoto + ":",
      "IF x = .0 THEN CALL " + thenCall,
      "DO",
      "INC laps",
      "IF laps = .3 THEN GOTO " + doExit,
      "LOOP",
      doExit + ":",
      "CALL " + plainCall,
      "TIMER ON",
      "waiting:",
      "IF ticks < .2 THEN GOTO waiting",
      "finish:",
      "GOTO finish",
      thenCall + ":",
      "INC hits",
      "RETURN",
      plainCall + ":",
      "INC hits",
      "RETURN",
      onTimer + ":",
      "INC ticks",
      "RETURN",
  };
}

struct LabelCase {
  const char* device;
  Lines names;  // GOTO, THEN GOTO, THEN CALL, out of DO, CALL, ON TIMER
};

void PrintTo(const LabelCase& k, std::ostream* out) { *out << k.device << " " << k.names[0]; }

class LabelNamesRun : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelNamesRun, KeepsTheirSpellingAssemblesAndRuns) {
  const LabelCase& k = GetParam();
  const Lines& l = k.names;
  const Lines source = Program(l[0], l[1], l[2], l[3], l[4], l[5]);
  qorsim::BasicProgram p = BuildRunProgram("label_names_run", source, k.device, l[0]);
  ASSERT_TRUE(p.sim);
  for (const std::string& name : l) {
    // Each jump names the label as the label line spells it.
    const std::string target = " LABEL_" + name;
    bool jumped = false;
    for (const std::string& line : p.asmLines)
      jumped = jumped || (line.size() > target.size() && line.rfind(target) == line.size() - target.size());
    EXPECT_TRUE(jumped) << name;
  }
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_finish", 200000), qorsim::StopReason::kReached);
  const qorsim::NameAddresses at = qorsim::CblockAddresses(p.asmLines);
  EXPECT_EQ(p.sim->Read(at.at("hits")), 2);
  EXPECT_EQ(p.sim->Read(at.at("laps")), 3);
  EXPECT_GE(p.sim->Read(at.at("ticks")), 2);
}

const Lines kLower = {"status", "go", "adon", "rb0", "portb", "done"};
const Lines kMixed = {"Status", "Go", "AdOn", "Rb0", "PortB", "Done"};
const Lines kUpper = {"STATUS", "GO", "ADON", "RB0", "PORTB", "DONE"};
// The 12F675's own names: its port and the bits of its A/D converter and timer.
const Lines k12F675 = {"gpio", "Go_Done", "ADON", "gp0", "T0IF", "done"};

const LabelCase kCases[] = {
    {"16F84A", kLower},  {"16F628A", kMixed}, {"12F675", k12F675}, {"12F675", kUpper}, {"16F877A", kLower},
    {"16F877A", kMixed}, {"16F877A", kUpper}, {"18F452", kLower},   {"18F452", kMixed}, {"18F452", kUpper},
};

INSTANTIATE_TEST_SUITE_P(Devices, LabelNamesRun, ::testing::ValuesIn(kCases), [](const auto& info) {
  return std::string("P") + info.param.device + "_" + info.param.names[0];
});

}  // namespace
