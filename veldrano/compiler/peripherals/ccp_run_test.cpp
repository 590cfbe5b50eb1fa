// The CCP statements compiled from BASIC, assembled with Build all's options
// and run on the simulator with the timer 2 and CCP module models: PWM
// period and high times, PWMDUTY steps, capture of timer 1 and compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "basic_program.h"
#include "ccp_module.h"
#include "veldrano/compiler/peripherals/ccp_run_support.h"
#include "pins.h"
#include "sim_error.h"
#include "simulator.h"
#include "symbol_loader.h"
#include "timer2.h"
#include "veldrano/base/message_box.h"
#include "veldrano/project/model/project_model.h"
#include "veldrano/project/model/settings_file.h"

namespace {

using Lines = std::vector<std::string>;

std::filesystem::path Folder(const std::string& device) {
  static int serial = 0;
  std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::replace(test.begin(), test.end(), '/', '_');
  const std::filesystem::path folder =
      std::filesystem::path(VELDRANO_BINARY_DIR) / "ccp_run" / (test + "_" + device + "_" + std::to_string(++serial));
  std::filesystem::remove_all(folder);
  return folder;
}

// CCP1 in `mode` (1 capture, 2 compare, 3 PWM), at 4 MHz unless `hz` says.
qorsim::BasicProgram Build(const Lines& source, const std::string& device, int mode,
                           const std::function<void(veldrano::PwmSettings&)>& settings = {},
                           const std::string& hz = "4000000") {
  auto configure = [&](veldrano::ProjectModel& m) {
    m.OscillatorHz = hz;
    m.PwmSettings.IndCCP[1] = static_cast<int16_t>(mode);
    m.PinDirection[2][2] = mode == 1 ? 1 : 0;  // RC2: the capture input, else the output
    if (settings) settings(m.PwmSettings);
    veldrano::MemoryMessageBox messages;
    if (!veldrano::SaveProjectSettings(m, messages).ok()) throw qorsim::SimError("settings not saved");
  };
  try {
    return qorsim::BuildBasicProgram(source, device, Folder(device), configure);
  } catch (const qorsim::SimError& e) {
    ADD_FAILURE() << device << ": " << e.what();
    return {};
  }
}

uint32_t At(const qorsim::BasicProgram& p, const std::string& name) {
  return qorsim::CblockAddresses(p.asmLines).at(name);
}

using veldrano::compiler::testing::CcpHighTimes;
using veldrano::compiler::testing::Timer1;

class CcpRun : public ::testing::TestWithParam<std::string> {};

// PWM 1 0x3E8 .512 and PWMON at 4 MHz: PR2 249, a period of 1000 cycles,
// high for 512 of them (one timer 2 tick is 4 cycles). PWMDUTY 0x201, a WORD
// of 514, a BYTE of 200, b'11001010' and 'A' each change the high time to
// that many cycles and leave the output and mode bits of CCP1CON as they were.
TEST_P(CcpRun, PwmPeriodAndDutySteps) {
  const Lines source = {"DIM d AS WORD",   "DIM by AS BYTE", "d = .514",      "by = .200", "PWM 1 0x3E8 .512",
                        "PWMON 1",         "PAUSE 5000",       "PWMDUTY 1 0x201", "PAUSE 5000",  "PWMDUTY 1 d",
                        "PAUSE 5000",         "PWMDUTY 1 by",   "PAUSE 5000",  "PWMDUTY 1 b'11001010'", "PAUSE 5000",
                        "PWMDUTY 1 'A'", "PAUSE 5000",       "done:",    "GOTO done"};
  qorsim::BasicProgram p = Build(source, GetParam(), 3, [](veldrano::PwmSettings& s) { s.PwmOut[1] = 1; });
  ASSERT_TRUE(p.sim);
  qorsim::Timer2 timer;
  qorsim::CcpModule ccp(1, timer);
  p.sim->Attach(timer);
  p.sim->Attach(ccp);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 200000), qorsim::StopReason::kReached);
  EXPECT_EQ(p.sim->ReadRegister("PR2"), 249);
  EXPECT_EQ(p.sim->ReadRegister("CCP1CON") & 0xCF, 0x4C);
  EXPECT_EQ(timer.Prescaler(), 4);

  // High times in cycles, in order, with repeats folded; every period 1000 cycles.
  ASSERT_GT(ccp.Output().size(), 20u);
  EXPECT_EQ(CcpHighTimes(ccp, 1000), (std::vector<uint64_t>{512, 513, 514, 200, 202, 65}));
}

// CAPTURE of a WORD after a rising edge on RC2 reads timer 1's count at the edge.
TEST_P(CcpRun, CaptureReadsTheLatchedTimerCount) {
  const Lines source = {"DIM wd AS WORD", "CAPTUREON 1", "ready:", "PAUSE 2000", "CAPTURE 1 wd", "done:", "GOTO done"};
  qorsim::BasicProgram p = Build(source, GetParam(), 1, [](veldrano::PwmSettings& s) { s.IndCAPopt[1] = 1; });
  ASSERT_TRUE(p.sim);
  qorsim::Timer2 timer;
  qorsim::CcpModule ccp(1, timer);
  p.sim->Attach(ccp);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_ready", 100000), qorsim::StopReason::kReached);
  p.sim->RunUntilCycle(p.sim->Cycles() + 700);
  const uint16_t atEdge = Timer1(*p.sim);
  EXPECT_GT(atEdge, 600);
  p.sim->Pins().SetInput("RC2", true);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
  EXPECT_EQ(ccp.Captures(), 1);
  EXPECT_TRUE(p.sim->Bit("PIR1", 2));
  EXPECT_EQ(p.sim->Read(At(p, "wd")), atEdge & 0xFF);
  EXPECT_EQ(p.sim->Read(At(p, "wd") + 1), atEdge >> 8);
  EXPECT_GT(Timer1(*p.sim), atEdge + 1000);  // the timer runs on
}

