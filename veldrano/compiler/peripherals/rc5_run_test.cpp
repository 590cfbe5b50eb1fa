// RC5OUT and RC5IN compiled from BASIC, assembled with Build all's options and
// run on the simulator on each core and bank layout at 4 and 20 MHz: the frame
// on the transmit pin decoded from its carrier, that frame's envelope played
// back into a receiver, a frame with the toggle set, and the time-out on timer
// 1 with a silent line.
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
#include "veldrano/compiler/peripherals/rc5_run_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"
#include "veldrano/toolchain/assembler_outputs.h"

namespace {

using Lines = std::vector<std::string>;

// A device and its clock; the receive pin is bit 0 and the transmit pin bit 1
// of the port.
struct Rc5Target {
  const char* device;
  int megahertz;
  int port;             // index of the port in the settings: 1 PORTB, 0 GPIO
  const char* portName;
  const char* pinPrefix;
  bool timer1;
};

const Rc5Target kTargets[] = {
    {"16F84A", 4, 1, "PORTB", "RB", false},  {"16F84A", 20, 1, "PORTB", "RB", false},
    {"16F628A", 4, 1, "PORTB", "RB", true},  {"16F628A", 20, 1, "PORTB", "RB", true},
    {"12F675", 4, 0, "GPIO", "GP", true},    {"12F675", 20, 0, "GPIO", "GP", true},
    {"16F877A", 4, 1, "PORTB", "RB", true},  {"16F877A", 20, 1, "PORTB", "RB", true},
    {"18F452", 4, 1, "PORTB", "RB", true},   {"18F452", 20, 1, "PORTB", "RB", true},
};

double InstructionsPerMicrosecond(const Rc5Target& t) { return t.megahertz / 4.0; }
std::string RxPin(const Rc5Target& t) { return std::string(t.pinPrefix) + "0"; }
std::string TxPin(const Rc5Target& t) { return std::string(t.pinPrefix) + "1"; }

// 562 bits a second unless told, one start bit, 5 + 6 bits.
qorsim::Rc5Format FormatOf(const Rc5Target& t, int startBits = 1, double bitRate = 562) {
  return {1e6 / bitRate / 2 * InstructionsPerMicrosecond(t), startBits, 5, 6};
}
// Cycles: longer than a pulse's low time at 36 kHz.
uint64_t CarrierGap(const Rc5Target& t) { return static_cast<uint64_t>(100 * InstructionsPerMicrosecond(t)); }

// The settings that the tests change.
struct Rc5Setup {
  int timeOut = 0;  // 2: timer 1, which runs on the instruction clock
  int startBits = 1;
  bool receivePin = true;  // false: the receive pin set to none
  int bitRate = 562;
  int carrier = 0;  // 0: the sheet's default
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

// RC5 on with the defaults, receiving on bit 0 and sending on bit 1 (an
// output); the compile reads the settings back from the settings file. A
// failure of the compile or the assembly is a test failure and leaves no
// simulator.
qorsim::BasicProgram Build(const Lines& source, const Rc5Target& t, const Rc5Setup& setup = {}) {
  auto configure = [&](veldrano::ProjectModel& m) {
    m.OscillatorHz = std::to_string(t.megahertz * 1000000);
    m.Rc5.Enabled = true;
    m.Rc5.Rx_port = setup.receivePin ? std::string(t.portName) + ",0" : "none";
    m.Rc5.Tx_port = std::string(t.portName) + ",1";
    m.Rc5.TimeOut = static_cast<uint8_t>(setup.timeOut);
    m.Rc5.StartBit = static_cast<uint8_t>(setup.startBits);
    m.Rc5.Freq = std::to_string(setup.bitRate);
    if (setup.carrier > 0) m.Rc5.Carrier = std::to_string(setup.carrier);
    m.PinDirection[t.port][1] = 0;
    m.PinDirection[t.port][0] = 1;
    if (t.timer1) {
      m.TimerSettings[1].Enable = 1;
      m.TimerSettings[1].Source = 0;
      m.TimerSettings[1].Pre = 0;
    }
    veldrano::MemoryMessageBox messages;
    if (!veldrano::SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
  };
  try {
    const std::filesystem::path folder = Folder(t.device);
    qorsim::BasicProgram p = qorsim::BuildBasicProgram(source, t.device, folder, configure);
    qorsim::LoadListingLineLabels(*p.sim, folder / "prog.LST");
    return p;
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << t.device << ": " << e.what();
    return {};
  }
}

uint32_t At(const qorsim::BasicProgram& p, const std::string& name) {
  return qorsim::CblockAddresses(p.asmLines).at(name);
}

const Lines kSendProgram = {"RC5OUT .5, 0x2A", "done:", "GOTO done"};
const Lines kReceiveProgram = {"DIM a AS BYTE", "DIM k AS WORD", "a = .99", "k = 0x1234",
                               "RC5IN a, k",    "done:",         "GOTO done"};

// The sender's carrier on the transmit pin, grouped into bursts; `rises`
// gets the cycle of every rise.
std::vector<qorsim::Rc5Burst> SentBursts(const Rc5Target& t, const Rc5Setup& setup = {},
                                         std::vector<uint64_t>* rises = nullptr, const Lines& program = kSendProgram) {
  qorsim::BasicProgram p = Build(program, t, setup);
  if (!p.sim) return {};
  // A frame of 14 bits and the start-up.
  const double frame = 14e6 / setup.bitRate * InstructionsPerMicrosecond(t);
  EXPECT_EQ(p.sim->RunUntilLabel("LABEL_done", static_cast<uint64_t>(frame) + 500000), qorsim::StopReason::kReached);
  EXPECT_FALSE(p.sim->Pins().Level(TxPin(t)));  // idles low
  const qorsim::PinLevels carrier = p.sim->Pins().History(TxPin(t));
  if (rises)
    for (const auto& [at, level] : carrier)
      if (level) rises->push_back(at);
  return qorsim::CarrierBursts(carrier, CarrierGap(t));
}

// The carrier periods of a burst, rise to rise, sorted.
std::vector<double> Periods(const qorsim::Rc5Burst& b, const std::vector<uint64_t>& rises) {
  std::vector<double> periods;
  for (std::size_t k = 1; k < rises.size(); ++k)
    if (rises[k - 1] >= b.start && rises[k] <= b.end) periods.push_back(static_cast<double>(rises[k] - rises[k - 1]));
  std::sort(periods.begin(), periods.end());
  return periods;
}

// Runs the receiver with `envelope` (levels from cycle 0 on) played into its
// pin once it is called.
void Receive(qorsim::BasicProgram& p, const Rc5Target& t, const qorsim::PinLevels& envelope,
             std::unique_ptr<qorsim::PinWaveform>& line) {
  qorsim::Simulator& sim = *p.sim;
  sim.Pins().SetInput(RxPin(t), true);
  ASSERT_EQ(sim.RunUntilAddress(sim.LabelAddress("LABEL_RC5_Rx"), 250000), qorsim::StopReason::kReached);
  line = std::make_unique<qorsim::PinWaveform>(
      RxPin(t), veldrano::compiler::testing::EnvelopeForReceiver(envelope, sim.Cycles(), FormatOf(t).halfBitCycles));
  sim.Attach(*line);
  ASSERT_EQ(sim.RunUntilLabel("LABEL_done", 1000000), qorsim::StopReason::kReached);
}

class Rc5Run : public ::testing::TestWithParam<Rc5Target> {};

// Half bits of 889.7 us from the frame's start: each burst of as many
// carrier periods as fit into a half bit (31 at 4 MHz, 32 at 20 MHz; twice
// that where a 1 is followed by a 0) at 36 kHz (within 2 %) begins on a
// half-bit boundary, within 3 % of a half bit over the whole frame, and ends
// there too but for the rest of a half bit that is shorter than one carrier
// period.
TEST_P(Rc5Run, SendPutsTheFrameOnTheTransmitPin) {
  const Rc5Target& t = GetParam();
  const qorsim::Rc5Format format = FormatOf(t);
  std::vector<uint64_t> rises;
  const std::vector<qorsim::Rc5Burst> bursts = SentBursts(t, {}, &rises);
  ASSERT_FALSE(bursts.empty());
  const auto frames = qorsim::DecodeRc5Frames(qorsim::Rc5Envelope(bursts), format);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].startBits);
  EXPECT_TRUE(frames[0].coded);
  EXPECT_EQ(frames[0].address, 5);
  EXPECT_EQ(frames[0].command, 0x2A);
  const double carrierCycles = InstructionsPerMicrosecond(t) * 1e6 / 36000;
  const int perHalf = static_cast<int>(format.halfBitCycles / std::round(carrierCycles));
  EXPECT_EQ(perHalf, t.megahertz == 4 ? 31 : 32);
  auto halves = [&](double cycle) { return (cycle - static_cast<double>(frames[0].start)) / format.halfBitCycles; };
  for (const qorsim::Rc5Burst& b : bursts) {
    // Every period but the one across a half-bit boundary inside a burst of
    // two halves, which is longer by the rest of the half bit.
    const std::vector<double> periods = Periods(b, rises);
    ASSERT_EQ(periods.size(), static_cast<std::size_t>(b.pulses - 1)) << b.start;
    for (std::size_t k = 0; k < periods.size() - (b.pulses > perHalf ? 1 : 0); ++k)
      EXPECT_NEAR(periods[k], carrierCycles, 0.02 * carrierCycles) << b.start;
    const double period = periods[periods.size() / 2];
    const double begins = halves(static_cast<double>(b.start));
    const double ends = halves(static_cast<double>(b.end) + 0.75 * period);  // the last low phase
    EXPECT_NEAR(begins, std::round(begins), 0.03) << b.start;
    EXPECT_NEAR(ends, std::round(ends), 0.03 + carrierCycles / format.halfBitCycles) << b.start;
    EXPECT_EQ(b.pulses, perHalf * static_cast<int>(std::round(ends - begins))) << b.start;
  }
  // The frame: 1 start bit, toggle 0, address 00101, command 101010: the
  // last burst is the second half of the last 1 and the first of the last 0.
  EXPECT_NEAR(halves(static_cast<double>(bursts.back().start)), 23, 0.03);
  EXPECT_EQ(bursts.back().pulses, 2 * perHalf);
}

// The address and the command in every literal form reach the frame by their values.
TEST_P(Rc5Run, SendTakesEachLiteralFormByItsValue) {
  struct Form {
    const char* line;
    int address;
    int command;
  };
  for (const Form& f : {Form{"RC5OUT b'10011', '0'", 19, '0'}, Form{"RC5OUT .7, 0x3F", 7, 63}}) {
    SCOPED_TRACE(f.line);
    const std::vector<qorsim::Rc5Burst> bursts = SentBursts(GetParam(), {}, nullptr, {f.line, "done:", "GOTO done"});
    ASSERT_FALSE(bursts.empty());
    const auto frames = qorsim::DecodeRc5Frames(qorsim::Rc5Envelope(bursts), FormatOf(GetParam()));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].address, f.address);
    EXPECT_EQ(frames[0].command, f.command);
  }
}

