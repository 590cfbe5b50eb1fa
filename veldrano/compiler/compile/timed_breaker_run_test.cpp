// Cycle-timed library statements in programs with interrupts, written as a
// user writes them and run on the simulator: the interrupt enable is left as
// the program had it, the interrupts go on being served after the statement,
// and the statement still does its work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "one_wire_sensor.h"
#include "pin_waveform.h"
#include "rc5_line.h"
#include "serial_line.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;

std::filesystem::path Folder(const std::string& test, const Chip& chip) {
  return std::filesystem::path(VELDRANO_BINARY_DIR) / "timed_breaker" / (test + "_" + chip.name);
}

CellBuild Build(const Lines& program, const Chip& chip, const std::string& test, const Configure& configure) {
  CellBuild b = BuildCell(program, chip.name, Folder(test, chip), configure);
  EXPECT_FALSE(b.Refused()) << ::testing::PrintToString(b.diagnostics);
  EXPECT_EQ(b.assemblerErrors, "");
  if (b.sim) LoadFactoryCalibration(*b.sim);
  return b;
}

int Gie(qorsim::Simulator& sim) { return sim.Bit("INTCON", 7); }

}  // namespace

namespace {

// RC5 received on pin 0 at the defaults (562 bits a second), one start bit.
void WireRc5(ProjectModel& m, const Chip& chip) {
  m.Rc5.Enabled = true;
  m.Rc5.Rx_port = Setting(chip, 0);
  m.Rc5.Tx_port = Setting(chip, 1);
  m.Rc5.StartBit = 1;
  m.PinDirection[static_cast<std::size_t>(chip.portIndex)][1] = 0;
  m.PinDirection[static_cast<std::size_t>(chip.portIndex)][0] = 1;
}

// A short low on the idle line (a receiver module's glitch) before a real
// frame: RC5IN passes over the glitch and reads the frame, and ON TIMER goes
// on ticking after it returns.
TEST(TimedBreaker, Rc5InAfterAGlitchLeavesInterruptsOn) {
  for (const Chip& chip : kChips) {
    SCOPED_TRACE(chip.name);
    CellBuild b = Build({"DIM ticks AS WORD", "DIM a AS BYTE", "DIM k AS BYTE", "ticks = .0", "ON TIMER 1 INC ticks",
                         "TIMER ON", "RC5IN a, k", "back:", "done:", "GOTO done"},
                        chip, "rc5_glitch", [&](ProjectModel& m) { WireRc5(m, chip); });
    if (!b.sim) continue;
    const qorsim::Rc5Format format{1e6 / 562 / 2, 1, 5, 6};
    b.sim->Pins().SetInput(Pin(chip, 0), true);
    ASSERT_EQ(b.sim->RunUntilAddress(b.sim->LabelAddress("LABEL_RC5_Rx"), 100000), qorsim::StopReason::kReached);
    const uint64_t glitch = b.sim->Cycles() + static_cast<uint64_t>(format.halfBitCycles * 5);
    qorsim::PinLevels levels = {{0, true}, {glitch, false}, {glitch + 60, true}};
    qorsim::Rc5Frame frame;
    frame.address = 5;
    frame.command = 0x2A;
    for (const auto& step : qorsim::Rc5FrameLevels(frame, format, glitch + 20000))
      if (step.first > 0) levels.push_back(step);
    qorsim::PinWaveform line(Pin(chip, 0), levels);
    b.sim->Attach(line);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_back", 200000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value("a"), 5u);
    EXPECT_EQ(b.Value("k"), 0x2Au);
    EXPECT_EQ(Gie(*b.sim), 1);
    const uint32_t before = b.Value("ticks", 2);
    b.sim->RunUntilCycle(b.sim->Cycles() + 20000);
    EXPECT_GE(b.Value("ticks", 2), before + 15) << "ON TIMER stopped after RC5IN";
  }
}

}  // namespace

