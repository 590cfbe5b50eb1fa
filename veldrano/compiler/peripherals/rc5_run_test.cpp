// RC5OUT and RC5IN compiled from BASIC, assembled with Build all's options and
// run on the simulator: the frame on the transmit pin decoded from its carrier,
// that frame's envelope played back into a receiver, a frame with the toggle
// set, and the time-out on timer 1 with a silent line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "basic_program.h"
#include "common/profile_file.h"
#include "halvoren_runner.h"
#include "pin_waveform.h"
#include "pins.h"
#include "rc5_line.h"
#include "sim_error.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/toolchain/assembler_outputs.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kPortB = 1;
constexpr uint64_t kCarrierGap = 100;  // cycles: longer than a pulse's low time at 36 kHz
// The defaults at 4 MHz: 562 bits a second, one start bit, 5 + 6 bits.
const qorsim::Rc5Format kFormat{1e6 / 562 / 2, 1, 5, 6};

// The settings that the tests change.
struct Rc5Setup {
  int timeOut = 0;  // 2: timer 1, which runs on the instruction clock
  int startBits = 1;
};

// One folder per test and build: the tests may run in parallel processes.
std::filesystem::path Folder(const std::string& device) {
  static int serial = 0;
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(test.begin(), test.end(), '/', '_');
  const std::filesystem::path folder =
      std::filesystem::path(VELDRANO_BINARY_DIR) / "rc5_run" / (test + "_" + device + "_" + std::to_string(++serial));
  std::filesystem::remove_all(folder);
  return folder;
}

