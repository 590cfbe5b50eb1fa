// The settings of the libraries the start-up code writes, at the edges of
// what it can build, set as users set them: the stepper motors' step rates,
// the RC5 bit rate and the graphic LCD's wiring. A setting past an edge is one
// error of the project at no line; an accepted edge builds and runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "veldrano/compiler/compile/compile_errors_test_support.h"
#include "veldrano/compiler/compile/run_matrix_test_support.h"
#include "veldrano/compiler/glcd/glcd_test_support.h"
#include "veldrano/compiler/statements/run_program_support.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/texts/text_table.h"
#include "pin_waveform.h"
#include "pins.h"
#include "rc5_line.h"
#include "veldrano/compiler/peripherals/rc5_run_support.h"

namespace {

using namespace veldrano;
using namespace veldrano::compiler;
using Lines = std::vector<std::string>;
using Configure = std::function<void(ProjectModel&)>;
using veldrano::compiler::testing::BuildCell;
using veldrano::compiler::testing::CellBuild;
using veldrano::compiler::testing::CellFolder;
using veldrano::compiler::testing::CompileErrors;
using veldrano::compiler::testing::Dump;
const auto Listed = veldrano::compiler::testing::ListedErrors;

// Motor 1 on `port` at `rate` steps a second, on an oscillator of `hz`.
Configure Motor(const std::string& hz, const std::string& port, const std::string& rate) {
  return [=](ProjectModel& m) {
    m.OscillatorHz = hz;
    m.Mot[0] = {false, 1, rate, port};
  };
}

// One counted step, then two: the second stretch is longer by one step and
// its period. Counts in a variable, in a literal of another radix, after a
// tab, with a comment, in a one-line IF.
const Lines kTwoStretches = {"DIM cb AS BYTE", "cb = .1",  "MOTORON 1", "ta:", "\tMOTORSTEP 1 RIGHT HALF cb ' one",
                             "tb:",            "IF cb = .1 THEN MOTORSTEP 1 0 b'0' 0x2", "tc:",      "MOTOROFF 1",
                             "done:",          "GOTO done"};

// The second stretch's cycles less the first's: one step period (and the
// IF's few cycles).
double StepPeriod(CellBuild& b) {
  qorsim::Simulator& sim = *b.sim;
  uint64_t at[3] = {};
  const char* labels[] = {"LABEL_ta", "LABEL_tb", "LABEL_tc"};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(sim.RunUntilLabel(labels[k], 5000000), qorsim::StopReason::kReached) << labels[k];
    at[k] = sim.Cycles();
  }
  return static_cast<double>(at[2] - at[1]) - static_cast<double>(at[1] - at[0]);
}

// The longest period a delay can make on each class, and the shortest (a
// counted step's own 80 cycles): the rate at each edge builds, the rate just
// past it is the project's one error, at no line and with no statement
// refused.
TEST(LibrarySettingsBreaker, MotorRateAtTheEdgesOfADelay) {
  struct Edge {
    const char* device;
    const char* port;
    const char* hz;
    const char* accepted;
    const char* refused;
    bool run;  // the accepted period is long: the step's own cycles are lost in it
  };
  const Edge edges[] = {
      {"16F84A", "PORTB0/3", "4000000", "3.057983", "3.057982", true},
      {"16F628A", "PORTB4/7", "4000000", "2.547427", "2.547426", true},
      {"12F675", "GPIO0/3", "4000000", "3.057983", "3.057982", true},
      {"16F877A", "PORTD4/7", "4000000", "1.911619", "1.911618", true},
      {"18F452", "PORTB0/3", "40000000", "30.555904", "30.555903", true},
      {"16F877A", "PORTB0/3", "32768", "0.01566", "0.015659", true},
      {"16F84A", "PORTB0/3", "4000000", "12500", "12501", false},
      {"18F452", "PORTB4/7", "32768", "102", "103", false},
      {"16F877A", "PORTB0/3", "48000000", "150000", "150001", false},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(std::string(e.device) + " at " + e.hz + " Hz: " + e.accepted + " and " + e.refused);
    const std::string cell = std::string("edge") + e.device + e.accepted;
    CellBuild b = BuildCell(kTwoStretches, e.device, CellFolder("library_settings_breaker", cell),
                            Motor(e.hz, e.port, e.accepted));
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    if (e.run) {
      const double period = std::stod(e.hz) / 4 / std::stod(e.accepted);
      EXPECT_NEAR(StepPeriod(b), period, period / 1000);
    }
    const auto c = CompileErrors(kTwoStretches, e.device, Motor(e.hz, e.port, e.refused));
    EXPECT_EQ(c.count, 1) << Listed(c);
    EXPECT_TRUE(c.at.empty()) << Listed(c);
    ASSERT_EQ(c.elsewhere.size(), 1u) << Listed(c);
    EXPECT_EQ(c.elsewhere.front(), "MOTOR 1 -" + LoadText(35));
  }
}

