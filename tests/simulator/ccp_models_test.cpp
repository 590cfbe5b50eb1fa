// Timer 2 and the CCP module on a 16F877A idling in a GOTO $ loop, with
// their registers set by the test.
#include <gtest/gtest.h>

#include "ccp_module.h"
#include "pins.h"
#include "simulator.h"
#include "timer2.h"

namespace qorsim {
namespace {

std::unique_ptr<Simulator> Idle() {
  auto sim = Simulator::Create(Device16F877A());
  sim->LoadWords(0, {0x2800});  // GOTO 0
  return sim;
}

// PR2 9 at prescaler 4: a period of 40 cycles; postscaler 3 sets TMR2IF at
// every third period start.
TEST(Timer2Test, PeriodPrescalerAndPostscaler) {
  auto sim = Idle();
  Timer2 timer;
  sim->Attach(timer);
  sim->WriteRegister("PR2", 9);
  sim->WriteRegister("T2CON", 0x10 | 0x04 | 0x01);  // postscale 3, on, prescale 4
  sim->RunUntilCycle(200);
  ASSERT_GE(timer.PeriodStarts().size(), 4u);
  EXPECT_EQ(timer.PeriodStarts()[1] - timer.PeriodStarts()[0], 40u);
  EXPECT_EQ(timer.PeriodStarts()[0], 40u);
  sim->Reset();
  sim->WriteRegister("PR2", 9);
  sim->WriteRegister("T2CON", 0x10 | 0x04 | 0x01);
  sim->RunUntilCycle(118);
  EXPECT_FALSE(sim->Bit("PIR1", 1)) << "two period starts";
  sim->RunUntilCycle(122);
  EXPECT_TRUE(sim->Bit("PIR1", 1)) << "the third at cycle 120";
  sim->WriteRegister("PIR1", 0);
  sim->RunUntilCycle(238);
  EXPECT_FALSE(sim->Bit("PIR1", 1));
  sim->RunUntilCycle(242);
  EXPECT_TRUE(sim->Bit("PIR1", 1));
  // Off: the count stands.
  sim->WriteRegister("T2CON", 0x01);
  sim->Step();  // the instruction that found the timer on
  const uint8_t held = sim->ReadRegister("TMR2");
  sim->RunUntilCycle(sim->Cycles() + 100);
  EXPECT_EQ(sim->ReadRegister("TMR2"), held);
}

// Duty 22 (CCPR1L 5, DC bits 2) at prescaler 4: high for 22 of the 40 cycles.
TEST(CcpModuleTest, PwmHighTimeFollowsTheLatchedDuty) {
  auto sim = Idle();
  Timer2 timer;
  CcpModule ccp(1, timer);
  sim->Attach(timer);
  sim->Attach(ccp);
  sim->WriteRegister("PR2", 9);
  sim->WriteRegister("CCPR1L", 5);
  sim->WriteRegister("CCP1CON", 0x2C);
  sim->WriteRegister("T2CON", 0x05);
  sim->RunUntilCycle(130);
  const auto& out = ccp.Output();
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[0], (CcpModule::Edge{40 * 4, true}));
  EXPECT_EQ(out[1], (CcpModule::Edge{(40 + 22) * 4, false}));
  EXPECT_EQ(out[2], (CcpModule::Edge{80 * 4, true}));
  EXPECT_EQ(sim->ReadRegister("CCPR1H"), 5);
  // A duty beyond the period keeps the output high; 0 keeps it low.
  sim->WriteRegister("CCPR1L", 10);
  sim->RunUntilCycle(250);
  EXPECT_TRUE(ccp.Output().back().level);
  sim->WriteRegister("CCPR1L", 0);
  sim->WriteRegister("CCP1CON", 0x0C);
  sim->RunUntilCycle(330);
  EXPECT_FALSE(ccp.Output().back().level);
}

// Capture on every rising edge of RC2 takes timer 1's count with CCP1IF;
// a falling edge in that mode takes nothing.
TEST(CcpModuleTest, CaptureLatchesTimerOneOnTheEdge) {
  auto sim = Idle();
  Timer2 timer;
  CcpModule ccp(1, timer);
  sim->Attach(ccp);
  sim->WriteRegister("TRISC", 0xFF);
  sim->WriteRegister("CCP1CON", 0x05);
  sim->WriteRegister("T1CON", 0x01);
  sim->RunUntilCycle(300);
  const uint16_t count = static_cast<uint16_t>(sim->ReadRegister("TMR1H") << 8 | sim->ReadRegister("TMR1L"));
  sim->Pins().SetInput("RC2", true);
  EXPECT_EQ(ccp.Captures(), 1);
  EXPECT_EQ(sim->ReadRegister("CCPR1L"), count & 0xFF);
  EXPECT_EQ(sim->ReadRegister("CCPR1H"), count >> 8);
  EXPECT_TRUE(sim->Bit("PIR1", 2));
  sim->Pins().SetInput("RC2", false);
  EXPECT_EQ(ccp.Captures(), 1);
}

// A chip without port C has its module on RB3 (16F628A).
TEST(CcpModuleTest, CaptureOnRb3WithoutPortC) {
  auto sim = Simulator::Create(SimDeviceFor("16F628A"));
  sim->LoadWords(0, {0x2800});  // GOTO 0
  Timer2 timer;
  CcpModule ccp(1, timer);
  sim->Attach(ccp);
  sim->WriteRegister("TRISB", 0xFF);
  sim->WriteRegister("CCP1CON", 0x05);
  sim->WriteRegister("T1CON", 0x01);
  sim->RunUntilCycle(300);
  sim->Pins().SetInput("RB3", true);
  EXPECT_EQ(ccp.Captures(), 1);
  EXPECT_TRUE(sim->Bit("PIR1", 2));
}

// Compare: CCP1IF once timer 1 reaches CCPR1, with the output set in mode 1000.
TEST(CcpModuleTest, CompareMatchSetsTheFlag) {
  auto sim = Idle();
  Timer2 timer;
  CcpModule ccp(1, timer);
  sim->Attach(ccp);
  sim->WriteRegister("CCPR1L", 201);
  sim->WriteRegister("CCPR1H", 0);
  sim->WriteRegister("CCP1CON", 0x08);
  sim->WriteRegister("T1CON", 0x01);
  sim->RunUntilCycle(198);
  EXPECT_FALSE(sim->Bit("PIR1", 2));
  sim->RunUntilCycle(206);
  EXPECT_TRUE(sim->Bit("PIR1", 2));
  EXPECT_EQ(ccp.Matches(), 1);
  ASSERT_EQ(ccp.Output().size(), 1u);
  EXPECT_TRUE(ccp.Output()[0].level);
}

}  // namespace
}  // namespace qorsim