// RC5 on with the defaults, receiving on RB0 and sending on RB1 (an output);
// the compile reads the settings back from the settings file. A failure of
// the compile or the assembly is a test failure and leaves no simulator.
qorsim::BasicProgram Build(const Lines& source, const std::string& device, const Rc5Setup& setup = {}) {
  auto configure = [&](veldrano::ProjectModel& m) {
    m.Rc5.Enabled = true;
    m.Rc5.Rx_port = "PORTB,0";
    m.Rc5.Tx_port = "PORTB,1";
    m.Rc5.TimeOut = static_cast<uint8_t>(setup.timeOut);
    m.Rc5.StartBit = static_cast<uint8_t>(setup.startBits);
    m.PinDirection[kPortB][1] = 0;
    m.PinDirection[kPortB][0] = 1;
    m.TimerSettings[1].Enable = 1;
    m.TimerSettings[1].Source = 0;
    m.TimerSettings[1].Pre = 0;
    veldrano::MemoryMessageBox messages;
    if (!veldrano::SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
  };
  try {
    const std::filesystem::path folder = Folder(device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(source, device, folder, configure);
    qorsim::LoadListingLineLabels(*p.sim, folder / "prog.LST");
    return p;
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << device << ": " << e.what();
    return {};
  }
}

uint32_t At(const qorsim::BasicProgram& p, const std::string& name) {
  return qorsim::CblockAddresses(p.asmLines).at(name);
}

const Lines kSendProgram = {"RC5OUT .5, 0x2A", "done:", "GOTO done"};
const Lines kReceiveProgram = {"DIM a AS BYTE", "DIM k AS WORD", "a = .99", "k = 0x1234",
                               "RC5IN a, k",    "done:",         "GOTO done"};

// The sender's carrier on RB1, grouped into bursts.
std::vector<qorsim::Rc5Burst> SentBursts(const std::string& device, const Rc5Setup& setup = {}) {
  qorsim::BasicProgram p = Build(kSendProgram, device, setup);
  if (!p.sim) return {};
  EXPECT_EQ(p.sim->RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached);
  EXPECT_FALSE(p.sim->Pins().Level("RB1"));  // idles low
  return qorsim::CarrierBursts(p.sim->Pins().History("RB1"), kCarrierGap);
}

// Runs the receiver with `envelope` (levels from cycle 0 on) shifted so that
// its first fall comes 1.75 bit times after the receiver was called: the
// line idles high through the receiver's idle check first.
void Receive(qorsim::BasicProgram& p, const qorsim::PinLevels& envelope, std::unique_ptr<qorsim::PinWaveform>& line) {
  qorsim::Simulator& sim = *p.sim;
  sim.Pins().SetInput("RB0", true);
  ASSERT_EQ(sim.RunUntilAddress(sim.LabelAddress("LABEL_RC5_Rx"), 50000), qorsim::StopReason::kReached);
  uint64_t firstFall = 0;
  for (const auto& [at, level] : envelope)
    if (!level) {
      firstFall = at;
      break;
    }
  const uint64_t target = sim.Cycles() + static_cast<uint64_t>(kFormat.halfBitCycles * 3.5);
  qorsim::PinLevels shifted = {{0, true}};
  for (const auto& [at, level] : envelope)
    if (at > 0) shifted.emplace_back(at - firstFall + target, level);
  line = std::make_unique<qorsim::PinWaveform>("RB0", shifted);
  sim.Attach(*line);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached);
}

class Rc5Run : public ::testing::TestWithParam<const char*> {};

// Half bits of 889.7 us from the frame's start: each burst of 31 carrier
// pulses (62 where a 1 is followed by a 0) at 36 kHz begins on a half-bit
// boundary, within 3 % of a half bit over the whole frame, and ends there too
// but for the rest of a half bit that is shorter than one carrier period.
TEST_P(Rc5Run, SendPutsTheFrameOnTheTransmitPin) {
  const std::vector<qorsim::Rc5Burst> bursts = SentBursts(GetParam());
  ASSERT_FALSE(bursts.empty());
  const auto frames = qorsim::DecodeRc5Frames(qorsim::Rc5Envelope(bursts), kFormat);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].startBits);
  EXPECT_TRUE(frames[0].coded);
  EXPECT_EQ(frames[0].address, 5);
  EXPECT_EQ(frames[0].command, 0x2A);
  const double carrierCycles = 4e6 / 4 / 36000;
  auto halves = [&](double cycle) { return (cycle - static_cast<double>(frames[0].start)) / kFormat.halfBitCycles; };
  for (const qorsim::Rc5Burst& b : bursts) {
    const double period = static_cast<double>(b.end - b.start) / (b.pulses - 0.8);  // high a fifth of a period
    EXPECT_NEAR(period, carrierCycles, 0.05 * carrierCycles) << b.start;
    const double begins = halves(static_cast<double>(b.start));
    const double ends = halves(static_cast<double>(b.start) + b.pulses * period);
    EXPECT_NEAR(begins, std::round(begins), 0.03) << b.start;
    EXPECT_NEAR(ends, std::round(ends), 0.03 + carrierCycles / kFormat.halfBitCycles) << b.start;
    EXPECT_EQ(b.pulses, 31 * static_cast<int>(std::round(ends - begins))) << b.start;
  }
  // The frame: 1 start bit, toggle 0, address 00101, command 101010: the
  // last burst is the second half of the last 1 and the first of the last 0.
  EXPECT_NEAR(halves(static_cast<double>(bursts.back().start)), 23, 0.03);
  EXPECT_EQ(bursts.back().pulses, 62);
}

TEST_P(Rc5Run, ReceiveTakesBackWhatSendSent) {
  const std::vector<qorsim::Rc5Burst> bursts = SentBursts(GetParam());
  ASSERT_FALSE(bursts.empty());
  qorsim::BasicProgram p = Build(kReceiveProgram, GetParam());
  ASSERT_TRUE(p.sim);
  std::unique_ptr<qorsim::PinWaveform> line;
  Receive(p, qorsim::Rc5Envelope(bursts), line);
  EXPECT_EQ(p.sim->Read(At(p, "a")), 5);
  EXPECT_EQ(p.sim->Read(At(p, "k")), 0x2A);
  EXPECT_EQ(p.sim->Read(At(p, "k") + 1), 0);  // a word gets the code's byte alone
}