// Three motors, one rate each: the good one builds, each refused one is one
// error of its own.
TEST(LibrarySettingsBreaker, SeveralMotorsAreRefusedOneByOne) {
  const Lines program = {"DIM wv AS WORD",        "wv = .300",         "MOTORON 1", "MOTORON 2", "MOTORON 3",
                         "MOTORSTEP 1 LEFT FULL wv", "MOTORSTEP 2 1 1 .3", "MOTORSTEP 3 RIGHT HALF", "MOTOROFF 3"};
  const auto c = CompileErrors(program, "16F877A", [](ProjectModel& m) {
    m.Mot[0] = {false, 1, "100", "PORTB0/3"};
    m.Mot[1] = {false, 1, "1", "PORTB4/7"};
    m.Mot[2] = {true, 1, "100000", "PORTD0/3"};
  });
  EXPECT_EQ(c.count, 2) << Listed(c);
  EXPECT_TRUE(c.at.empty()) << Listed(c);
  EXPECT_EQ(c.elsewhere, (std::vector<std::string>{"MOTOR 2 -" + LoadText(35), "MOTOR 3 -" + LoadText(35)}));
}

// Every counted step lasts one step period, whatever its chip, nibble, step
// kind, count and the width of the step counter: a pass of the loop is
// padded to one length and the rate delay takes the rest. At 4 MHz the
// fastest rate is 1000000 / 80 steps a second; one step a second is longer
// than a delay can wait, the project's one error. Each step once took 40 to
// 58 cycles where the delay allowed 36: 2 % slow at 1000 steps a second,
// 38 % at the fastest rate.
TEST(LibrarySettingsBreaker, AcceptedRateStepsAtItsRate) {
  struct Case {
    const char* device;
    const char* port;
    const char* step;
    bool variables;  // the counts in LONG variables past the first bank
  };
  const Case cases[] = {
      {"16F84A", "PORTB4/7", "LEFT HALF", false},   {"12F675", "GPIO0/3", "RIGHT FULL", false},
      {"16F628A", "PORTB0/3", "LEFT FULL", false},  {"16F877A", "PORTD4/7", "RIGHT HALF", false},
      {"16F877A", "PORTB0/3", "LEFT FULL", true},   {"18F452", "PORTB0/3", "RIGHT HALF", false},
      {"18F452", "PORTB4/7", "LEFT FULL", true},    {"16F628A", "PORTB4/7", "RIGHT HALF", true},
  };
  for (const Case& k : cases)
    for (const char* rate : {"1", "100", "1000", "12500"}) {
      SCOPED_TRACE(std::string(k.device) + " " + k.port + " " + k.step + " at " + rate);
      const std::string step = std::string("MOTORSTEP 1 ") + k.step;
      const Lines program =
          k.variables ? Lines{"DIM pad(60) AS BYTE", "DIM pad2(60) AS BYTE", "DIM n1 AS LONG", "DIM n2 AS LONG", "n1 = .1", "n2 = .2",
                              "MOTORON 1", "ta:", step + " n1", "tb:", step + " n2", "tc:", "GOTO tc"}
                      : Lines{"MOTORON 1", "ta:", step + " .1", "tb:", step + " .2", "tc:", "GOTO tc"};
      if (std::string(rate) == "1") {
        const auto c = CompileErrors(program, k.device, Motor("4000000", k.port, rate));
        EXPECT_EQ(c.count, 1) << Listed(c);
        EXPECT_EQ(c.elsewhere, (std::vector<std::string>{"MOTOR 1 -" + LoadText(35)})) << Listed(c);
        continue;
      }
      const std::string cell = std::string("rate") + k.device + k.port + k.step + rate + (k.variables ? "v" : "");
      CellBuild b =
          BuildCell(program, k.device, CellFolder("library_settings_breaker", cell), Motor("4000000", k.port, rate));
      ASSERT_FALSE(b.Refused()) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      EXPECT_NEAR(StepPeriod(b), std::floor(1e6 / std::stod(rate)), 1.0);
    }
}

