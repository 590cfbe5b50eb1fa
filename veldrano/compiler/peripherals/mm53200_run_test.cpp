// COD53200 and DEC53200 compiled from BASIC, assembled with Halvoren and run
// on the simulator: the frame a sender puts on its pin, recorded from the
// pin trace and played back into a receiver's pin, comes back as the word
// sent, for words of 4, 12 and 24 bits and both line phases.
#include <gtest/gtest.h>

#include <filesystem>

#include "basic_program.h"
#include "pin_waveform.h"
#include "pins.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kPortB = 1;
struct Frame {
  const char* device;
  int bits;
  int phase;
  uint32_t word;
  int megahertz = 4;
  bool gpio = false;  // GPIO in place of PORTB
  int rate = 1000;    // bits a second
};

std::string PortName(const Frame& f) { return f.gpio ? "GPIO" : "PORTB"; }
std::string Pin(const Frame& f, int bit) { return (f.gpio ? "GP" : "RB") + std::to_string(bit); }

void PrintTo(const Frame& f, std::ostream* os) {
  *os << f.device << " at " << f.megahertz << " MHz, " << f.bits << " bits, phase " << f.phase << ", " << f.rate
      << " bits a second";
}

// The codec on, receiving on bit 0 of the port and sending on bit 1 (an output).
qorsim::BasicProgram Build(const Lines& source, const Frame& f, const std::string& name) {
  const std::string variant =
      name + "_" + std::to_string(f.bits) + "_" + std::to_string(f.phase) + "_" + std::to_string(f.megahertz) + "_" +
      std::to_string(f.rate);
  return veldrano::compiler::testing::BuildRunProgram("mm53200_run", source, f.device, variant,
                                                      [&](veldrano::ProjectModel& m) {
    m.Mm53200Settings = {static_cast<int16_t>(f.bits), PortName(f) + ",0", PortName(f) + ",1", f.rate, true,
                         static_cast<int16_t>(f.phase)};
    const std::size_t port = f.gpio ? 0 : kPortB;
    m.PinDirection[port][0] = 1;
    m.PinDirection[port][1] = 0;
    m.OscillatorHz = std::to_string(f.megahertz * 1000000);
  });
}

class Mm53200Run : public ::testing::TestWithParam<Frame> {};

TEST_P(Mm53200Run, FrameSentThenPlayedIntoTheReceiverGivesTheWordBack) {
  const Frame f = GetParam();
  const uint64_t kBitCycles = static_cast<uint64_t>(f.megahertz) * 1000000 / 4 / static_cast<uint64_t>(f.rate);
  const bool idleHigh = f.phase != 0;
  // The sender: its pin's changes from the statement on.
  qorsim::BasicProgram sender = Build({"tx:", "COD53200 ." + std::to_string(f.word), "done:", "GOTO done"}, f, "send");
  ASSERT_TRUE(sender.sim);
  ASSERT_EQ(sender.sim->RunUntilLabel("LABEL_tx", 500000), qorsim::StopReason::kReached);
  const uint64_t sent = sender.sim->Cycles();
  ASSERT_EQ(sender.sim->RunUntilLabel("LABEL_done", (f.bits * 2 + 4) * kBitCycles), qorsim::StopReason::kReached);
  std::vector<std::pair<uint64_t, bool>> frame;
  for (const auto& change : sender.sim->Pins().History(Pin(f, 1)))
    if (change.first >= sent) frame.push_back(change);
  // Idle, the start third, then per bit an idle third and an active one
  // (with the middle third for a 1, which then makes no change).
  ASSERT_FALSE(frame.empty());
  const std::size_t changes = (frame.front().second == idleHigh ? 1 : 0) + 1 + 2 * static_cast<std::size_t>(f.bits);
  EXPECT_EQ(frame.size(), changes);
  EXPECT_EQ(sender.sim->Pins().Level(Pin(f, 1)), !idleHigh);
  const uint64_t frameStart = frame.front().second == idleHigh ? frame[1].first : frame.front().first;
  // To the last bit's idle third: the start third and B - 1 bits, within 2 %.
  const uint64_t lastBit = frame[frame.size() - 2].first;
  EXPECT_NEAR(static_cast<double>(lastBit - frameStart), (f.bits * 3 - 2) * kBitCycles / 3.0,
              0.02 * f.bits * kBitCycles);

  // The receiver: the line idle, then the frame from two bits on.
  const Lines source = {"DIM r AS LONG", "rx:", "DEC53200 r", "done:", "GOTO done"};
  qorsim::BasicProgram receiver = Build(source, f, "receive");
  ASSERT_TRUE(receiver.sim);
  qorsim::Simulator& sim = *receiver.sim;
  sim.Pins().SetInput(Pin(f, 0), idleHigh);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_rx", 500000), qorsim::StopReason::kReached);
  std::vector<std::pair<uint64_t, bool>> played = {{0, idleHigh}};
  const uint64_t offset = sim.Cycles() + 2 * kBitCycles;
  for (const auto& [at, level] : frame)
    if (at >= frameStart) played.emplace_back(at - frameStart + offset, level);
  qorsim::PinWaveform line(Pin(f, 0), played);
  sim.Attach(line);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_done", (f.bits + 6) * kBitCycles), qorsim::StopReason::kReached);
  const uint32_t at = qorsim::CblockAddresses(receiver.asmLines).at("r");
  const uint32_t r = sim.Read(at) | sim.Read(at + 1) << 8 | sim.Read(at + 2) << 16;
  EXPECT_EQ(r, f.word);
}

INSTANTIATE_TEST_SUITE_P(Frames, Mm53200Run,
                         ::testing::Values(Frame{"16F877A", 4, 0, 0xB}, Frame{"16F877A", 12, 0, 0xA5C},
                                           Frame{"16F877A", 12, 1, 0x3C9}, Frame{"16F877A", 24, 0, 0xC3A5F1},
                                           Frame{"18F452", 4, 0, 0x6}, Frame{"18F452", 12, 0, 0xA5C},
                                           Frame{"18F452", 12, 1, 0x3C9}, Frame{"18F452", 24, 0, 0xC3A5F1},
                                           Frame{"16F84A", 12, 0, 0xA5C, 4}, Frame{"16F84A", 12, 1, 0x3C9, 20},
                                           Frame{"16F628A", 12, 0, 0xA5C, 4}, Frame{"16F628A", 12, 1, 0x3C9, 20},
                                           Frame{"16F877A", 12, 0, 0xA5C, 20}, Frame{"18F452", 12, 0, 0xA5C, 20},
                                           Frame{"12F675", 12, 0, 0xA5C, 4, true},
                                           Frame{"12F675", 12, 1, 0x3C9, 20, true},
                                           // A slow bit on a fast oscillator: long delay loops.
                                           Frame{"18F452", 12, 0, 0xA5C, 40, false, 100}),
                         [](const auto& info) {
                           return std::string("D") + info.param.device + "_" + std::to_string(info.param.bits) +
                                  "_phase" + std::to_string(info.param.phase) + "_" +
                                  std::to_string(info.param.megahertz) + "MHz" +
                                  (info.param.rate == 1000 ? "" : "_" + std::to_string(info.param.rate) + "bps");
                         });

}  // namespace