namespace {

enum class Wiring { OneWire, SoftUsart, Sound, Rc5 };

struct Timed {
  const char* name;
  Lines lines;  // declarations, then the statement as its last line
  Wiring wiring;
};

const Timed kTimed[] = {
    {"ds1820in", {"DIM t AS BYTE", "DIM neg AS BIT", "DS1820IN t, neg"}, Wiring::OneWire},
    {"owout", {"DIM wv AS WORD", "wv = 0x1234", "OWRESET", "OWOUT wv, 1"}, Wiring::OneWire},
    {"owin", {"DIM o(2) AS BYTE", "OWRESET", "OWOUT 0xCC", "OWIN o(1)"}, Wiring::OneWire},
    {"send", {"DIM y AS BYTE", "y = 'A'", "USART SEND y & 0x23 & .10"}, Wiring::SoftUsart},
    {"receive", {"DIM y AS WORD", "USART RECEIVE y"}, Wiring::SoftUsart},
    {"sound", {"SOUND <p0> 2000 3000"}, Wiring::Sound},
    {"rc5out", {"DIM k AS BYTE", "k = .35", "RC5OUT .5, k"}, Wiring::Rc5},
};

bool Applies(const Timed& t, const Chip& chip) {
  return t.wiring != Wiring::SoftUsart || Is(chip, {"16F84A", "12F675"});
}

std::string WithPins(std::string line, const Chip& chip) {
  const std::string tag = "<p0>";
  if (const auto at = line.find(tag); at != std::string::npos) line.replace(at, tag.size(), Pin(chip, 0));
  return line;
}

Configure WireFor(const Timed& t, const Chip& chip) {
  return [&t, &chip](ProjectModel& m) {
    const std::size_t port = static_cast<std::size_t>(chip.portIndex);
    switch (t.wiring) {
      case Wiring::OneWire:
        m.OWire.Enable = true;
        m.OWire.DQpin = Setting(chip, Is(chip, {"12F675"}) ? 2 : 3);
        break;
      case Wiring::SoftUsart:
        compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1), port);
        break;
      case Wiring::Sound:
        m.PinDirection[port][0] = 0;
        break;
      case Wiring::Rc5:
        WireRc5(m, chip);
        break;
    }
  };
}

// The 1-Wire sensor the statements talk to, for the whole run.
struct Models {
  std::unique_ptr<qorsim::OneWireSensor> sensor;
  void Attach(const Timed& t, const Chip& chip, qorsim::Simulator& sim) {
    if (t.wiring == Wiring::OneWire) {
      sensor = std::make_unique<qorsim::OneWireSensor>(Pin(chip, Is(chip, {"12F675"}) ? 2 : 3), 4e6);
      sensor->SetTemperature(0x32, 0x00);
      sensor->SetConversionMicroseconds(5000);
      sim.Attach(*sensor);
    }
    if (t.wiring == Wiring::SoftUsart) sim.Pins().SetInput(Pin(chip, 2), true);
  }
};

// The enable bits of INTCON (bits 3 to 7), before and after the statement.
constexpr uint32_t kEnables = 0xF8;

// A program that had switched interrupts off with GIE = .0 beside ON TIMER
// still has them off after each statement, and one that had them on has
// them on; the other enable bits (PEIE, GIEL on the 18F452) stay as they were.
TEST(TimedBreaker, StatementsLeaveTheEnableBitsAsTheyFoundThem) {
  for (const Chip& chip : kChips) {
    for (const Timed& t : kTimed) {
      if (!Applies(t, chip)) continue;
      for (const bool off : {true, false}) {
        SCOPED_TRACE(std::string(chip.name) + " " + t.name + (off ? " with GIE off" : " with GIE on"));
        Lines program = {"DIM ticks AS WORD", "DIM e1 AS BYTE", "DIM e2 AS BYTE", "ON TIMER 1 INC ticks", "TIMER ON"};
        if (off) program.push_back("GIE = .0");
        for (std::size_t k = 0; k + 1 < t.lines.size(); ++k) program.push_back(WithPins(t.lines[k], chip));
        program.insert(program.end(), {"e1 = INTCON", WithPins(t.lines.back(), chip), "e2 = INTCON", "done:", "GOTO done"});
        CellBuild b = Build(program, chip, std::string("enables_") + t.name + (off ? "_off" : "_on"), WireFor(t, chip));
        if (!b.sim) continue;
        Models models;
        models.Attach(t, chip, *b.sim);
        ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 2000000), qorsim::StopReason::kReached);
        EXPECT_EQ(b.Value("e1") & 0x80, off ? 0u : 0x80u);
        EXPECT_EQ(b.Value("e2") & kEnables, b.Value("e1") & kEnables);
        if (models.sensor) EXPECT_EQ(models.sensor->Faults(), Lines{});
      }
    }
  }
}

}  // namespace

