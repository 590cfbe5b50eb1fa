// Cycle-timed library statements in programs with interrupts, written as a
// user writes them and run on the simulator: the interrupt enable is left as
// the program had it, the interrupts go on being served after the statement,
// and the statement still does its work.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "one_wire_sensor.h"
#include "pin_waveform.h"
#include "rc5_line.h"
#include "serial_line.h"
#include "tests/support/test_folder.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler::testing::matrix;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;

std::filesystem::path Folder(const std::string& test, const Chip& chip) {
  return veldrano::compiler::testing::TestFolder("timed_breaker") / (test + "_" + chip.name);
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
// frame, with one start bit and with two: RC5IN passes over the glitch and
// reads the frame, and ON TIMER goes on ticking after it returns.
TEST(TimedBreaker, Rc5InAfterAGlitchLeavesInterruptsOn) {
  for (const int startBits : {1, 2}) {
    for (const Chip& chip : kChips) {
      if (startBits == 2 && !Is(chip, {"16F628A", "18F452"})) continue;
      SCOPED_TRACE(std::string(chip.name) + " start bits " + std::to_string(startBits));
      CellBuild b = Build({"DIM ticks AS WORD", "DIM a AS BYTE", "DIM k AS BYTE", "ticks = .0", "ON TIMER 1 INC ticks",
                           "TIMER ON", "RC5IN a, k", "back:", "done:", "GOTO done"},
                          chip, "rc5_glitch_" + std::to_string(startBits), [&](ProjectModel& m) {
                            WireRc5(m, chip);
                            m.Rc5.StartBit = static_cast<int16_t>(startBits);
                          });
      if (!b.sim) continue;
      const qorsim::Rc5Format format{1e6 / 562 / 2, startBits, 5, 6};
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
}

}  // namespace

namespace {

enum class Wiring { OneWire, SoftUsart, Sound, Rc5, SoftPwm };

struct Timed {
  const char* name;
  Lines lines;  // declarations, then the statement as its last line
  Wiring wiring;
};

const Timed kTimed[] = {
    {"owin", {"DIM o(2) AS BYTE", "DIM wv AS WORD", "wv = 0x12CC", "OWRESET", "OWOUT wv, 0", "OWIN o(1)"},
     Wiring::OneWire},
    {"usart", {"DIM y AS BYTE", "DIM r AS WORD", "y = 'A'", "USART SEND y & 0x23 & .10", "USART RECEIVE r"},
     Wiring::SoftUsart},
    {"sound", {"SOUND <p0> 2000 3000"}, Wiring::Sound},
    {"rc5out", {"DIM k AS BYTE", "k = .35", "RC5OUT .5, k"}, Wiring::Rc5},
    {"pulseout", {"PULSEOUT <p0> 0 .2"}, Wiring::Sound},
    {"pwm", {"DIM d AS BYTE", "d = .30", "PWM <p0> 2000 d"}, Wiring::SoftPwm},
};

// The software USART and PWM are the chips' without the modules.
bool Applies(const Timed& t, const Chip& chip) {
  return (t.wiring != Wiring::SoftUsart && t.wiring != Wiring::SoftPwm) || Is(chip, {"16F84A", "12F675"});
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
      case Wiring::SoftPwm:
        m.PinDirection[port][0] = 0;
        m.PwmSettings.PWMresa = 100;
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
    if (Is(chip, {"16F628A"})) continue;  // as the 16F877A here
    for (const Timed& t : kTimed) {
      if (!Applies(t, chip)) continue;
      for (const bool off : {true, false}) {
        // With GIE on only the 18F452 has more to show: GIEL and PEIE beside GIEH.
        if (!off && !Is(chip, {"18F452"})) continue;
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
        if (models.sensor) {
          EXPECT_EQ(models.sensor->Faults(), Lines{});
        }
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
    m.InterruptFlagBits[0] = Timer0Flag(chip.name);
    m.InterruptEnabled[0] = 1;
    m.AnyInterruptEnabled = true;
    m.TimerSettings[0].Enable = 1;
  };
}

// A statement inside the timer-0 handler: the hold finds GIE clear there and
// leaves it clear, so the handler is not entered again before END SUB.
TEST(TimedBreaker, StatementInsideAHandlerLeavesInterruptsOff) {
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"12F675", "16F877A", "18F452"})) continue;
    for (const Timed& t : kTimed) {
      if (!Applies(t, chip)) continue;
      SCOPED_TRACE(std::string(chip.name) + " " + t.name);
      // The declarations stay at the top, the rest goes into the handler.
      Lines program = {"DIM runs AS BYTE", "DIM g AS BYTE", "DIM depth AS BYTE", "DIM nested AS BYTE"};
      Lines body;
      for (const std::string& line : t.lines) (line.starts_with("DIM") ? program : body).push_back(WithPins(line, chip));
      program.insert(program.end(), {"runs = .0", "nested = .0", "wait:", "IF runs < .2 THEN GOTO wait", "done:",
                                     "GOTO done", "SUB " + Timer0Flag(chip.name), "\tINC depth",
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

namespace {

// COUNT switched on in a one-line IF, on counters 1 and 2, for each edge
// from either rest, with ON TIMER ticking beside: every pulse counts, the
// first one too, and the timer is served meanwhile.
TEST(TimedBreaker, CountOnInAOneLineIfBesideOnTimer) {
  struct Case {
    int counter;
    bool rising;
    bool restHigh;
  };
  const Case kCases[] = {{1, false, true}, {1, true, false}, {2, true, true}, {2, false, false}};
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"12F675", "18F452"})) continue;
    const int first = std::string(chip.port) == "GPIO" ? 0 : 4;
    for (const Case& k : kCases) {
      const std::string n = std::to_string(k.counter);
      const std::string pin = Pin(chip, first + k.counter);
      SCOPED_TRACE(std::string(chip.name) + " counter " + n + (k.rising ? " rising" : " falling") +
                   (k.restHigh ? " from high" : " from low"));
      CellBuild b = Build({"DIM ticks AS WORD", "DIM gate AS BIT", "gate = .1", "ticks = .0", "ON TIMER 1 INC ticks",
                           "TIMER ON", "COUNT " + n + " RESET", "IF gate = .1 THEN COUNT " + n + " ON ' start counting",
                           "a:", "idle:", "GOTO idle"},
                          chip, "count_if_" + n + (k.rising ? "r" : "f") + (k.restHigh ? "h" : "l"), [&](ProjectModel& m) {
                            m.CounterSettings[static_cast<std::size_t>(k.counter)] = {1, 0,
                                                                                       static_cast<int16_t>(k.rising ? 1 : 0)};
                            m.PinDirection[static_cast<std::size_t>(chip.portIndex)]
                                          [static_cast<std::size_t>(first + k.counter)] = 1;
                          });
      if (!b.sim) continue;
      b.sim->Pins().SetInput(pin, k.restHigh);
      ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 100000), qorsim::StopReason::kReached);
      const uint64_t t = b.sim->Cycles() + 500;
      std::vector<std::pair<uint64_t, bool>> steps = {{0, k.restHigh}};
      for (int p = 0; p < 7; ++p) {
        const uint64_t at = t + 1300 * static_cast<uint64_t>(p);
        steps.emplace_back(at, !k.restHigh);
        steps.emplace_back(at + 400, k.restHigh);
      }
      qorsim::PinWaveform line(pin, steps);
      b.sim->Attach(line);
      b.sim->RunUntilCycle(t + 1300 * 7 + 1000);
      EXPECT_EQ(b.Value("COUNT" + n), 7u);
      EXPECT_GE(b.Value("ticks", 2), 8u);
    }
  }
}

}  // namespace
namespace {

// The receive loop of the USART page's help beside ON TIMER: 40 bytes at
// phases that sweep the timer's period, so that ticks come between the start
// bit's fall and the call. Every byte comes in right, with interrupts off
// from the wait to the byte and without; the timer still ticks.
uint32_t BadBytes(const Chip& chip, bool held) {
  CellBuild b = Build({"DIM ticks AS WORD", "DIM r AS BYTE", "DIM k AS BYTE", "DIM bad AS BYTE", "bad = .0", "k = .0",
                       "ON TIMER 1 INC ticks", "TIMER ON", "top:", held ? "GIE = .0" : "' no hold", "wait:",
                       "IF " + Pin(chip, 2) + " = .1 THEN GOTO wait", "USART RECEIVE r", held ? "GIE = .1" : "' no hold",
                       "IF r <> 0x5A THEN INC bad", "INC k", "IF k < .40 THEN GOTO top", "done:", "GOTO done"},
                      chip, held ? "receive_loop_held" : "receive_loop", [&](ProjectModel& m) {
                        compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                     static_cast<std::size_t>(chip.portIndex));
                      });
  if (!b.sim) return 99;
  // 40 frames at phases that sweep the timer's period.
  qorsim::PinLevels levels = {{0, true}};
  uint64_t at = 20000;
  for (int i = 0; i < 40; ++i) {
    for (const auto& step : qorsim::SerialFrameLevels({0x5A}, at, 1e6 / 9600))
      if (step.first > 0) levels.push_back(step);
    at += 1537 + 13 * static_cast<uint64_t>(i);
  }
  qorsim::PinWaveform line(Pin(chip, 2), levels);
  b.sim->Attach(line);
  EXPECT_EQ(b.sim->RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached);
  EXPECT_GT(b.Value("ticks", 2), 5u);
  return b.Value("bad");
}

