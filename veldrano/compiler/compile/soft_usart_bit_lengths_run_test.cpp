// The software USART's bit lengths at every rate of the Usart page's list, at
// 4 and 20 MHz and on a 32768 Hz crystal: each bit a frame sends, and the time between two samples of
// a receive, is the nearest whole number of instruction cycles to the rate's
// bit, measured on the simulator. A rate the line cannot keep is the one
// error that names it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "peripheral.h"
#include "pin_waveform.h"
#include "serial_line.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/compile/soft_usart_run_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using veldrano::compiler::testing::Dump;
using veldrano::compiler::testing::ExpectOneErrorNamingTheRate;
using veldrano::compiler::testing::FrameTrain;

// The Usart page's list of rates.
const char* const kPageRates[] = {"300",  "600",   "1200",  "2400",   "4800",  "9600",
                                  "19200", "38400", "76800", "153600", "307200"};
const long kOscillators[] = {4000000, 20000000, 32768};

// The chips that time the bits in software: the others have a USART of their own.
bool SoftwareUsart(const Chip& chip) { return Is(chip, {"16F84A", "12F675"}); }

CellBuild Build(const Chip& chip, const std::string& baud, long hz, const Lines& body, const std::string& name) {
  Lines program = {"DIM r AS BYTE", "DIM k AS BYTE", "k = .0"};
  program.insert(program.end(), body.begin(), body.end());
  program.insert(program.end(), {"done:", "GOTO done"});
  return BuildCell(program, chip.name,
                   veldrano::compiler::testing::CellFolder(
                       "soft_usart_bits", std::string(chip.name) + name + baud + "_" + std::to_string(hz)),
                   [&](ProjectModel& m) {
                     compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                  static_cast<std::size_t>(chip.portIndex));
                     m.Rs232Settings.Cob3 = baud;
                     m.OscillatorHz = std::to_string(hz);
                   });
}

// The cycles at which a routine runs one instruction: every pass of the
// program counter over `address`.
class AddressWatch : public qorsim::Peripheral {
 public:
  explicit AddressWatch(uint32_t address) : address_(address) {}
  void Step(qorsim::Simulator& sim) override {
    if (sim.Pc() == address_) cycles.push_back(sim.Cycles());
  }
  std::vector<uint64_t> cycles;

 private:
  uint32_t address_;
};

// The receive's sample: the first bit test of the port after the bit loop's
// label (14-bit core: BTFSC is 01 10bb bfff ffff).
uint32_t SampleAddress(const qorsim::Simulator& sim, const std::string& port) {
  const uint32_t file = sim.RegisterAddress(port) & 0x7F;
  for (uint32_t a = sim.LabelAddress("LABEL_R0"); a < sim.Device().programWords; ++a) {
    const uint16_t word = sim.ProgramWord(a);
    if ((word & 0x3C00) == 0x1800 && (word & 0x7F) == file) return a;
  }
  ADD_FAILURE() << "no sample after LABEL_R0";
  return 0;
}

// A rate the line cannot make is one error naming it; a program that builds
// is assembled and calibrated, ready to run.
bool ReadyToRun(CellBuild& b, const char* baud) {
  if (b.errors > 0) {
    ExpectOneErrorNamingTheRate(b, baud);
    return false;
  }
  EXPECT_EQ(b.assemblerErrors, "");
  if (!b.assemblerErrors.empty()) return false;
  LoadFactoryCalibration(*b.sim);
  return true;
}