// COMPARE with a literal and with a WORD: CCP1IF comes when timer 1 reaches it.
TEST_P(CcpRun, CompareSetsTheFlagAtTheMatch) {
  for (const char* value : {".3000", "wd"}) {
    SCOPED_TRACE(value);
    const Lines source = {"DIM wd AS WORD", "wd = .3000", std::string("COMPARE 1 ") + value, "COMPAREON 1",
                          "done:",         "GOTO done"};
    qorsim::BasicProgram p = Build(source, GetParam(), 2, [](veldrano::PwmSettings& s) { s.IndCOMPopt[1] = 2; });
    ASSERT_TRUE(p.sim);
    qorsim::Timer2 timer;
    qorsim::CcpModule ccp(1, timer);
    p.sim->Attach(ccp);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->ReadRegister("CCP1CON"), 0x0A);
    while (!p.sim->Bit("PIR1", 2) && p.sim->Cycles() < 10000) p.sim->Step();
    EXPECT_TRUE(p.sim->Bit("PIR1", 2));
    EXPECT_GE(Timer1(*p.sim), 3000);
    EXPECT_LE(Timer1(*p.sim), 3002);
    EXPECT_EQ(ccp.Matches(), 1);
  }
}

// Every statement form of the module builds and assembles; the OFF forms
// switch the module off.
TEST_P(CcpRun, EveryFormBuildsAndOffStopsTheModule) {
  const Lines source = {"DIM wd AS WORD", "DIM by AS BYTE", "PWM 1 20000 wd", "PWMDUTY 1 by", "PWMON 1", "EPWMOFF 1",
                        "PWMOFF 1", "done:", "GOTO done"};
  qorsim::BasicProgram p = Build(source, GetParam(), 3);
  ASSERT_TRUE(p.sim);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
  EXPECT_EQ(p.sim->ReadRegister("CCP1CON") & 0x0F, 0);
  const Lines capture = {"DIM lg AS LONG", "CAPTUREON 1", "CAPTURE 1 lg", "ECAPTUREON 1", "CAPTUREOFF 1", "done:",
                         "GOTO done"};
  EXPECT_TRUE(Build(capture, GetParam(), 1, [](veldrano::PwmSettings& s) { s.ResTMR1[1] = 1; }).sim);
  const Lines compare = {"DIM by AS BYTE", "COMPARE 1 by", "COMPAREON 1", "ECOMPAREON 1", "COMPAREOFF 1", "done:",
                         "GOTO done"};
  EXPECT_TRUE(Build(compare, GetParam(), 2).sim);
}

// The highest PWM frequency is the instruction clock (1 MHz at 4 MHz, 5 MHz at
// 20 MHz): PR2 0 without prescaler, a period started every cycle.
TEST_P(CcpRun, HighestFrequencyRunsAtTheInstructionClock) {
  const std::pair<const char*, const char*> clocks[] = {{"4000000", "1000000"}, {"20000000", "5000000"}};
  for (const auto& [hz, frequency] : clocks) {
    SCOPED_TRACE(hz);
    const Lines source = {std::string("PWM 1 ") + frequency + " .0", "PWMON 1", "done:", "GOTO done"};
    qorsim::BasicProgram p = Build(source, GetParam(), 3, {}, hz);
    ASSERT_TRUE(p.sim);
    qorsim::Timer2 timer;
    p.sim->Attach(timer);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    p.sim->RunUntilCycle(p.sim->Cycles() + 100);
    EXPECT_EQ(p.sim->ReadRegister("PR2"), 0);
    EXPECT_EQ(timer.Prescaler(), 1);
    const std::vector<uint64_t>& starts = timer.PeriodStarts();
    ASSERT_GT(starts.size(), 50u);
    for (std::size_t i = starts.size() - 50; i + 1 < starts.size(); ++i) EXPECT_EQ(starts[i + 1] - starts[i], 1u) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, CcpRun, ::testing::Values("16F877A", "18F452"));

// The enhanced module's dead band goes to the register the device names
// (ECCP1DEL on 18F4550, PWM1CON on 18F4520), spelled as its include spells it.
// 10 kHz at 20 MHz: prescaler 4, PR2 124; duty 250 of ten bits is CCPR1L 62
// and DC1B 2.
TEST(CcpRunEnhanced, PwmWithDeadBandBuildsAndLoadsItsRegisters) {
  const std::pair<const char*, const char*> devices[] = {{"18F4550", "ECCP1DEL"}, {"18F4520", "PWM1CON"}};
  for (const auto& [device, band] : devices) {
    SCOPED_TRACE(device);
    const Lines source = {"PWM 1 10000 .250", "PWMON 1", "done:", "GOTO done"};
    qorsim::BasicProgram p = Build(source, device, 3, [](veldrano::PwmSettings& s) { s.PwmDelay[1] = 5; }, "20000000");
    if (!p.sim) continue;
    qorsim::Timer2 timer;
    p.sim->Attach(timer);
    ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100000), qorsim::StopReason::kReached);
    EXPECT_EQ(p.sim->ReadRegister("PR2"), 124);
    EXPECT_EQ(timer.Prescaler(), 4);
    EXPECT_EQ(p.sim->ReadRegister("CCPR1L"), 62);
    EXPECT_EQ(p.sim->ReadRegister("CCP1CON") & 0x3F, 0x2C);
    EXPECT_EQ(p.sim->ReadRegister(band), 5);
  }
}

}  // namespace