TEST(TimedBreaker, SoftReceiveLoopWithInterruptsOffAroundTheWait) {
  for (const Chip& chip : kChips)
    if (Is(chip, {"16F84A", "12F675"})) {
      EXPECT_EQ(BadBytes(chip, true), 0u) << chip.name;
    }
}

TEST(TimedBreaker, SoftReceiveLoopBesideOnTimer) {
  for (const Chip& chip : kChips)
    if (Is(chip, {"16F84A", "12F675"})) {
      EXPECT_EQ(BadBytes(chip, false), 0u) << chip.name;
    }
}

}  // namespace

namespace {

// USART RECEIVE beside an interrupt (one enabled that never comes, so the
// run is exact) called up to most of a bit after the start bit's fall, as a
// handler served in the caller's wait makes it: every byte comes in right,
// whichever bit first rises, and an idle line gives 0xFF.
TEST(TimedBreaker, SoftReceiveCalledLateAfterTheStartBit) {
  const Line kLines[] = {{"9600", "4000000"}, {"2400", "4000000"}, {"19200", "20000000"}};
  const uint8_t kBytes[] = {0x01, 0x02, 0x40, 0x80, 0x00, 0xFF, 0x5A, 0xC3};
  const double kLateness[] = {0.02, 0.25, 0.5, 0.85};  // of a bit
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "12F675"})) continue;
    for (const Line& l : kLines) {
      SCOPED_TRACE(std::string(chip.name) + " " + l.baud + " baud at " + l.hz);
      CellBuild b = Build({"DIM r AS BYTE", "top:", "USART RECEIVE r", "got:", "GOTO top", "SUB EEIF", "END SUB"}, chip,
                          std::string("late_call_") + l.baud + "_" + l.hz, [&](ProjectModel& m) {
                            compiler::testing::WireUsart(m, Setting(chip, 2), Setting(chip, 1),
                                                         static_cast<std::size_t>(chip.portIndex));
                            m.Rs232Settings.Cob3 = l.baud;
                            m.OscillatorHz = l.hz;
                            m.InterruptFlagBits[0] = "EEIF";
                            m.InterruptEnabled[0] = 1;
                            m.AnyInterruptEnabled = true;
                          });
      if (!b.sim) continue;
      qorsim::Simulator& sim = *b.sim;
      const double bit = std::stod(l.hz) / 4 / std::stod(l.baud);
      const uint32_t entry = sim.LabelAddress("LABEL_USART_Receive"), got = sim.LabelAddress("LABEL_got");
      const std::string rx = Pin(chip, 2);
      // The line of a frame of `byte` falling at `fall`, `at` cycles in.
      const auto level = [&](uint8_t byte, double fall, uint64_t at) {
        const int k = static_cast<int>(std::floor((static_cast<double>(at) - fall) / bit));
        return k < 0 || k >= 9 || (k >= 1 && ((byte >> (k - 1)) & 1));
      };
      sim.Pins().SetInput(rx, true);
      ASSERT_EQ(sim.RunUntilAddress(entry, 100000), qorsim::StopReason::kReached);
      sim.Step();  // past the entry, so that the next call stops there
      ASSERT_EQ(sim.RunUntilAddress(got, 100000), qorsim::StopReason::kReached);
      EXPECT_EQ(b.Value("r"), 0xFFu) << "from an idle line";
      for (const uint8_t byte : kBytes) {
        for (const double late : kLateness) {
          ASSERT_EQ(sim.RunUntilAddress(entry, 1000), qorsim::StopReason::kReached);
          const double fall = static_cast<double>(sim.Cycles()) - std::max(2.0, late * bit);
          while (sim.Pc() != got && sim.Cycles() < static_cast<uint64_t>(fall + 12 * bit)) {
            sim.Pins().SetInput(rx, level(byte, fall, sim.Cycles()));
            sim.Step();
          }
          EXPECT_EQ(b.Value("r"), byte) << "called " << late << " of a bit late";
        }
      }
      EXPECT_EQ(Gie(sim), 1);
    }
  }
}