// A sender alone: RC5OUT without a receive pin builds, with its notice, and
// sends the frame.
TEST_P(Rc5Run, SendWithoutAReceivePinSendsTheFrame) {
  const std::vector<qorsim::Rc5Burst> bursts = SentBursts(GetParam(), Rc5Setup{0, 1, false});
  ASSERT_FALSE(bursts.empty());
  const auto frames = qorsim::DecodeRc5Frames(qorsim::Rc5Envelope(bursts), FormatOf(GetParam()));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].address, 5);
  EXPECT_EQ(frames[0].command, 0x2A);
}

TEST_P(Rc5Run, ReceiveTakesBackWhatSendSent) {
  const std::vector<qorsim::Rc5Burst> bursts = SentBursts(GetParam());
  ASSERT_FALSE(bursts.empty());
  qorsim::BasicProgram p = Build(kReceiveProgram, GetParam());
  ASSERT_TRUE(p.sim);
  std::unique_ptr<qorsim::PinWaveform> line;
  Receive(p, GetParam(), qorsim::Rc5Envelope(bursts), line);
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
  Receive(p, GetParam(), qorsim::Rc5FrameLevels(frame, FormatOf(GetParam()), 0), line);
  EXPECT_EQ(p.sim->Read(At(p, "a")), 0x1F);
  EXPECT_EQ(p.sim->Read(At(p, "k")), 0x15);
}