// Three frames of 0x55 (every bit a change: start 0, then 1 0 1 0 1 0 1 0,
// stop 1): the start bit and each data bit last the nearest whole cycles to
// the bit, and the stop bit at least that.
TEST(SoftUsartBitLengths, EachBitSentIsTheNearestWholeCyclesToTheRate) {
  for (const Chip& chip : kChips) {
    if (!SoftwareUsart(chip)) continue;
    for (const long hz : kOscillators) {
      for (const char* baud : kPageRates) {
        SCOPED_TRACE(std::string(chip.name) + " " + std::to_string(hz) + " Hz " + baud);
        const double bit = static_cast<double>(hz) / 4 / std::stod(baud);
        CellBuild b = Build(chip, baud, hz, {"USART SEND 0x55 & 0x55 & 0x55"}, "send");
        if (!ReadyToRun(b, baud)) continue;
        ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", static_cast<uint64_t>(40 * bit) + 20000),
                  qorsim::StopReason::kReached);
        // The level changes from the first fall of the idle (high) line on.
        const qorsim::PinLevels history = b.sim->Pins().History(Pin(chip, 1));
        std::vector<uint64_t> edges;
        for (std::size_t i = 1; i < history.size(); ++i)
          if (history[i].second != history[i - 1].second && (!edges.empty() || !history[i].second))
            edges.push_back(history[i].first);
        ASSERT_EQ(edges.size(), 30u);
        for (int frame = 0; frame < 3; ++frame) {
          const std::size_t first = static_cast<std::size_t>(frame) * 10;
          for (std::size_t k = first + 1; k < first + 10; ++k) {
            EXPECT_NEAR(static_cast<double>(edges[k] - edges[k - 1]), bit, 0.5)
                << "frame " << frame << " bit " << k - first - 1;
          }
          if (frame < 2) {
            EXPECT_GE(static_cast<double>(edges[first + 10] - edges[first + 9]), bit - 0.5) << "stop bit";
          }
        }
      }
    }
  }
}

// Frames of 0x5A well apart, each with the page's wait for the start bit in
// front of the receive: the eight samples of each are one bit apart, the
// nearest whole cycles, and the first falls in the middle half of bit 0.
TEST(SoftUsartBitLengths, EachBitReceivedIsTheNearestWholeCyclesToTheRate) {
  for (const Chip& chip : kChips) {
    if (!SoftwareUsart(chip)) continue;
    for (const long hz : kOscillators) {
      for (const char* baud : kPageRates) {
        SCOPED_TRACE(std::string(chip.name) + " " + std::to_string(hz) + " Hz " + baud);
        const double bit = static_cast<double>(hz) / 4 / std::stod(baud);
        CellBuild b = Build(chip, baud, hz,
                            {"top:", "wait:", "IF " + Pin(chip, 2) + " = .1 THEN GOTO wait", "USART RECEIVE r",
                             "IF r <> 0x5A THEN GOTO done", "INC k", "IF k < .3 THEN GOTO top"},
                            "receive");
        if (!ReadyToRun(b, baud)) continue;
        b.sim->Pins().SetInput(Pin(chip, 2), true);
        ASSERT_EQ(b.sim->RunUntilLabel("LABEL_wait", 100000), qorsim::StopReason::kReached);
        const uint64_t gap = static_cast<uint64_t>(12 * bit) + 1500;
        const uint64_t from = b.sim->Cycles() + 1000;
        qorsim::PinWaveform line(Pin(chip, 2), FrameTrain(0x5A, 3, from, gap, bit));
        AddressWatch samples(SampleAddress(*b.sim, chip.port));
        b.sim->Attach(line);
        b.sim->Attach(samples);
        ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 3 * gap + 100000), qorsim::StopReason::kReached);
        EXPECT_EQ(b.Value("k"), 3u);
        ASSERT_EQ(samples.cycles.size(), 24u);
        for (std::size_t frame = 0; frame < 3; ++frame) {
          const std::size_t first = frame * 8;
          const double fall = static_cast<double>(from + frame * gap);
          const double offset = (static_cast<double>(samples.cycles[first]) - fall) / bit;
          EXPECT_GT(offset, 1.25) << "frame " << frame;
          EXPECT_LT(offset, 1.75) << "frame " << frame;
          for (std::size_t k = first + 1; k < first + 8; ++k)
            EXPECT_NEAR(static_cast<double>(samples.cycles[k] - samples.cycles[k - 1]), bit, 0.5)
                << "frame " << frame << " sample " << k - first;
        }
      }
    }
  }
}

}  // namespace