// PULSEIN beside ON TIMER: the timer is served while PULSEIN waits for the
// pulse (20 ms), held while it measures (5.5 ms), and the count is the
// pulse's.
TEST(TimedBreaker, PulseInServesTheTimerWhileItWaitsAndHoldsItWhileItMeasures) {
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F84A", "18F452"})) continue;
    SCOPED_TRACE(chip.name);
    CellBuild b = Build({"DIM ticks AS WORD", "DIM v AS BYTE", "ticks = .0", "ON TIMER 1 INC ticks", "TIMER ON", "a:",
                         "PULSEIN " + Pin(chip, 0) + " 0 v", "done:", "GOTO done"},
                        chip, "pulsein_waits", [&chip](ProjectModel& m) {
                          m.PinDirection[static_cast<std::size_t>(chip.portIndex)][0] = 1;
                        });
    if (!b.sim) continue;
    b.sim->Pins().SetInput(Pin(chip, 0), false);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_a", 10000), qorsim::StopReason::kReached);
    const uint64_t rise = b.sim->Cycles() + 20000;
    qorsim::PinWaveform line(Pin(chip, 0), {{0, false}, {rise, true}, {rise + 5500, false}});
    b.sim->Attach(line);
    b.sim->RunUntilCycle(rise);
    const uint32_t waited = b.Value("ticks", 2);
    EXPECT_GE(waited, 15u);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 20000), qorsim::StopReason::kReached);
    EXPECT_EQ(b.Value("v"), 6u);
    // Five more ticks without the hold; the overflows of the hold are served
    // as one, a step of the timer's count of three.
    EXPECT_LE(b.Value("ticks", 2), waited + 1);
  }
}

