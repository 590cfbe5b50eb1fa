// The run matrix, shared axis: a library's status bit in the main program
// and in a ticked timer-0 handler at once. The software I2C master's
// I2C_Error and the 1-Wire reset's OW_IOBit keep the main program's value
// across a handler that uses them too, while the COUNT counters, whose
// state bits share their byte, go on counting every edge.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "i2c_bus.h"
#include "i2c_eeprom.h"
#include "pin_waveform.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/peripherals/mssp_run_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing;
using namespace veldrano::compiler::testing::matrix;

// A line with a pull-up that answers a reset (a low of 480 us or more, at
// 4 MHz) with a presence pulse only while the byte at `quiet` is zero: the
// handler sets it, so its resets find nobody and the main program's do.
class PresenceForMain : public qorsim::Peripheral {
 public:
  PresenceForMain(std::string pin, uint32_t quiet) : name_(std::move(pin)), quiet_(quiet) {}

  void Attached(qorsim::Simulator& sim) override {
    pin_ = sim.Pins().Find(name_);
    sim.Pins().SetInput(pin_, true);
  }

  void Step(qorsim::Simulator& sim) override {
    qorsim::PinModel& pins = sim.Pins();
    const uint64_t now = sim.Cycles();
    const bool low = pins.IsOutput(pin_) && !pins.Level(pin_);
    if (low && !masterLow_) {
      masterLow_ = true;
      fall_ = now;
    } else if (!low && masterLow_) {
      masterLow_ = false;
      if (now - fall_ >= 480) {
        if (sim.Read(quiet_) == 0) {
          pullFrom_ = now + 30;
          pullUntil_ = now + 150;
          ++answered_;
        } else {
          ++unanswered_;
        }
      }
    }
    const bool pulled = now >= pullFrom_ && now <= pullUntil_;
    if (pulled != pulled_) {
      pulled_ = pulled;
      pins.SetInput(pin_, !pulled);
    }
  }

  int Answered() const { return answered_; }
  int Unanswered() const { return unanswered_; }

 private:
  std::string name_;
  uint32_t quiet_;
  qorsim::PinId pin_;
  bool masterLow_ = false;
  bool pulled_ = false;
  uint64_t fall_ = 0;
  uint64_t pullFrom_ = 1;
  uint64_t pullUntil_ = 0;
  int answered_ = 0;
  int unanswered_ = 0;
};

// Timer 0 at 1:8, its interrupt ticked; counter 1 (counter 3 on the 12F675,
// whose counters begin at GP0) counting rising edges.
int CounterOf(const Chip& chip) { return Is(chip, {"12F675"}) ? 3 : 1; }
int CounterPin(const Chip& chip) { return Is(chip, {"12F675"}) ? 3 : 4 + CounterOf(chip); }

Configure TimerAndCounter(const Chip& chip, Configure page) {
  return [&chip, page](ProjectModel& m) {
    m.InterruptFlagBits[0] = Timer0Flag(chip.name);
    m.InterruptEnabled[0] = 1;
    m.AnyInterruptEnabled = true;
    m.TimerSettings[0].Enable = 1;
    m.TimerSettings[0].Psa = 0;
    m.TimerSettings[0].Pre = 2;
    m.TimerSettings[0].LBit = 1;
    const int counter = CounterOf(chip);
    m.CounterSettings[static_cast<std::size_t>(counter)] = {1, 0, 1};
    m.PinDirection[static_cast<std::size_t>(chip.portIndex)][static_cast<std::size_t>(CounterPin(chip))] = 1;
    page(m);
  };
}

std::string Timer0Register(const Chip& chip) { return Is(chip, {"18F452"}) ? "TMR0L" : "TMR0"; }
std::string Timer0Enable(const Chip& chip) { return Is(chip, {"18F452"}) ? "TMR0IE" : "T0IE"; }