// Two start bits: the sender's second start bit and the receiver's check of it.
TEST_P(Rc5Run, TwoStartBitsGoThereAndBack) {
  const Rc5Setup two{.startBits = 2};
  const qorsim::Rc5Format format = FormatOf(GetParam(), 2);
  const std::vector<qorsim::Rc5Burst> bursts = SentBursts(GetParam(), two);
  const auto frames = qorsim::DecodeRc5Frames(qorsim::Rc5Envelope(bursts), format);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(frames[0].startBits && frames[0].coded);
  EXPECT_EQ(frames[0].address, 5);
  EXPECT_EQ(frames[0].command, 0x2A);
  qorsim::BasicProgram p = Build(kReceiveProgram, GetParam(), two);
  ASSERT_TRUE(p.sim);
  std::unique_ptr<qorsim::PinWaveform> line;
  Receive(p, GetParam(), qorsim::Rc5Envelope(bursts), line);
  EXPECT_EQ(p.sim->Read(At(p, "a")), 5);
  EXPECT_EQ(p.sim->Read(At(p, "k")), 0x2A);
}

// Nothing arrives: the receiver gives up when timer 1 overflows, and both
// variables get 0.
TEST_P(Rc5Run, ReceiveTimesOutOnASilentLine) {
  const Rc5Target& t = GetParam();
  if (!t.timer1) GTEST_SKIP() << "no timer 1";
  qorsim::BasicProgram p = Build(kReceiveProgram, t, {.timeOut = 2});
  ASSERT_TRUE(p.sim);
  p.sim->Pins().SetInput(RxPin(t), true);
  ASSERT_EQ(p.sim->RunUntilAddress(p.sim->LabelAddress("LABEL_RC5_Rx"), 250000), qorsim::StopReason::kReached);
  const uint64_t called = p.sim->Cycles();
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 300000), qorsim::StopReason::kReached);
  // One overflow of the 16-bit timer after its last clear, which follows the
  // idle check of one and a half bit times.
  EXPECT_GT(p.sim->Cycles() - called, 65536u);
  EXPECT_LT(p.sim->Cycles() - called, 65536u + static_cast<uint64_t>(FormatOf(t).halfBitCycles * 4.5));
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
    if (setup.timeOut == 2 && !GetParam().timer1) continue;
    const qorsim::BasicProgram p = Build(source, GetParam(), setup);
    if (!p.sim) continue;
    const qorsim::Assembly run =
        qorsim::RunHalvoren(p.asmFile, veldrano::ui::AssemblerArguments(GetParam().device, ""));
    const std::string errors = common::ReadFileBytes(run.errorFile).value_or("");
    EXPECT_EQ(run.exitCode, 0) << run.output << errors;
    EXPECT_EQ(errors.find("Error["), std::string::npos) << errors;
  }
}