// A count of 256 or more: every step of the stretch keeps the period, those
// whose count's higher bytes differ from the limit's as well as the rest.
// The loop's end test once left early on the first, 1 to 5 cycles short of
// the period: 6 % fast at the fastest rate.
TEST(LibrarySettingsBreaker, CountPastOneByteStepsAtItsRate) {
  struct Case {
    const char* device;
    const char* port;
    const char* step;
    const char* type;  // the counts' variables; none for literals
  };
  const Case cases[] = {
      {"16F877A", "PORTB0/3", "LEFT FULL", ""},     {"16F877A", "PORTD4/7", "RIGHT HALF", "WORD"},
      {"16F877A", "PORTB4/7", "LEFT HALF", "LONG"}, {"18F452", "PORTB0/3", "RIGHT HALF", ""},
      {"18F452", "PORTB4/7", "LEFT FULL", "WORD"},  {"18F452", "PORTB0/3", "RIGHT FULL", "LONG"},
  };
  for (const Case& k : cases)
    for (const char* rate : {"1000", "12500"}) {
      SCOPED_TRACE(std::string(k.device) + " " + k.port + " " + k.step + " " + k.type + " at " + rate);
      const std::string step = std::string("MOTORSTEP 1 ") + k.step;
      const std::string type = k.type;
      const Lines program =
          type.empty() ? Lines{"MOTORON 1", "ta:", step + " .1", "tb:", step + " .300", "tc:", "GOTO tc"}
                       : Lines{"DIM pad(60) AS BYTE", "DIM pad2(60) AS BYTE", "DIM n1 AS " + type,
                               "DIM n2 AS " + type, "n1 = .1", "n2 = .300", "MOTORON 1", "ta:", step + " n1", "tb:",
                               step + " n2", "tc:", "GOTO tc"};
      const std::string cell = std::string("wide") + k.device + k.port + k.step + k.type + rate;
      CellBuild b =
          BuildCell(program, k.device, CellFolder("library_settings_breaker", cell), Motor("4000000", k.port, rate));
      ASSERT_FALSE(b.Refused()) << Dump(b);
      ASSERT_EQ(b.assemblerErrors, "");
      // 299 steps more in the second stretch than in the first.
      EXPECT_NEAR(StepPeriod(b), 299 * std::floor(1e6 / std::stod(rate)), 1.0);
    }
}

// The receive routine waits half a bit, a quarter and one and a quarter
// bits, and one bit a pass: at a slow bit rate these are too long for a
// delay, or fall between the lengths one can make. That is the project's one
// error, at no line, and RC5IN and RC5OUT write nothing.
TEST(LibrarySettingsBreaker, Rc5BitRateTooSlowForTheReceiverIsOneErrorOfTheProject) {
  struct Case {
    const char* device;
    const char* hz;
    const char* bitRate;
  };
  const Case cases[] = {{"16F84A", "4000000", "1"}, {"16F84A", "4000000", "3"}, {"16F877A", "40000000", "12"},
                        {"18F452", "40000000", "50"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.device) + " at " + k.hz + " Hz, " + k.bitRate + " bits a second");
    const auto c = CompileErrors({"DIM x AS BYTE", "DIM y AS BYTE", "RC5IN x y", "\tRC5OUT x, y ' send"}, k.device,
                                 [&](ProjectModel& m) { veldrano::compiler::testing::WireRc5(m, k.hz, k.bitRate, "36000"); });
    EXPECT_EQ(c.count, 1) << Listed(c);
    EXPECT_EQ(c.elsewhere, (std::vector<std::string>{"RC5 - " + LoadText(35)})) << Listed(c);
  }
}

// A USART pin whose text names no pin is the project's one error, the
// rate's text at no line, as a rate the generator cannot load is.
TEST(LibrarySettingsBreaker, UsartPinNamingNoPinIsOneErrorOfTheProject) {
  const Lines program = {"DIM x AS BYTE", "x = .1"};
  const std::pair<const char*, const char*> pins[] = {{"PORTC,7", "RC9"}, {"RC8", "PORTC,6"}, {"PORTC,7", "PORTC,6"}};
  for (const auto& [rx, tx] : pins) {
    SCOPED_TRACE(std::string(rx) + " / " + tx);
    const bool named = std::string(rx).size() > 3 && std::string(tx).size() > 3;
    const auto c = CompileErrors(program, "16F877A", [&](ProjectModel& m) { m.Rs232Settings = {true, rx, tx, "9600"}; });
    EXPECT_EQ(c.count, named ? 0 : 1) << Listed(c);
    EXPECT_EQ(c.elsewhere, named ? std::vector<std::string>{} : std::vector<std::string>{LoadText(18)}) << Listed(c);
  }
}