// Rising edges on the counter's pin from `start`, slower than the longest
// handler runs.
constexpr int kPulses = 40;
constexpr uint64_t kPeriod = 6000;
std::unique_ptr<qorsim::PinWaveform> Pulses(const Chip& chip, uint64_t start) {
  std::vector<std::pair<uint64_t, bool>> steps = {{0, false}};
  for (int p = 0; p < kPulses; ++p) {
    const uint64_t at = start + kPeriod * static_cast<uint64_t>(p);
    steps.emplace_back(at, true);
    steps.emplace_back(at + kPeriod / 2, false);
  }
  return std::make_unique<qorsim::PinWaveform>(Pin(chip, CounterPin(chip)), steps);
}

// Runs a cell to "top", then attaches the counter's pulses from just after
// (`start`, the cycle they begin at).
::testing::AssertionResult PulsesFromTop(Cell& c, uint64_t& start, std::unique_ptr<qorsim::PinWaveform>& pulses) {
  if (!c.RunTo("top", 100000)) return ::testing::AssertionFailure() << "does not reach top";
  start = c.sim().Cycles() + 100;
  pulses = Pulses(c.chip, start);
  c.sim().Attach(*pulses);
  return ::testing::AssertionSuccess();
}

void ExpectAllCounted(CellBuild& b, const Chip& chip, uint64_t start) {
  if (b.sim->Cycles() < start + kPeriod * kPulses) b.sim->RunUntilCycle(start + kPeriod * kPulses + 2000);
  EXPECT_EQ(b.Value("COUNT" + std::to_string(CounterOf(chip))), static_cast<uint32_t>(kPulses)) << "COUNT";
}

// Six PUTs under test on the software I2C master, with the handler's GET of
// 0x0100 (0x3C) meeting the memory busy: the main program sees no error.
void ExpectI2cErrorBitIsTheMainPrograms(const Chip& chip, const Lines& program, const std::string& folder) {
  const Configure page = TimerAndCounter(chip, [&chip](ProjectModel& m) {
    WireI2c(m, 1, Setting(chip, 1), Setting(chip, 2));
  });
  CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared_bits", folder + chip.name), page);
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  LoadFactoryCalibration(*b.sim);
  qorsim::I2cBus bus(Pin(chip, 1), Pin(chip, 2));
  qorsim::I2cEeprom rom(qorsim::I2cEepromShape{2048, 16, 1, 3, 0}, 5000);
  rom.Set(0x0100, 0x3C);
  bus.AddDevice(rom);
  b.sim->Attach(bus);
  Cell c{chip, b};
  uint64_t start = 0;
  std::unique_ptr<qorsim::PinWaveform> pulses;
  ASSERT_TRUE(PulsesFromTop(c, start, pulses));
  ASSERT_TRUE(c.RunTo("done", 3000000));
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(rom.At(k), k) << "byte " << k;
  EXPECT_EQ(c.Var("er"), 0u) << "errors the main program saw";
  EXPECT_GT(rom.Unanswered(), 0) << "the handler's GET never found the memory busy";
  EXPECT_GT(c.Var("hruns"), 6u);
  EXPECT_EQ(c.Var("hv"), 0x3Cu) << "the handler's GET";
  ExpectAllCounted(b, chip, start);
}

// Six PUTs, each tested at once; timer 0 overflows inside each transfer,
// whose interrupts wait for its stop, so the handler's GET runs right after
// it and finds the memory busy writing.
TEST(RunMatrixSharedBits, SoftwareI2cErrorBitIsTheMainPrograms) {
  for (const Chip& chip : kChips) {
    if (Is(chip, {"16F877A", "18F452"})) continue;  // the MSSP module is their master
    SCOPED_TRACE(chip.name);
    const Lines program = {"DIM er AS BYTE", "DIM k AS BYTE", "DIM hv AS BYTE", "DIM hruns AS BYTE",
                           "COUNT " + std::to_string(CounterOf(chip)) + " RESET",
                           "COUNT " + std::to_string(CounterOf(chip)) + " ON", "er = .0", "hruns = .0", "top:",
                           "FOR k = .0 TO .5", Timer0Register(chip) + " = .230", "PUT k, k",
                           "IF I2C_Error = .1 THEN INC er", "PAUSE 10000", "NEXT", "done:", "GOTO done",
                           "SUB " + Timer0Flag(chip.name), "GET 0x0100, hv", "INC hruns", "END SUB"};
    ASSERT_NO_FATAL_FAILURE(ExpectI2cErrorBitIsTheMainPrograms(chip, program, "i2c"));
  }
}