// A bit rate of 60 a second at 36 kHz: 297 pulses a half bit, counted in 16
// bits, beside a LONG that widens the work registers. The count is loaded
// whole and each half bit holds what the count runs: the bursts begin on
// half-bit boundaries over the whole frame.
TEST_P(Rc5Run, SixteenBitBurstCountBesideALongKeepsTheHalfBits) {
  const Rc5Target& t = GetParam();
  const Rc5Setup slow{.bitRate = 60};
  const qorsim::Rc5Format format = FormatOf(t, 1, slow.bitRate);
  const Lines program = {"DIM big AS LONG", "big = .70000", "RC5OUT .5, 0x2A", "done:", "GOTO done"};
  const std::vector<qorsim::Rc5Burst> bursts = SentBursts(t, slow, nullptr, program);
  const auto frames = qorsim::DecodeRc5Frames(qorsim::Rc5Envelope(bursts), format);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].address, 5);
  EXPECT_EQ(frames[0].command, 0x2A);
  // From the first burst, the second half of the start bit.
  for (const qorsim::Rc5Burst& b : bursts) {
    const double begins = static_cast<double>(b.start - bursts.front().start) / format.halfBitCycles;
    EXPECT_NEAR(begins, std::round(begins), 0.03) << b.start;
  }
}