// Three handlers at once (port change on RB4, the INT pin RB0, a timer)
// while the main program reads the sensor and plays a tone: the slots and
// periods stay whole, every pin change is served (each comes long after the
// hold before it), and the main program's sum is right.
TEST(TimedBreaker, SensorAndToneBesideThreeHandlers) {
  for (const Chip& chip : kChips) {
    if (Is(chip, {"12F675"})) continue;
    SCOPED_TRACE(chip.name);
    const bool q18 = Is(chip, {"18F452"});
    const std::string intFlag = q18 ? "INT0IF" : "INTF";
    // A timer: timer 1, or timer 0 on the 16F84A, which has no timer 1.
    const std::string timerFlag = Is(chip, {"16F84A"}) ? "T0IF" : "TMR1IF";
    CellBuild b = Build({"DIM changes AS BYTE", "DIM edges AS BYTE", "DIM ticks AS BYTE", "DIM t AS BYTE", "DIM neg AS BIT",
                         "DIM sum AS WORD", "DIM i AS BYTE", "changes = .0", "edges = .0", "ticks = .0", "sum = .0",
                         "FOR i = .1 TO .20", "\tsum = sum + i", "NEXT i", "DS1820IN t, neg", "SOUND RB1 2000 20000",
                         "FOR i = .1 TO .20", "\tsum = sum + i", "NEXT i", "done:", "GOTO done", "SUB RBIF",
                         "\tINC changes", "END SUB", "SUB " + intFlag, "\tINC edges", "END SUB", "SUB " + timerFlag,
                         "\tINC ticks", "END SUB"},
                        chip, "three_handlers", [&](ProjectModel& m) {
                          m.OWire.Enable = true;
                          m.OWire.DQpin = "PORTB,3";
                          for (int k : {0, 3, 4}) m.PinDirection[1][static_cast<std::size_t>(k)] = 1;
                          m.PinDirection[1][1] = 0;
                          const char* flags[] = {"RBIF", intFlag.c_str(), timerFlag.c_str()};
                          for (std::size_t k = 0; k < 3; ++k) {
                            m.InterruptFlagBits[k] = flags[k];
                            m.InterruptEnabled[k] = 1;
                          }
                          m.AnyInterruptEnabled = true;
                          m.TimerSettings[1].Enable = 1;
                        });
    if (!b.sim) continue;
    qorsim::OneWireSensor sensor("RB3", 4e6);
    sensor.SetTemperature(0x33, 0x00);
    sensor.SetConversionMicroseconds(5000);
    b.sim->Attach(sensor);
    // A pulse on RB4 and one on RB0 every 1400 cycles for 40 ms, each level
    // longer than a period of the tone, the longest hold here.
    std::vector<std::pair<uint64_t, bool>> rb4 = {{0, false}}, rb0 = {{0, false}};
    int pulses = 0;
    for (uint64_t at = 2000; at < 42000; at += 1400, ++pulses) {
      rb4.emplace_back(at, true);
      rb4.emplace_back(at + 700, false);
      rb0.emplace_back(at + 350, true);
      rb0.emplace_back(at + 1050, false);
    }
    qorsim::PinWaveform line4("RB4", rb4), line0("RB0", rb0);
    b.sim->Attach(line4);
    b.sim->Attach(line0);
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 400000), qorsim::StopReason::kReached);
    EXPECT_EQ(sensor.Faults(), Lines{});
    EXPECT_EQ(b.Value("t"), 25u);
    EXPECT_EQ(b.Value("sum", 2), 420u);
    EXPECT_EQ(b.Value("changes"), static_cast<uint32_t>(2 * pulses));
    EXPECT_EQ(b.Value("edges"), static_cast<uint32_t>(pulses));
    // 40 periods of 500 cycles after the sensor, each high half within 10 %.
    std::vector<uint64_t> rises, falls;
    for (const auto& [cycle, level] : b.sim->Pins().History("RB1")) (level ? rises : falls).push_back(cycle);
    ASSERT_EQ(rises.size(), 40u);
    ASSERT_EQ(falls.size(), 40u);
    for (std::size_t i = 0; i < rises.size(); ++i) EXPECT_NEAR(static_cast<double>(falls[i] - rises[i]), 250, 25) << i;
  }
}

}  // namespace