// The same with the handler's GET in a routine that the handler reaches
// through the program's own macro, its target a parameter: the error bit is
// still the main program's.
TEST(RunMatrixSharedBits, SoftwareI2cErrorBitIsTheMainProgramsThroughAMacro) {
  for (const Chip& chip : kChips) {
    if (Is(chip, {"16F877A", "18F452"})) continue;  // the MSSP module is their master
    SCOPED_TRACE(chip.name);
    const Lines program = {"DIM er AS BYTE", "DIM k AS BYTE", "DIM hv AS BYTE", "DIM hruns AS BYTE",
                           "ASM callit MACRO where", "ASM call where", "ASM ENDM",
                           "COUNT " + std::to_string(CounterOf(chip)) + " RESET",
                           "COUNT " + std::to_string(CounterOf(chip)) + " ON", "er = .0", "hruns = .0", "top:",
                           "FOR k = .0 TO .5", Timer0Register(chip) + " = .230", "PUT k, k",
                           "IF I2C_Error = .1 THEN INC er", "PAUSE 10000", "NEXT", "done:", "GOTO done",
                           "rd:", "GET 0x0100, hv", "RETURN",
                           "SUB " + Timer0Flag(chip.name), "ASM callit LABEL_rd", "INC hruns", "END SUB"};
    ASSERT_NO_FATAL_FAILURE(ExpectI2cErrorBitIsTheMainPrograms(chip, program, "i2c_macro"));
  }
}

// Eight resets, each with timer 0's interrupt off and an overflow pending:
// the handler's reset, which nobody answers, runs right after the main
// program's, which the line answers.
TEST(RunMatrixSharedBits, OneWirePresenceBitIsTheMainPrograms) {
  for (const Chip& chip : kChips) {
    SCOPED_TRACE(chip.name);
    const int bus = Is(chip, {"12F675"}) ? 2 : 3;
    const Lines program = {"DIM seen AS BYTE", "DIM passes AS BYTE", "DIM quiet AS BYTE", "DIM hruns AS BYTE",
                           "COUNT " + std::to_string(CounterOf(chip)) + " RESET",
                           "COUNT " + std::to_string(CounterOf(chip)) + " ON", "seen = .0", "passes = .0",
                           "quiet = .0", "hruns = .0", "top:", Timer0Enable(chip) + " = .0",
                           Timer0Register(chip) + " = .255", "OWRESET", Timer0Enable(chip) + " = .1", "PAUSE 1000",
                           "IF OW_IOBit = .1 THEN INC seen", "INC passes", "PAUSE 3000", "IF passes < .8 THEN GOTO top",
                           "done:", "GOTO done", "SUB " + Timer0Flag(chip.name), "quiet = .1", "OWRESET",
                           "quiet = .0", "INC hruns", "END SUB"};
    const Configure page = TimerAndCounter(chip, [&chip, bus](ProjectModel& m) {
      m.OWire.Enable = true;
      m.OWire.DQpin = Setting(chip, bus);
    });
    CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared_bits", std::string("ow") + chip.name),
                            page);
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    LoadFactoryCalibration(*b.sim);
    PresenceForMain line(Pin(chip, bus), b.variables.at("quiet"));
    b.sim->Attach(line);
    Cell c{chip, b};
    uint64_t start = 0;
    std::unique_ptr<qorsim::PinWaveform> pulses;
    ASSERT_TRUE(PulsesFromTop(c, start, pulses));
    ASSERT_TRUE(c.RunTo("done", 3000000));
    EXPECT_EQ(c.Var("seen"), 8u) << "presences the main program saw";
    EXPECT_EQ(line.Answered(), 8);
    EXPECT_GE(line.Unanswered(), 8) << "the handler's resets";
    EXPECT_EQ(c.Var("hruns"), static_cast<uint32_t>(line.Unanswered()));
    ExpectAllCounted(b, chip, start);
  }
}