// The carrier is the page's 36 kHz at every bit rate, with BYTE and LONG
// operands (a LONG widens the work registers that count the pulses): in
// every burst each period is the whole number of cycles nearest to it (28 at
// 4 MHz, 139 at 20 MHz) but the one across a half-bit boundary, and each
// half bit is as many whole periods as fit into it. The frame decodes.
TEST_P(Rc5Run, TheCarrierPeriodIsTheNearestToThePagesCarrierAtEveryBitRate) {
  const Rc5Target& t = GetParam();
  const double carrier = InstructionsPerMicrosecond(t) * 1e6 / 36000;
  const uint64_t nearest = static_cast<uint64_t>(std::llround(carrier));
  for (const int rate : {40, 100, 150, 200, 250, 300, 562}) {
    const qorsim::Rc5Format format = FormatOf(t, 1, rate);
    const int perHalf = static_cast<int>(format.halfBitCycles / static_cast<double>(nearest));
    for (const char* type : {"BYTE", "LONG"}) {
      SCOPED_TRACE(std::to_string(rate) + " bits a second, " + type);
      const Lines program = {std::string("DIM a AS ") + type, std::string("DIM k AS ") + type, "a = .5", "k = 0x2A",
                             "RC5OUT a, k", "done:", "GOTO done"};
      std::vector<uint64_t> rises;
      const std::vector<qorsim::Rc5Burst> bursts = SentBursts(t, {.bitRate = rate}, &rises, program);
      const auto frames = qorsim::DecodeRc5Frames(qorsim::Rc5Envelope(bursts), format);
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0].address, 5);
      EXPECT_EQ(frames[0].command, 0x2A);
      std::size_t first = 0;
      for (const qorsim::Rc5Burst& b : bursts) {
        while (rises[first] < b.start) ++first;
        ASSERT_TRUE(b.pulses == perHalf || b.pulses == 2 * perHalf) << b.start << ": " << b.pulses;
        for (int k = 1; k < b.pulses; ++k) {
          if (k == perHalf) continue;  // across the half-bit boundary
          EXPECT_EQ(rises[first + static_cast<std::size_t>(k)] - rises[first + static_cast<std::size_t>(k) - 1], nearest)
              << "burst at " << b.start << ", pulse " << k;
        }
      }
    }
  }
}