namespace {

struct Line {
  const char* baud;
  const char* hz;
};

// The software serial line beside ON TIMER at other rates and clocks: the
// frames go out whole, the byte comes in right, and the timer keeps ticking.
TEST(TimedBreaker, SoftUsartBesideOnTimerAtOtherRatesAndClocks) {
  const Line kLines[] = {{"2400", "4000000"}, {"9600", "20000000"}, {"19200", "20000000"}};
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const Line& l : kLines) {
      SCOPED_TRACE(std::string(chip.name) + " " + l.baud + " baud at " + l.hz);
      CellBuild b = Build({"DIM ticks AS WORD", "DIM y AS BYTE", "DIM r AS WORD", "ticks = .0", "ON TIMER 1 INC ticks",
                           "TIMER ON", "y = 0x96", "USART SEND \"Hi\" & y & 0x0D", "a:", "USART RECEIVE r", "done:",
                           "GOTO done"},
                          chip, std::string("usart_") + l.baud + "_" + l.hz, [&](ProjectModel& m) {
                            compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                         static_cast<std::size_t>(chip.portIndex));
                            m.Rs232Settings.Cob3 = l.baud;
                            m.OscillatorHz = l.hz;
                          });
      if (!b.sim) continue;
      const double bit = std::stod(l.hz) / 4 / std::stod(l.baud);
      b.sim->Pins().SetInput(Pin(chip, 2), true);
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 400000), qorsim::StopReason::kReached);
      ASSERT_EQ(b.sim->RunUntilAddress(b.sim->LabelAddress("LABEL_USART_Receive"), 10000), qorsim::StopReason::kReached);
      qorsim::PinWaveform line(Pin(chip, 2), qorsim::SerialFrameLevels({0xC3}, b.sim->Cycles() - 2, bit));
      b.sim->Attach(line);
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
      std::vector<uint8_t> sent;
      for (const qorsim::SerialFrame& f : qorsim::DecodeSerialFrames(b.sim->Pins().History(Pin(chip, 1)), bit))
        if (f.startBit && f.stopBit) sent.push_back(f.byte);
      EXPECT_EQ(sent, (std::vector<uint8_t>{'H', 'i', 0x96, 0x0D}));
      EXPECT_EQ(b.Value("r", 2), 0xC3u);
      const uint32_t before = b.Value("ticks", 2);
      b.sim->RunUntilCycle(b.sim->Cycles() + static_cast<uint64_t>(std::stod(l.hz) / 4 / 100));
      EXPECT_GE(b.Value("ticks", 2), before + 8);
    }
  }
}

}  // namespace

namespace {

// Timer 0 ticked with its handler: on the 18F452 its page switches it on.
Configure TimerZeroSub(const Chip& chip, Configure wire) {
  return [&chip, wire](ProjectModel& m) {
    if (wire) wire(m);
    m.InterruptFlagBits[0] = Is(chip, {"18F452"}) ? "TMR0IF" : "T0IF";
    m.InterruptEnabled[0] = 1;
    m.AnyInterruptEnabled = true;
    m.TimerSettings[0].Enable = 1;
  };
}

// A statement inside the timer-0 handler: the hold finds GIE clear there and
// leaves it clear, so the handler is not entered again before END SUB.
TEST(TimedBreaker, StatementInsideAHandlerLeavesInterruptsOff) {
  for (const Chip& chip : kChips) {
    for (const Timed& t : kTimed) {
      if (!Applies(t, chip)) continue;
      SCOPED_TRACE(std::string(chip.name) + " " + t.name);
      // The declarations stay at the top, the rest goes into the handler.
      Lines program = {"DIM runs AS BYTE", "DIM g AS BYTE", "DIM depth AS BYTE", "DIM nested AS BYTE"};
      Lines body;
      for (const std::string& line : t.lines) (line.starts_with("DIM") ? program : body).push_back(WithPins(line, chip));
      program.insert(program.end(), {"runs = .0", "nested = .0", "wait:", "IF runs < .2 THEN GOTO wait", "done:",
                                     "GOTO done", Is(chip, {"18F452"}) ? "SUB TMR0IF" : "SUB T0IF", "\tINC depth",
                                     "\tIF depth > .1 THEN nested = .1"});
      for (const std::string& line : body) program.push_back("\t" + line);
      program.insert(program.end(), {"\tg = INTCON", "\tINC runs", "\tDEC depth", "END SUB"});
      CellBuild b = Build(program, chip, std::string("in_handler_") + t.name, TimerZeroSub(chip, WireFor(t, chip)));
      if (!b.sim) continue;
      Models models;
      models.Attach(t, chip, *b.sim);
      if (b.sim->RunUntilLabel("LABEL_done", 3000000) != qorsim::StopReason::kReached) {
        ADD_FAILURE() << "never done: runs " << b.Value("runs") << " depth " << b.Value("depth") << " nested "
                      << b.Value("nested") << " pc " << b.sim->Pc() << " stack " << b.sim->Stack().size();
        continue;
      }
      EXPECT_EQ(b.Value("g") & 0x80, 0u);
      EXPECT_EQ(b.Value("nested"), 0u);
      EXPECT_EQ(Gie(*b.sim), 1);
    }
  }
}

}  // namespace