// The 16F628A's software I2C with a PUT on both sides and the error bit
// tested in the handler too: armed by the main program just before each of
// its PUTs, the handler's PUT runs right after it, meets the memory busy
// and sees its own error; the main program sees none of them.
TEST(RunMatrixSharedBits, SoftwareI2cErrorBitTestedOnBothSides) {
  const Chip& chip = *[] {
    for (const Chip& k : kChips)
      if (Is(k, {"16F628A"})) return &k;
    return &kChips[0];
  }();
  const Lines program = {"DIM er AS BYTE", "DIM k AS BYTE", "DIM herr AS BYTE", "DIM hok AS BYTE",
                         "DIM hruns AS BYTE", "DIM arm AS BYTE", "COUNT 1 RESET", "COUNT 1 ON", "er = .0", "herr = .0",
                         "hok = .0", "hruns = .0", "arm = .0", "top:", "FOR k = .0 TO .5", "TMR0 = .230", "arm = .1",
                         "PUT k, k",
                         "IF I2C_Error = .1 THEN INC er", "PAUSE 10000", "NEXT", "done:", "GOTO done",
                         "SUB T0IF", "IF arm = .0 THEN GOTO skip", "arm = .0", "PUT 0x0200, hruns",
                         "IF I2C_Error = .1 THEN INC herr", "IF I2C_Error = .0 THEN INC hok", "skip:", "INC hruns",
                         "END SUB"};
  const Configure page = TimerAndCounter(chip, [&chip](ProjectModel& m) {
    WireI2c(m, 1, Setting(chip, 1), Setting(chip, 2));
  });
  CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared_bits", "i2c_both_put"), page);
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  LoadFactoryCalibration(*b.sim);
  qorsim::I2cBus bus(Pin(chip, 1), Pin(chip, 2));
  qorsim::I2cEeprom rom(qorsim::I2cEepromShape{2048, 16, 1, 3, 0}, 5000);
  bus.AddDevice(rom);
  b.sim->Attach(bus);
  Cell c{chip, b};
  uint64_t start = 0;
  std::unique_ptr<qorsim::PinWaveform> pulses;
  ASSERT_TRUE(PulsesFromTop(c, start, pulses));
  ASSERT_TRUE(c.RunTo("done", 3000000));
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(rom.At(k), k) << "byte " << k;
  EXPECT_EQ(c.Var("er"), 0u) << "errors the main program saw";
  EXPECT_EQ(c.Var("herr"), 6u) << "the handler's PUTs that met the memory busy";
  EXPECT_EQ(c.Var("hok"), 0u);
  EXPECT_EQ(rom.At(0x0200), 0xFFu) << "a handler's PUT was written";
  EXPECT_GT(c.Var("hruns"), 6u);
  ExpectAllCounted(b, chip, start);
}

// The 1-Wire reset on both sides of the 18F452 with the timer-0 handler at
// low priority.
TEST(RunMatrixSharedBits, OneWirePresenceBitBesideALowHandler) {
  const Chip& chip = kChips[4];  // 18F452
  ASSERT_TRUE(Is(chip, {"18F452"}));
  const Lines program = {"DIM seen AS BYTE", "DIM passes AS BYTE", "DIM quiet AS BYTE", "DIM hruns AS BYTE",
                         "DIM hseen AS BYTE", "COUNT 1 RESET", "COUNT 1 ON", "seen = .0", "passes = .0", "quiet = .0",
                         "hruns = .0", "hseen = .0", "top:", "TMR0IE = .0", "TMR0L = .255", "OWRESET", "TMR0IE = .1",
                         "PAUSE 1000", "IF OW_IOBit = .1 THEN INC seen", "INC passes", "PAUSE 3000",
                         "IF passes < .8 THEN GOTO top", "done:", "GOTO done", "SUB TMR0IF", "quiet = .1", "OWRESET",
                         "IF OW_IOBit = .1 THEN INC hseen", "quiet = .0", "INC hruns", "END SUB"};
  const Configure page = TimerAndCounter(chip, [&chip](ProjectModel& m) {
    m.OWire.Enable = true;
    m.OWire.DQpin = Setting(chip, 3);
    m.InterruptLowPriority[0] = 1;
    m.AnyLowPriority = true;
  });
  CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared_bits", "ow_low"), page);
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  PresenceForMain line(Pin(chip, 3), b.variables.at("quiet"));
  b.sim->Attach(line);
  Cell c{chip, b};
  uint64_t start = 0;
  std::unique_ptr<qorsim::PinWaveform> pulses;
  ASSERT_TRUE(PulsesFromTop(c, start, pulses));
  ASSERT_TRUE(c.RunTo("done", 3000000));
  EXPECT_EQ(c.Var("seen"), 8u) << "presences the main program saw";
  EXPECT_EQ(c.Var("hseen"), 0u) << "presences the handler saw";
  EXPECT_EQ(line.Answered(), 8);
  EXPECT_GE(line.Unanswered(), 8) << "the handler's resets";
  EXPECT_EQ(c.Var("hruns"), static_cast<uint32_t>(line.Unanswered()));
  ExpectAllCounted(b, chip, start);
}

