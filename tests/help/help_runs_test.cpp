// The USART and LCD pages' examples do on the simulator what their pages say.
#include <gtest/gtest.h>

#include <string>

#include "basic_program.h"
#include "character_lcd.h"
#include "hardware_usart.h"
#include "help_pages.h"
#include "sim_error.h"

namespace {

using namespace helptest;

qorsim::BasicProgram BuildExample(const Example& e, const std::string& name) {
  return qorsim::BuildBasicProgram(e.lines, e.device, Scratch(name), SetupNamed(e.setup));
}

// "Ready", then each byte received sent back once: the example waits on the
// receive flag instead of copying the receive register again and again.
TEST(HelpRuns, UsartExampleEchoesEachReceivedByteOnce) {
  const Example e = ExampleOf("st_usart.html");
  ASSERT_EQ(e.setup, "usart");
  qorsim::BasicProgram p = BuildExample(e, "usart");
  qorsim::HardwareUsart usart;
  p.sim->Attach(usart);
  const auto sent = [&usart] { return std::string(usart.Sent().begin(), usart.Sent().end()); };
  p.sim->RunUntilCycle(100'000);
  EXPECT_EQ(sent(), "Ready\r\n");
  usart.Receive('A');
  p.sim->RunUntilCycle(200'000);
  usart.Receive('B');
  p.sim->RunUntilCycle(300'000);
  EXPECT_EQ(sent(), "Ready\r\nAB");
  std::filesystem::remove_all(Scratch(""));
}

// The page: a WORD is sent highest byte first.
TEST(HelpRuns, UsartSendsAWordHighestByteFirst) {
  qorsim::BasicProgram p = qorsim::BuildBasicProgram(
      {"DIM wv AS WORD", "wv = 0x4142", "USART SEND wv", "done:", "GOTO done"}, "16F877A", Scratch("word"),
      SetupNamed("usart"));
  qorsim::HardwareUsart usart;
  p.sim->Attach(usart);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100'000), qorsim::StopReason::kReached);
  EXPECT_EQ(std::string(usart.Sent().begin(), usart.Sent().end()), "AB");
  std::filesystem::remove_all(Scratch(""));
}

// A number shown in digits: the page's example prints "Count 042".
TEST(HelpRuns, LcdExampleShowsTheNumberInDigits) {
  const Example e = ExampleOf("st_lcd.html");
  ASSERT_EQ(e.setup, "lcd");
  qorsim::BasicProgram p = BuildExample(e, "lcd");
  // The page's set-up: four data lines on RD4-RD7, RS on RB0, E on RB2, 4 MHz.
  qorsim::CharacterLcd lcd(qorsim::LcdWiring::FourBit("RB0", "", "RB2", "RD", 4), 1.0);
  p.sim->Attach(lcd);
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 3'000'000), qorsim::StopReason::kReached);
  EXPECT_EQ(lcd.Line(1), "Count 042");
  std::filesystem::remove_all(Scratch(""));
}

// The PWM page: the duty counts quarter steps of timer 2, so the period is
// 4 x (PR2 + 1) of them; the example's 2000 Hz at 4 MHz is 500 steps, and
// its duty of .128 is 128 of them.
TEST(HelpRuns, PwmExampleDutyIsInStepsOfItsPeriod) {
  const Example e = ExampleOf("st_pwm.html");
  ASSERT_EQ(e.setup, "pwm");
  std::vector<std::string> lines(e.lines.begin(), e.lines.begin() + 4);  // up to PWMON
  lines.insert(lines.end(), {"done:", "GOTO done"});
  qorsim::BasicProgram p =
      qorsim::BuildBasicProgram(lines, e.device, Scratch("pwm"), SetupNamed(e.setup));
  ASSERT_EQ(p.sim->RunUntilLabel("LABEL_done", 100'000), qorsim::StopReason::kReached);
  const int steps = 4 * (p.sim->ReadRegister("PR2") + 1);
  const int duty = p.sim->ReadRegister("CCPR1L") * 4 + ((p.sim->ReadRegister("CCP1CON") >> 4) & 3);
  EXPECT_EQ(steps, 500);
  EXPECT_EQ(duty, 128);
  std::filesystem::remove_all(Scratch(""));
}

}  // namespace
