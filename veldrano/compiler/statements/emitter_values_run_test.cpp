// Literal operands in every form (".5", "0x5", "b'101'", 'A')
// compiled from BASIC and run on the simulator: each reaches the pin or the
// register as its value: the length of a pulse, the comparator reference
// level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_program.h"
#include "pins.h"
#include "simulator.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"

namespace {

using Lines = std::vector<std::string>;
using Configure = std::function<void(veldrano::ProjectModel&)>;

constexpr uint64_t kMillisecond = 1000;  // cycles at 4 MHz

// Gives this suite's programs a common first argument; name tells the programs of the suite apart,
// and configure may adjust the project model.
qorsim::BasicProgram Build(const Lines& source, const std::string& device, const std::string& name,
                           const Configure& configure) {
  return veldrano::compiler::testing::BuildRunProgram("emitter_values_run", source, device, name, configure);
}

// The length forms of PULSEOUT: each pulse lasts its value in milliseconds.
class PulseLengthRun : public ::testing::TestWithParam<const char*> {};

TEST_P(PulseLengthRun, EachFormHoldsThePinForItsValue) {
  // The last form is a quoted space, whose character code 32 is the length expected for it.
  const Lines lengths = {".3", "0x4", "b'101'", "' '"};
  const std::vector<uint64_t> milliseconds = {3, 4, 5, 32};
  Lines source = {"p0:"};
  for (const std::string& length : lengths) source.push_back("PULSEOUT RB1 0 " + length);
  // The closing jump to itself keeps the program at p1 once the pulses are done.
  source.insert(source.end(), {"p1:", "GOTO p1"});
  qorsim::BasicProgram p = Build(source, GetParam(), "pulse", [](veldrano::ProjectModel& m) { m.PinDirection[1][1] = 0; });
  ASSERT_TRUE(p.sim);
  qorsim::Simulator& sim = *p.sim;
  // Stopping at p0 first gives the cycle from which changes count, so pin activity during start-up
  // is left out.
  ASSERT_EQ(sim.RunUntilLabel("LABEL_p0", 100000), qorsim::StopReason::kReached);
  const uint64_t start = sim.Cycles();
  // The pulses last 3 + 4 + 5 + 32 = 44 ms, well within the 100 ms allowed.
  ASSERT_EQ(sim.RunUntilLabel("LABEL_p1", 100 * kMillisecond), qorsim::StopReason::kReached);
  std::vector<std::pair<uint64_t, bool>> h;
  for (const auto& change : sim.Pins().History("RB1"))
    if (change.first >= start) h.push_back(change);
  // Each pulse gives two changes, a rise and a fall, so four lengths make eight; the loop below
  // indexes by this and must not run on a shorter history.
  ASSERT_EQ(h.size(), 2 * lengths.size());
  for (std::size_t k = 0; k < lengths.size(); ++k) {
    SCOPED_TRACE(lengths[k]);
    EXPECT_TRUE(h[2 * k].second);
    // Entry 2k is the rise and 2k + 1 the fall, so their distance is the time the pin was high.
    const double high = static_cast<double>(h[2 * k + 1].first - h[2 * k].first);
    const double expected = static_cast<double>(milliseconds[k] * kMillisecond);
    // Two percent leaves room for the instructions around the delay: a 3 ms pulse may be off by 60
    // of its 3000 cycles.
    EXPECT_NEAR(high, expected, 0.02 * expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, PulseLengthRun, ::testing::Values("16F84A", "16F877A", "18F452"));

// VOUT: the reference's level bits take the low four bits of each form.
struct Reference {
  const char* device;
  const char* reg;
};
// GoogleTest finds this overload by argument lookup and shows the device name for a parameter
// instead of its raw bytes.
void PrintTo(const Reference& r, std::ostream* out) { *out << r.device; }
class VoutValuesRun : public ::testing::TestWithParam<Reference> {};

TEST_P(VoutValuesRun, LevelBitsTakeEachFormsValue) {
  const Lines levels = {".5", "0x6", "b'111'", "'H'"};
  // 'H' is 0x48, whose low four bits are 8; the other values fit in four bits as they are.
  const std::vector<uint32_t> bits = {5, 6, 7, 8};
  Lines source;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    source.push_back("VOUT " + levels[k]);
    // A label after each VOUT gives the simulator a place to stop before the next one overwrites
    // the level.
    source.push_back("v" + std::to_string(k) + ":");
  }
  source.push_back("GOTO v" + std::to_string(levels.size() - 1));
  qorsim::BasicProgram p = Build(source, GetParam().device, "vout", {});
  ASSERT_TRUE(p.sim);
  for (std::size_t k = 0; k < levels.size(); ++k) {
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_v" + std::to_string(k), 100000), qorsim::StopReason::kReached) << levels[k];
    // The mask drops the upper bits of the register, which are not part of the level compared
    // here.
    EXPECT_EQ(p.sim->ReadRegister(GetParam().reg) & 0x0F, bits[k]) << levels[k];
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, VoutValuesRun,
                         ::testing::Values(Reference{"16F877A", "CVRCON"}, Reference{"16F628A", "VRCON"}),
                         [](const auto& info) { return std::string(info.param.device); });

}  // namespace