// Three sides of the 18F452 reset the 1-Wire line: the main program, which
// the line answers; the low timer-0 handler, which it does not; and the high
// timer-1 handler, which it answers, run right after the low handler's reset
// and before that handler tests its bit.
TEST(RunMatrixSharedBits, OneWirePresenceBitAcrossBothPriorities) {
  const Chip& chip = kChips[4];  // 18F452
  ASSERT_TRUE(Is(chip, {"18F452"}));
  const Lines program = {"DIM seen AS BYTE", "DIM passes AS BYTE", "DIM quiet AS BYTE", "DIM lruns AS BYTE",
                         "DIM lseen AS BYTE", "DIM hruns AS BYTE", "DIM hseen AS BYTE", "DIM hq AS BYTE",
                         "COUNT 1 RESET", "COUNT 1 ON", "seen = .0", "passes = .0", "quiet = .0", "lruns = .0",
                         "lseen = .0", "hruns = .0", "hseen = .0", "top:", "TMR0IE = .0", "TMR0L = .255", "OWRESET",
                         "TMR0IE = .1", "PAUSE 1000", "IF OW_IOBit = .1 THEN INC seen", "INC passes", "PAUSE 3000",
                         "IF passes < .8 THEN GOTO top", "done:", "GOTO done", "SUB TMR0IF", "quiet = .1",
                         "TMR1H = .253", "TMR1L = .0", "OWRESET", "IF OW_IOBit = .1 THEN INC lseen", "quiet = .0",
                         "INC lruns", "END SUB", "SUB TMR1IF", "hq = quiet", "quiet = .0", "OWRESET",
                         "IF OW_IOBit = .1 THEN INC hseen", "quiet = hq", "INC hruns", "END SUB"};
  const Configure page = TimerAndCounter(chip, [&chip](ProjectModel& m) {
    m.OWire.Enable = true;
    m.OWire.DQpin = Setting(chip, 3);
    m.InterruptLowPriority[0] = 1;
    m.AnyLowPriority = true;
    m.InterruptFlagBits[1] = "TMR1IF";
    m.InterruptEnabled[1] = 1;
    m.TimerSettings[1].Enable = 1;
  });
  CellBuild b = BuildCell(program, chip.name, CellFolder("run_matrix_shared_bits", "ow_both_levels"), page);
  ASSERT_FALSE(b.Refused()) << Dump(b);
  ASSERT_EQ(b.assemblerErrors, "");
  PresenceForMain line(Pin(chip, 3), b.variables.at("quiet"));
  b.sim->Attach(line);
  Cell c{chip, b};
  uint64_t start = 0;
  std::unique_ptr<qorsim::PinWaveform> pulses;
  ASSERT_TRUE(PulsesFromTop(c, start, pulses));
  ASSERT_TRUE(c.RunTo("done", 3000000));
  EXPECT_EQ(c.Var("seen"), 8u) << "presences the main program saw";
  EXPECT_EQ(c.Var("lseen"), 0u) << "presences the low handler saw";
  EXPECT_GE(c.Var("lruns"), 8u);
  EXPECT_GE(c.Var("hruns"), c.Var("lruns")) << "the high handler";
  EXPECT_EQ(c.Var("hseen"), c.Var("hruns")) << "presences the high handler saw";
  EXPECT_GE(line.Answered(), static_cast<int>(8 + c.Var("hruns")));
  ExpectAllCounted(b, chip, start);
}

}  // namespace