// A control pin or bus of the graphic LCD that names no pin of the chip is
// refused as an empty one is: the project's wiring error and the statements'
// text 19, not an assembler error or a write to another pin.
TEST(LibrarySettingsBreaker, GlcdPinNamingNoPinIsTheWiringError) {
  const Lines program = {"DIM x AS BYTE", "GLCD CLS", "\tGLCD FILL .255 ' fill", "IF x = .1 THEN GLCD CLS"};
  const auto Wired = [](const std::function<void(GlcdSettings&)>& change) {
    return [change](ProjectModel& m) {
      veldrano::compiler::testing::WireGlcd(m);
      change(m.GLcd);
    };
  };
  for (const char* device : {"16F877A", "18F452"}) {
    const auto empty = CompileErrors(program, device, Wired([](GlcdSettings& g) { g.Di.clear(); }));
    ASSERT_EQ(empty.elsewhere, (std::vector<std::string>{"GLCD" + LoadText(19)})) << Listed(empty);
    const std::vector<std::pair<const char*, std::function<void(GlcdSettings&)>>> wrong = {
        {"D/I abc", [](GlcdSettings& g) { g.Di = "abc"; }},
        {"D/I PORTC", [](GlcdSettings& g) { g.Di = "PORTC"; }},
        {"D/I PORTC,9", [](GlcdSettings& g) { g.Di = "PORTC,9"; }},
        {"E PORTC,", [](GlcdSettings& g) { g.E = "PORTC,"; }},
        {"bus RB0/7", [](GlcdSettings& g) { g.Bus = "RB0/7"; }},
    };
    for (const auto& [what, change] : wrong) {
      SCOPED_TRACE(std::string(device) + " " + what);
      const auto c = CompileErrors(program, device, Wired(change));
      EXPECT_EQ(c.count, empty.count) << Listed(c);
      EXPECT_EQ(c.at, empty.at) << Listed(c);
      EXPECT_EQ(c.elsewhere, empty.elsewhere) << Listed(c);
    }
  }
}

}  // namespace

// The LCD page switched on with a pin left empty: the project's one error,
// however many LCD statements the program has, and none of them refused again.
TEST(LibrarySettingsBreaker, LcdPinLeftEmptyIsOneErrorBesideItsStatements) {
  const Lines program = {"DIM x AS BYTE", "PRINT \"Ok\"", "\tLOCATE 1, 2 ' home", "IF x = .1 THEN CLS", "PRINT x"};
  for (const char* empty : {"RS", "E", "bus"}) {
    SCOPED_TRACE(std::string(empty) + " left empty");
    const std::string e = std::string(empty);
    const auto c = CompileErrors(program, "16F877A", [&](ProjectModel& m) {
      veldrano::compiler::testing::WireLcd(m, true, e == "RS" ? "" : "PORTB,0", "", e == "E" ? "" : "PORTB,2", e == "bus" ? "" : "PORTD0/7");
    });
    EXPECT_EQ(c.count, 1) << Listed(c);
    EXPECT_EQ(c.elsewhere, (std::vector<std::string>{LoadText(4)})) << Listed(c);
  }
}