namespace {

// A tone of more than 255 periods beside ON TIMER, in a one-line IF: every
// high half is as long as the others, and a period is lengthened by at most
// one served tick. ON TIMER, which reloads its timer when it is served,
// loses each wait for the end of a period: it counts 67 to 82 % of the
// milliseconds that passed, not all of them.
TEST(TimedBreaker, LongSoundBesideOnTimerKeepsItsHighHalvesWhileTheTimerRunsSlow) {
  for (const Chip& chip : kChips) {
    if (!Is(chip, {"16F877A", "18F452"})) continue;
    SCOPED_TRACE(chip.name);
    CellBuild b = Build({"DIM ticks AS WORD", "DIM play AS BIT", "play = .1", "ticks = .0", "ON TIMER 1 INC ticks", "TIMER ON",
                         "IF play = .1 THEN SOUND RB0 3000 200000", "done:", "GOTO done"},
                        chip, "long_sound", [](ProjectModel& m) { m.PinDirection[1][0] = 0; });
    if (!b.sim) continue;
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", 400000), qorsim::StopReason::kReached);
    std::vector<uint64_t> rises, falls;
    for (const auto& [cycle, level] : b.sim->Pins().History("RB0")) (level ? rises : falls).push_back(cycle);
    ASSERT_EQ(rises.size(), 598u);
    ASSERT_EQ(falls.size(), 598u);
    const uint64_t high = falls[0] - rises[0];
    for (std::size_t i = 0; i < rises.size(); ++i) {
      EXPECT_EQ(falls[i] - rises[i], high) << i;
      if (i > 0) {
        EXPECT_GE(rises[i] - rises[i - 1], 334u) << i;
        EXPECT_LE(rises[i] - rises[i - 1], 334u + 120u) << i;
      }
    }
    const double share = std::round(100.0 * b.Value("ticks", 2) * 1000.0 / static_cast<double>(b.sim->Cycles()));
    EXPECT_GE(share, 67.0);
    EXPECT_LE(share, 82.0);
  }
}

}  // namespace