// Carriers across the sheet's range at 4, 8 and 20 MHz, with one and two
// start bits and constant, BYTE and LONG operands: every setting builds, the
// frame decodes at its bit rate, and every period of a burst but the one
// across a half-bit boundary is the whole number of cycles nearest to the
// carrier. Past 255 periods a half bit the burst counts in sixteen bits; the
// pass where the low byte carries takes a shorter wait in its low part. At
// 56 kHz on the 16F877A at 4 MHz (18 cycles a period) that pass's high byte
// step and its bank and page selections leave no room for a wait: the pass
// jumps straight back and is one cycle longer, once in 256 periods, where a
// refusal would lose a setting that builds on every other chip.
TEST_P(Rc5Run, EveryCarrierIsTheNearestWholePeriodAndTheFrameDecodes) {
  struct Operands {
    const char* name;
    Lines program;
  };
  const Operands operands[] = {
      {"constants", kSendProgram},
      {"BYTE", {"DIM a AS BYTE", "DIM k AS BYTE", "a = .5", "k = 0x2A", "RC5OUT a, k", "done:", "GOTO done"}},
      {"LONG", {"DIM a AS LONG", "DIM k AS LONG", "a = .5", "k = 0x2A", "RC5OUT a, k", "done:", "GOTO done"}},
  };
  Rc5Target t = GetParam();
  for (const int megahertz : {t.megahertz, 8}) {
    if (megahertz == 8 && t.megahertz == 20) continue;
    t.megahertz = megahertz;
    for (const int carrier : {30000, 33000, 36000, 38000, 40000, 56000}) {
      const uint64_t nearest = static_cast<uint64_t>(std::llround(InstructionsPerMicrosecond(t) * 1e6 / carrier));
      const bool carryIsLonger = std::string(t.device) == "16F877A" && megahertz == 4 && carrier == 56000;
      for (const int rate : {40, 150, 562}) {
        for (const int startBits : {1, 2}) {
          const Operands& o = operands[static_cast<std::size_t>(rate + startBits + carrier / 1000) % 3];
          SCOPED_TRACE(std::to_string(megahertz) + " MHz, carrier " + std::to_string(carrier) + ", " +
                       std::to_string(rate) + " bits a second, " + std::to_string(startBits) + " start bits, " + o.name);
          const qorsim::Rc5Format format = FormatOf(t, startBits, rate);
          const int perHalf = static_cast<int>(format.halfBitCycles / static_cast<double>(nearest));
          std::vector<uint64_t> rises;
          const std::vector<qorsim::Rc5Burst> bursts =
              SentBursts(t, {.startBits = startBits, .bitRate = rate, .carrier = carrier}, &rises, o.program);
          const auto frames = qorsim::DecodeRc5Frames(qorsim::Rc5Envelope(bursts), format);
          EXPECT_EQ(frames.size(), 1u);
          if (frames.size() != 1) continue;
          EXPECT_TRUE(frames[0].startBits && frames[0].coded);
          EXPECT_EQ(frames[0].address, 5);
          EXPECT_EQ(frames[0].command, 0x2A);
          std::size_t first = 0;
          for (const qorsim::Rc5Burst& b : bursts) {
            while (rises[first] < b.start) ++first;
            ASSERT_TRUE(b.pulses == perHalf || b.pulses == 2 * perHalf) << b.start << ": " << b.pulses;
            for (int k = 1; k < b.pulses; ++k) {
              if (k == perHalf) continue;
              // Pass k of its sender's call counts from 65536 less the pulses.
              const int pass = k < perHalf ? k : k - perHalf;
              const bool carries = perHalf > 255 && (65536 - perHalf + pass) % 256 == 0;
              ASSERT_EQ(rises[first + static_cast<std::size_t>(k)] - rises[first + static_cast<std::size_t>(k) - 1],
                        nearest + (carries && carryIsLonger ? 1 : 0))
                  << "burst at " << b.start << ", pulse " << k;
            }
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, Rc5Run, ::testing::ValuesIn(kTargets), [](const auto& info) {
  return std::string("P") + info.param.device + "_" + std::to_string(info.param.megahertz) + "MHz";
});

}  // namespace