namespace {

// RC5 at `rate` bits a second and `carrier` hertz on `hz`, receiving on RB0
// and sending on RB1, with `startBits` start bits.
Configure Rc5At(const std::string& hz, const std::string& rate, const std::string& carrier, int startBits = 1) {
  return [=](ProjectModel& m) {
    veldrano::compiler::testing::WireRc5(m, hz, rate, carrier);
    m.Rc5.StartBit = static_cast<uint8_t>(startBits);
    m.PinDirection[1][1] = 0;
    m.PinDirection[1][0] = 1;
  };
}

const Lines kRc5Program = {"DIM x AS BYTE", "DIM y AS WORD", "ON TIMER 1 INC x", "\tRC5IN x, y ' in",
                           "IF x = .1 THEN RC5OUT .5, 0x2A", "done:", "GOTO done"};

// Bit rates from the slowest to the fastest and carriers at both ends, each
// clock class, beside ON TIMER at its shortest: each builds or is the
// project's one error, never a generator's error.
TEST(LibrarySettingsBreaker, Rc5EveryBitRateBuildsOrIsOneErrorOfTheProject) {
  const std::pair<const char*, const char*> clocks[] = {
      {"16F84A", "4000000"}, {"16F628A", "4000000"}, {"16F877A", "20000000"}, {"18F452", "40000000"}};
  for (const auto& [device, hz] : clocks)
    for (const char* rate : {"1", "3", "30", "562", "15000", "20000"})
      for (const char* carrier : {"30000", "56000"}) {
        SCOPED_TRACE(std::string(device) + " at " + hz + " Hz, " + rate + " bits a second, carrier " + carrier);
        const auto c = CompileErrors(kRc5Program, device, Rc5At(hz, rate, carrier, 2));
        if (c.count == 0) continue;
        EXPECT_EQ(c.count, 1) << Listed(c);
        EXPECT_EQ(c.elsewhere, (std::vector<std::string>{"RC5 - " + LoadText(35)})) << Listed(c);
      }
}

// A slow bit rate sends more than 255 carrier periods a half bit, counted
// in two bytes: the high byte's count, once in 256 periods, takes nothing
// from each period. Every burst begins and ends on a half-bit boundary
// (within 5 % of a half bit over the frame), and the frame decodes; a bank
// selection there once shortened every period, by 2 cycles in 28 on the
// 16F628A, and the frame's last burst came 0.8 half bits early. A receiver
// at that rate takes the frame back.
TEST(LibrarySettingsBreaker, Rc5SlowBitRateSendsAndReceivesItsFrame) {
  struct Case {
    const char* device;
    const char* rate;
  };
  for (const Case& k : {Case{"16F628A", "3"}, Case{"16F877A", "20"}, Case{"16F84A", "5"}, Case{"18F452", "7"}}) {
    SCOPED_TRACE(std::string(k.device) + " at " + k.rate + " bits a second");
    const Lines program = {"DIM x AS BYTE", "\tRC5OUT .5, 0x2A ' send", "done:", "GOTO done"};
    CellBuild b = BuildCell(program, k.device, CellFolder("library_settings_breaker", std::string("rc5slow") + k.device),
                            Rc5At("4000000", k.rate, "36000"));
    ASSERT_FALSE(b.Refused()) << Dump(b);
    ASSERT_EQ(b.assemblerErrors, "");
    const double half = 1e6 / std::stod(k.rate) / 2;  // cycles at 4 MHz
    ASSERT_EQ(b.sim->RunUntilLabel("LABEL_done", static_cast<uint64_t>(half * 30)), qorsim::StopReason::kReached);
    const auto bursts = qorsim::CarrierBursts(b.sim->Pins().History("RB1"), 100);
    const auto frames = qorsim::DecodeRc5Frames(qorsim::Rc5Envelope(bursts), {half, 1, 5, 6});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].coded);
    EXPECT_EQ(frames[0].address, 5);
    EXPECT_EQ(frames[0].command, 0x2A);
    for (const qorsim::Rc5Burst& burst : bursts) {
      const double begins = (static_cast<double>(burst.start) - static_cast<double>(bursts[0].start)) / half;
      const double ends = (static_cast<double>(burst.end) - static_cast<double>(bursts[0].start)) / half;
      EXPECT_NEAR(begins, std::round(begins), 0.05) << burst.start;
      EXPECT_NEAR(ends, std::round(ends), 0.05) << burst.start;
    }
    const Lines receiver = {"DIM a AS BYTE", "DIM k AS WORD", "a = .99", "\tRC5IN a, k ' in", "done:", "GOTO done"};
    CellBuild r = BuildCell(receiver, k.device, CellFolder("library_settings_breaker", std::string("rc5slowin") + k.device),
                            Rc5At("4000000", k.rate, "36000"));
    ASSERT_FALSE(r.Refused()) << Dump(r);
    ASSERT_EQ(r.assemblerErrors, "");
    qorsim::Simulator& sim = *r.sim;
    sim.Pins().SetInput("RB0", true);
    ASSERT_EQ(sim.RunUntilAddress(sim.LabelAddress("LABEL_RC5_Rx"), 100000), qorsim::StopReason::kReached);
    qorsim::PinWaveform line("RB0", veldrano::compiler::testing::EnvelopeForReceiver(qorsim::Rc5Envelope(bursts),
                                                                                      sim.Cycles(), half));
    sim.Attach(line);
    ASSERT_EQ(sim.RunUntilLabel("LABEL_done", static_cast<uint64_t>(half * 32)), qorsim::StopReason::kReached);
    EXPECT_EQ(r.Value("a"), 5u);
    EXPECT_EQ(r.Value("k", 2), 0x2Au);
  }
}

}  // namespace