// A frame from the test's own driver: the widest address and a toggle of 1.
TEST_P(Rc5Run, ReceiveReadsEveryBitOfADrivenFrame) {
  qorsim::BasicProgram p = Build(kReceiveProgram, GetParam());
  ASSERT_TRUE(p.sim);
  qorsim::Rc5Frame frame;
  frame.toggle = true;
  frame.address = 0x1F;
  frame.command = 0x15;
  std::unique_ptr<qorsim::PinWaveform> line;
  Receive(p, qorsim::Rc5FrameLevels(frame, kFormat, 0), line);
  EXPECT_EQ(p.sim->Read(At(p, "a")), 0x1F);
  EXPECT_EQ(p.sim->Read(At(p, "k")), 0x15);
}

// Two start bits: the sender's second start bit and the receiver's check of it.
TEST_P(Rc5Run, TwoStartBitsGoThereAndBack) {
  const Rc5Setup two{.startBits = 2};
  qorsim::Rc5Format format = kFormat;
  format.startBits = 2;
  const std::vector<qorsim::Rc5Burst> bursts = SentBursts(GetParam(), two);
  const auto frames = qorsim::DecodeRc5Frames(qorsim::Rc5Envelope(bursts), format);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].startBits && frames[0].coded);
  EXPECT_EQ(frames[0].address, 5);
  EXPECT_EQ(frames[0].command, 0x2A);
  qorsim::BasicProgram p = Build(kReceiveProgram, GetParam(), two);
  ASSERT_TRUE(p.sim);
  std::unique_ptr<qorsim::PinWaveform> line;
  Receive(p, qorsim::Rc5Envelope(bursts), line);
  EXPECT_EQ(p.sim->Read(At(p, "a")), 5);
  EXPECT_EQ(p.sim->Read(At(p, "k")), 0x2A);
}

// Nothing arrives: the receiver gives up when timer 1 overflows, and both
// variables get 0.
TEST_P(Rc5Run, ReceiveTimesOutOnASilentLine) {
  qorsim::BasicProgram p = Build(kReceiveProgram, GetParam(), {.timeOut = 2});
  ASSERT_TRUE(p.sim);
  p.sim->Pins().SetInput("RB0", true);
  ASSERT_EQ(p.sim->RunUntilAddress(p.sim->LabelAddress("LABEL_RC5_Rx"), 50000), qorsim::StopReason::kReached);
  const uint64_t called = p.sim->Cycles();
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 300000), qorsim::StopReason::kReached);
  // One overflow of the 16-bit timer after its last clear, which follows the idle check.
  EXPECT_GT(p.sim->Cycles() - called, 65536u);
  EXPECT_LT(p.sim->Cycles() - called, 65536u + 4000);
  EXPECT_EQ(p.sim->Read(At(p, "a")), 0);
  EXPECT_EQ(p.sim->Read(At(p, "k")), 0);
  EXPECT_EQ(p.sim->Read(At(p, "k") + 1), 0);
}

// Build all: both statements, variables and literals, with and without the
// time-out timer, assembled with Build all's options.
TEST_P(Rc5Run, ProgramWithBothStatementsBuildsWithoutAssemblerErrors) {
  const Lines source = {"DIM a AS BYTE", "DIM k AS WORD", "RC5IN a, k", "RC5OUT a, k", "RC5OUT .31, 0x3F"};
  for (const Rc5Setup setup : {Rc5Setup{}, Rc5Setup{2, 2}}) {
    SCOPED_TRACE(setup.timeOut);
    const qorsim::BasicProgram p = Build(source, GetParam(), setup);
    if (!p.sim) continue;
    const qorsim::Assembly run = qorsim::RunHalvoren(p.asmFile, veldrano::ui::AssemblerArguments(GetParam(), ""));
    const std::string errors = common::ReadFileBytes(run.errorFile).value_or("");
    EXPECT_EQ(run.exitCode, 0) << run.output << errors;
    EXPECT_EQ(errors.find("Error["), std::string::npos) << errors;
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, Rc5Run, ::testing::Values("16F877A", "18F452"),
                         [](const auto& info) { return std::string("P") + info.param; });

}  // namespace