namespace {

// Frames of the byte values whose edges differ most (all 0s, all 1s, every
// bit a change, a lone 1 at either end) and a string, sent back to back at
// odd clocks: a receiver timing the nominal rate from each start bit's fall
// reads every byte, and every bit between two edges lasts the nearest whole
// cycles to the bit.
TEST(SoftUsartBitLengths, EveryByteValueReadsBackAtOddClocks) {
  const long oscillators[] = {8000000, 3686400, 10000000, 20000000, 4000000};
  const std::vector<uint8_t> expected = {0x00, 0xFF, 0x55, 0xAA, 0x80, 0x01, 'O', 'k'};
  for (const Chip& chip : kChips) {
    if (!SoftwareUsart(chip)) continue;
    for (const long hz : oscillators) {
      for (const char* baud : kPageRates) {
        SCOPED_TRACE(std::string(chip.name) + " " + std::to_string(hz) + " Hz " + baud);
        const double bit = static_cast<double>(hz) / 4 / std::stod(baud);
        CellBuild b = Build(chip, baud, hz, {"r = 0x80", "USART SEND 0x00 & 0xFF & 0x55 & 0xAA & r & .1 & \"Ok\""},
                            "values");
        if (!ReadyToRun(b, baud)) continue;
        ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", static_cast<uint64_t>(120 * bit) + 40000),
                  qorsim::StopReason::kReached);
        const qorsim::PinLevels history = b.sim->Pins().History(Pin(chip, 1));
        const std::vector<qorsim::SerialFrame> frames = qorsim::DecodeSerialFrames(history, bit);
        ASSERT_EQ(frames.size(), expected.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
          EXPECT_EQ(frames[i].byte, expected[i]) << "frame " << i;
          EXPECT_TRUE(frames[i].startBit && frames[i].stopBit) << "frame " << i;
          // Each later edge of the frame, up to the stop bit's rise, sits at
          // whole bits of the nearest whole cycles from the fall.
          const double whole = std::round(bit);
          for (const auto& [cycle, level] : history) {
            if (cycle <= frames[i].start || cycle > frames[i].start + static_cast<uint64_t>(9.5 * bit)) continue;
            const double bits = static_cast<double>(cycle - frames[i].start) / whole;
            EXPECT_NEAR(bits, std::round(bits), 0.5 / whole) << "frame " << i << " edge at " << cycle - frames[i].start;
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

// The other end answers as soon as a frame's stop bit is over: its start
// bit falls right at the end of the stop bit the send wrote, or half a bit
// after its middle. The page's wait for the start bit and the receive that
// follow the send read the answer.
TEST(SoftUsartBitLengths, ReceiveRightAfterSendReadsTheAnswer) {
  const char* const rates[] = {"1200", "2400", "4800", "9600", "19200", "38400", "57600"};
  for (const Chip& chip : kChips) {
    if (!SoftwareUsart(chip)) continue;
    for (const long hz : {4000000L, 20000000L, 8000000L}) {
      for (const char* baud : rates) {
        const double bit = static_cast<double>(hz) / 4 / std::stod(baud);
        for (const double after : {0.0, 0.5}) {
          SCOPED_TRACE(std::string(chip.name) + " " + std::to_string(hz) + " Hz " + baud + ", answer " +
                       std::to_string(after) + " bit after the stop bit's end");
          const Lines body = {"USART SEND 0x3C", "wait:", "IF " + Pin(chip, 2) + " = .1 THEN GOTO wait",
                              "USART RECEIVE r", "k = .1"};
          CellBuild b = Build(chip, baud, hz, body, "answer");
          if (b.errors > 0) continue;
          ASSERT_EQ(b.assemblerErrors, "");
          LoadFactoryCalibration(*b.sim);
          b.sim->Pins().SetInput(Pin(chip, 2), true);
          ASSERT_EQ(b.sim->RunUntilAddress(b.sim->LabelAddress("LABEL_USART_Send"), 100000),
                    qorsim::StopReason::kReached);
          // The send's start bit falls a few cycles after the call.
          const qorsim::PinLevels before = b.sim->Pins().History(Pin(chip, 1));
          const uint64_t called = b.sim->Cycles();
          uint64_t fall = 0;
          while (fall == 0 && b.sim->Cycles() < called + 1000) {
            b.sim->Step();
            const qorsim::PinLevels h = b.sim->Pins().History(Pin(chip, 1));
            if (h.size() > before.size() && !h.back().second) fall = h.back().first;
          }
          ASSERT_NE(fall, 0u);
          const uint64_t answer = fall + static_cast<uint64_t>((10 + after) * bit);
          qorsim::PinWaveform line(Pin(chip, 2), FrameTrain(0xA7, 1, answer, 0, bit));
          b.sim->Attach(line);
          ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", static_cast<uint64_t>(30 * bit) + 20000),
                    qorsim::StopReason::kReached);
          EXPECT_EQ(b.Value("r"), 0xA7u);
        }
      }
    }
  }
}

}  // namespace
