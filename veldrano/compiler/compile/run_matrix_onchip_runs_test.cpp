// The run matrix: CCP or the software PWM, A/D, the voltage reference,
// timer 0, SOUND and the counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adc_converter.h"
#include "ccp_module.h"
#include "pin_waveform.h"
#include "timer2.h"
#include "veldrano/compiler/compile/run_matrix_cells_test_support.h"
#include "veldrano/compiler/peripherals/ccp_run_support.h"

namespace veldrano::compiler::testing::matrix {

// ---- The on-chip modules: CCP or the software PWM, A/D, the voltage
// reference, timer 0, SOUND and the counters.

// The CCP module 1 pin: RB3 on the 16F628A, RC2 elsewhere.
std::pair<int, int> CcpPin(const Chip& chip) { return Is(chip, {"16F628A"}) ? std::pair{1, 3} : std::pair{2, 2}; }
bool HasCcp(const Chip& chip) { return Is(chip, {"16F628A", "16F877A", "18F452"}); }

// CCP1 in `mode` (1 capture, 2 compare, 3 PWM), its pin an input for a capture.
Configure CcpPage(const Chip& chip, int mode, const std::function<void(PwmSettings&)>& more = {}) {
  return [&chip, mode, more](ProjectModel& m) {
    m.PwmSettings.IndCCP[1] = static_cast<int16_t>(mode);
    const auto [port, bit] = CcpPin(chip);
    m.PinDirection[static_cast<std::size_t>(port)][static_cast<std::size_t>(bit)] = mode == 1 ? 1 : 0;
    if (more) more(m.PwmSettings);
  };
}

// PWM at 1 kHz (PR2 249, a period of 1000 cycles at 4 MHz), high `duty`
// cycles, then what `after` does; the high times seen.
Run PwmRun(std::vector<uint64_t> highs, uint8_t controlAfter) {
  return [highs, controlAfter](Cell& c) {
    qorsim::Timer2 timer;
    qorsim::CcpModule ccp(1, timer);
    c.sim().Attach(timer);
    c.sim().Attach(ccp);
    if (!c.RunTo("done", 100000)) return;
    EXPECT_EQ(c.sim().ReadRegister("PR2"), 249);
    EXPECT_EQ(CcpHighTimes(ccp, 1000), highs);
    EXPECT_EQ(c.sim().ReadRegister("CCP1CON") & 0x0F, controlAfter);
  };
}

// The software PWM page: 100 steps, edge setting 0, the port's bit 2 an output.
Configure SoftPwmPage(const Chip& chip) {
  return [&chip](ProjectModel& m) {
    m.PwmSettings.PWMresa = 100;
    m.PwmSettings.PWMedga = 0;
    m.PinDirection[static_cast<std::size_t>(chip.portIndex)][2] = 0;
  };
}

// The software PWM of a chip without CCP: PWM pin 20000 30 with 100 steps
// keeps the pin at its starting level for 30 steps of 200 us, and the
// period lasts 100 steps, each within 1 %.
Variant SoftPwm(const Chip& chip) {
  return {"software",
          {"DIM d AS BYTE", "d = .30", "a:", ">PWM " + Pin(chip, 2) + " 20000 d"},
          SoftPwmPage(chip),
          [&chip](Cell& c) {
            if (!c.RunTo("a")) return;
            c.sim().Pins().ClearTrace();
            const uint64_t begin = c.sim().Cycles();
            if (!c.RunTo("done", 40000)) return;
            EXPECT_NEAR(static_cast<double>(c.sim().Cycles() - begin), 20000, 200);
            const auto trace = c.sim().Pins().History(Pin(chip, 2));
            ASSERT_EQ(trace.size(), 2u);
            EXPECT_TRUE(trace[0].second);
            EXPECT_NEAR(static_cast<double>(trace[1].first - trace[0].first), 6000, 60);
          }};
}

// Full duty holds the starting level the whole period, as duty 0 holds
// the other: two periods in a row leave the pin high throughout.
Variant SoftPwmFullDuty(const Chip& chip) {
  return {"software_full_duty",
          {"DIM d AS BYTE", "d = .100", "a:", ">PWM " + Pin(chip, 2) + " 4000 d", ">PWM " + Pin(chip, 2) + " 4000 d"},
          SoftPwmPage(chip),
          [&chip](Cell& c) {
            if (!c.RunTo("a")) return;
            c.sim().Pins().ClearTrace();
            if (!c.RunTo("done", 20000)) return;
            const auto trace = c.sim().Pins().History(Pin(chip, 2));
            ASSERT_EQ(trace.size(), 1u) << ::testing::PrintToString(trace);
            EXPECT_TRUE(trace[0].second);
          }};
}

Variants Ccp(int mode, Lines program, Run run, const std::function<void(PwmSettings&)>& more = {},
             std::set<std::string> refusedOn = {}) {
  // Without a module a capture or compare names a module not set up (84) at
  // the first line of the module in the mode (in an OFF form, before it), a
  // PWM statement a peripheral not set up (19); EPWM on a plain module names
  // no valid module (7).
  return [=](const Chip& chip) {
    const int refusal = HasCcp(chip) ? 7 : mode != 3 ? 84 : 19;
    return std::vector<Variant>{
        {HasCcp(chip) ? "ccp" : "no_ccp", program, CcpPage(chip, mode, more), run, refusedOn, refusal}};
  };
}

// A capture of timer 1 at a rising edge on the module's pin.
Run CaptureRun() {
  return [](Cell& c) {
    qorsim::Timer2 timer;
    qorsim::CcpModule ccp(1, timer);
    c.sim().Attach(ccp);
    if (!c.RunTo("ready")) return;
    c.sim().RunUntilCycle(c.sim().Cycles() + 700);
    const uint16_t atEdge = Timer1(c.sim());
    c.sim().Pins().SetInput(Is(c.chip, {"16F628A"}) ? "RB3" : "RC2", true);
    if (!c.RunTo("done")) return;
    EXPECT_EQ(ccp.Captures(), 1);
    EXPECT_EQ(c.Var("wd", 2), atEdge);
  };
}

// The flag when timer 1 reaches 3000.
Run CompareRun() {
  return [](Cell& c) {
    qorsim::Timer2 timer;
    qorsim::CcpModule ccp(1, timer);
    c.sim().Attach(ccp);
    if (!c.RunTo("done")) return;
    EXPECT_EQ(c.sim().ReadRegister("CCP1CON"), 0x0A);
    while (!c.sim().Bit("PIR1", 2) && c.sim().Cycles() < 10000) c.sim().Step();
    const uint16_t t1 = Timer1(c.sim());
    EXPECT_GE(t1, 3000);
    EXPECT_LE(t1, 3002);
    EXPECT_EQ(ccp.Matches(), 1);
  };
}

// The reference register, VRCON or CVRCON.
std::string Reference(qorsim::Simulator& sim) { return sim.Registers().count("CVRCON") ? "CVRCON" : "VRCON"; }

std::map<std::string, Variants> OnChipRuns() {
  std::map<std::string, Variants> runs;
  const Lines pwm = {">PWM 1 0x3E8 .512", ">PWMON 1", "PAUSE 5000"};
  const auto pwmOut = [](PwmSettings& s) { s.PwmOut[1] = 1; };
  runs["PWM"] = [=](const Chip& chip) {
    if (!HasCcp(chip)) return std::vector<Variant>{SoftPwm(chip), SoftPwmFullDuty(chip), BitInPinPlace("PWM fl 20000 .30", 39)};
    return std::vector<Variant>{{"ccp", pwm, CcpPage(chip, 3, pwmOut), PwmRun({512}, 0x0C)}};
  };
  runs["PWMON"] = Ccp(3, pwm, PwmRun({512}, 0x0C), pwmOut);
  runs["PWMDUTY"] = Ccp(3, {"DIM by AS BYTE", "by = .200", "PWM 1 0x3E8 .512", "PWMON 1", "PAUSE 5000",
                            ">PWMDUTY 1 0x201", "PAUSE 5000", ">PWMDUTY 1 by", "PAUSE 5000"},
                        PwmRun({512, 513, 200}, 0x0C), pwmOut);
  runs["PWMOFF"] = Ccp(3, {"PWM 1 0x3E8 .512", "PWMON 1", "PAUSE 5000", ">PWMOFF 1"}, PwmRun({512}, 0x00), pwmOut);
  // The enhanced keywords: EPWM needs the enhanced module; the others drive
  // module 1 as the plain ones do.
  runs["EPWM"] = Ccp(3, {">EPWM 1 0x3E8 .512", "PWMON 1", "PAUSE 5000"}, PwmRun({512}, 0x0C), pwmOut,
                     {"16F628A", "16F877A", "18F452"});
  runs["EPWMON"] = Ccp(3, {"PWM 1 0x3E8 .512", ">EPWMON 1", "PAUSE 5000"}, PwmRun({512}, 0x0C), pwmOut);
  runs["EPWMDUTY"] = Ccp(3, {"PWM 1 0x3E8 .512", "PWMON 1", "PAUSE 5000", ">EPWMDUTY 1 .200", "PAUSE 5000"},
                         PwmRun({512, 200}, 0x0C), pwmOut);
  runs["EPWMOFF"] = Ccp(3, {"PWM 1 0x3E8 .512", "PWMON 1", "PAUSE 5000", ">EPWMOFF 1"}, PwmRun({512}, 0x00), pwmOut);
  const Lines capture = {"DIM wd AS WORD", ">CAPTUREON 1", "ready:", "PAUSE 2000", ">CAPTURE 1 wd"};
  const auto rising = [](PwmSettings& s) { s.IndCAPopt[1] = 1; };
  runs["CAPTURE"] = runs["CAPTUREON"] = Ccp(1, capture, CaptureRun(), rising);
  runs["CAPTUREOFF"] = Ccp(1, {">CAPTUREON 1", "CAPTUREOFF 1"}, [](Cell& c) {
    if (c.RunTo("done")) { EXPECT_EQ(c.sim().ReadRegister("CCP1CON") & 0x0F, 0); }
  });
  const Lines compare = {"DIM wd AS WORD", "wd = .3000", ">COMPARE 1 wd", ">COMPAREON 1"};
  const auto setOnMatch = [](PwmSettings& s) { s.IndCOMPopt[1] = 2; };
  runs["COMPARE"] = runs["COMPAREON"] = Ccp(2, compare, CompareRun(), setOnMatch);
  runs["COMPAREOFF"] = Ccp(2, {">COMPARE 1 .3000", "COMPAREON 1", "COMPAREOFF 1"}, [](Cell& c) {
    if (c.RunTo("done")) { EXPECT_EQ(c.sim().ReadRegister("CCP1CON") & 0x0F, 0); }
  });
  runs["ECAPTURE"] = runs["ECAPTUREON"] =
      Ccp(1, {"DIM wd AS WORD", ">ECAPTUREON 1", "ready:", "PAUSE 2000", ">ECAPTURE 1 wd"}, CaptureRun(), rising);
  runs["ECAPTUREOFF"] = Ccp(1, {">ECAPTUREON 1", "ECAPTUREOFF 1"}, [](Cell& c) {
    if (c.RunTo("done")) { EXPECT_EQ(c.sim().ReadRegister("CCP1CON") & 0x0F, 0); }
  });
  runs["ECOMPARE"] = runs["ECOMPAREON"] =
      Ccp(2, {"DIM wd AS WORD", "wd = .3000", ">ECOMPARE 1 wd", ">ECOMPAREON 1"}, CompareRun(), setOnMatch);
  runs["ECOMPAREOFF"] = Ccp(2, {">ECOMPARE 1 .3000", "ECOMPAREON 1", "ECOMPAREOFF 1"}, [](Cell& c) {
    if (c.RunTo("done")) { EXPECT_EQ(c.sim().ReadRegister("CCP1CON") & 0x0F, 0); }
  });

  // Channel 0 right-justified: 0x2C7 read into a WORD.
  runs["READ"] = [](const Chip&) {
    return std::vector<Variant>{{"",
                                 {"DIM v AS WORD", ">READ 0, v"},
                                 [](ProjectModel& m) {
                                   m.PinoutSettings.Adfm = 1;
                                   m.PinoutSettings.AppAnsel = "0000000000000011";
                                   m.PinoutSettings.IndOLDopt = 0b0100;
                                   m.PinDirection[0][0] = 1;
                                 },
                                 [](Cell& c) {
                                   qorsim::AdcConverter adc;
                                   adc.SetValue(0, 0x2C7);
                                   c.sim().Attach(adc);
                                   if (!c.RunTo("done")) return;
                                   ASSERT_EQ(adc.Conversions().size(), 1u);
                                   EXPECT_GE(adc.Conversions()[0].acquisition, 10u);  // 10 us
                                   EXPECT_EQ(c.Var("v", 2), 0x2C7u);
                                 },
                                 {"16F84A", "16F628A"},  // no converter
                                 19}};
  };
  // The level's four bits; the output bit (bit 6) on and off.
  runs["VOUT"] = Everywhere({"DIM lv AS BYTE", "lv = 0xF9", ">VOUT .5", "a:", ">VOUT lv"}, [](Cell& c) {
    if (!c.RunTo("a")) return;
    const std::string reg = Reference(c.sim());
    EXPECT_EQ(c.sim().ReadRegister(reg) & 0x0F, 5);
    if (c.RunTo("done")) { EXPECT_EQ(c.sim().ReadRegister(reg) & 0x0F, 9); }
  }, {"16F84A", "18F452"}, 74);  // no reference
  runs["VOUTON"] = Everywhere({">VOUTON"}, [](Cell& c) {
    if (c.RunTo("done")) { EXPECT_TRUE(c.sim().ReadRegister(Reference(c.sim())) & 0x40); }
  }, {"16F84A", "12F675", "18F452"}, 74);  // no reference output
  runs["VOUTOFF"] = Everywhere({"VOUTON", ">VOUTOFF"}, [](Cell& c) {
    if (c.RunTo("done")) { EXPECT_FALSE(c.sim().ReadRegister(Reference(c.sim())) & 0x40); }
  }, {"16F84A", "12F675", "18F452"}, 74);

  // A tick every 10 ms (within the handler's entry and the reload the
  // compile reports), none while the timer is off.
  const Run ticks = [](Cell& c) {
    if (!c.RunTo("a")) return;
    const uint32_t at = c.build.variables.at("ticks");
    const uint32_t stopped = c.sim().LabelAddress("LABEL_b");
    std::vector<uint64_t> changes;
    uint8_t last = c.sim().Read(at);
    const uint64_t start = c.sim().Cycles();
    while (c.sim().Pc() != stopped && c.sim().Cycles() < start + 100000) {
      c.sim().Step();
      if (c.sim().Read(at) != last) changes.push_back(c.sim().Cycles());
      last = c.sim().Read(at);
    }
    ASSERT_GE(changes.size(), 3u);
    EXPECT_NEAR(static_cast<double>(changes[0] - start), 10000, 250);
    for (std::size_t i = 1; i < changes.size(); ++i)
      EXPECT_NEAR(static_cast<double>(changes[i] - changes[i - 1]), 10000, 250) << i;
    if (!c.RunTo("done")) return;
    EXPECT_EQ(c.Var("ticks"), c.Var("t1"));
  };
  const Lines timer = {"DIM ticks AS BYTE", "DIM t1 AS BYTE", "ticks = .0", ">ON TIMER 10 INC ticks", ">TIMER ON", "a:",
                       "PAUSE 35000", "b:", ">TIMER OFF", "t1 = ticks", "PAUSE 30000"};
  for (const char* k : {"ON TIMER", "TIMER ON", "TIMER OFF"}) runs[k] = Everywhere(timer, ticks);

  // 2 kHz for 20 ms: 40 periods of 500 cycles, the halves within 10 %.
  runs["SOUND"] = [](const Chip& chip) {
    return std::vector<Variant>{
        {"",
         {Pin(chip, 0) + " = .0", ">SOUND " + Pin(chip, 0) + ", 2000, 20000"},
         [&chip](ProjectModel& m) { m.PinDirection[static_cast<std::size_t>(chip.portIndex)][0] = 0; },
         [&chip](Cell& c) {
           if (!c.RunTo("done", 100000)) return;
           std::vector<uint64_t> rises, falls;
           for (const auto& [cycle, level] : c.sim().Pins().History(Pin(chip, 0))) (level ? rises : falls).push_back(cycle);
           ASSERT_EQ(rises.size(), 40u);
           ASSERT_EQ(falls.size(), 40u);
           for (std::size_t i = 0; i < rises.size(); ++i) {
             EXPECT_NEAR(static_cast<double>(falls[i] - rises[i]), 250, 25) << i;
             if (i > 0) {
               EXPECT_EQ(rises[i] - rises[i - 1], 500u) << i;
             }
           }
         }}};
  };

  // Counter 0 (a BYTE, rising edges) on pin 4 (GP0): ten pulses counted.
  runs["COUNT"] = [](const Chip& chip) {
    const int bit = std::string(chip.port) == "GPIO" ? 0 : 4;
    return std::vector<Variant>{
        {"",
         {">COUNT 0 RESET", ">COUNT 0 ON", "a:", "PAUSE 40000"},
         [&chip, bit](ProjectModel& m) {
           m.CounterSettings[0] = {1, 0, 1};
           m.PinDirection[static_cast<std::size_t>(chip.portIndex)][static_cast<std::size_t>(bit)] = 1;
         },
         [&chip, bit](Cell& c) {
           c.sim().Pins().SetInput(Pin(chip, bit), false);
           if (!c.RunTo("a")) return;
           const uint64_t t = c.sim().Cycles() + 1000;
           std::vector<std::pair<uint64_t, bool>> edges = {{0, false}};
           for (uint64_t k = 0; k < 10; ++k) {
             edges.emplace_back(t + 2500 * k, true);
             edges.emplace_back(t + 2500 * k + 1200, false);
           }
           qorsim::PinWaveform line(Pin(chip, bit), edges);
           c.sim().Attach(line);
           if (c.RunTo("done", 60000)) { EXPECT_EQ(c.Var("COUNT0"), 10u); }
         }}};
  };
  return runs;
}

}  // namespace veldrano::compiler::testing::matrix
