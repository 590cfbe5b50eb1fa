// Timer 1 on hand-written programs: prescaler, overflow flag, interrupt with
// its enable and priority bits, and the 16-bit read/write mode.
#include <gtest/gtest.h>

#include "simulator.h"

namespace qorsim {
namespace {

// MOVLW t1con; MOVWF T1CON; GOTO $: the timer counts from cycle 2 on.
TEST(Timer1Test, OverflowsAfterPrescalerTimes65536Cycles) {
  struct Case {
    uint8_t t1con;
    uint64_t ratio;
  };
  for (const Case& c : {Case{0x01, 1}, Case{0x11, 2}, Case{0x21, 4}, Case{0x31, 8}}) {
    SCOPED_TRACE(c.ratio);
    auto sim = Simulator::Create(Device16F877A());
    sim->LoadWords(0, {static_cast<uint16_t>(0x3000 | c.t1con), 0x0090, 0x2802});
    const uint64_t overflow = 2 + c.ratio * 65536;
    sim->RunUntilCycle(overflow - 2);
    EXPECT_EQ(sim->Read(0x0C) & 0x01, 0);
    EXPECT_EQ(sim->ReadRegister("TMR1H"), 0xFF);
    sim->RunUntilCycle(overflow);
    EXPECT_EQ(sim->Cycles(), overflow);
    EXPECT_EQ(sim->Read(0x0C) & 0x01, 0x01);
    EXPECT_EQ(sim->ReadRegister("TMR1L"), 0);
    EXPECT_EQ(sim->ReadRegister("TMR1H"), 0);
  }
}

TEST(Timer1Test, StopsWithTmr1onAndIgnoresTheExternalClock) {
  for (uint8_t t1con : {0x00, 0x03}) {
    auto sim = Simulator::Create(Device16F628A());
    sim->LoadWords(0, {static_cast<uint16_t>(0x3000 | t1con), 0x0090, 0x2802});
    sim->RunUntilCycle(1000);
    EXPECT_EQ(sim->ReadRegister("TMR1L"), 0) << int{t1con};
  }
}

// 16F628A: TMR1 preloaded to 0xFFF0, TMR1IE and PEIE set: the interrupt
// comes 16 cycles after the timer starts (the instruction after the one
// that sets TMR1ON).
TEST(Timer1Test, MidrangeInterruptNeedsTmr1ieAndPeie) {
  for (bool peie : {true, false}) {
    SCOPED_TRACE(peie);
    std::vector<uint16_t> words(0x1A, 0x0000);
    words[0x000] = 0x2810;  // GOTO main
    words[0x004] = 0x2804;  // isr: GOTO $
    words[0x010] = 0x30F0;  // main: MOVLW 0xF0
    words[0x011] = 0x008E;  // MOVWF TMR1L
    words[0x012] = 0x30FF;  // MOVLW 0xFF
    words[0x013] = 0x008F;  // MOVWF TMR1H
    words[0x014] = 0x1683;  // BSF STATUS,RP0
    words[0x015] = 0x140C;  // BSF PIE1,TMR1IE
    words[0x016] = 0x1283;  // BCF STATUS,RP0
    words[0x017] = static_cast<uint16_t>(peie ? 0x30C0 : 0x3080);  // MOVLW GIE(|PEIE)
    words[0x018] = 0x008B;  // MOVWF INTCON
    words[0x019] = 0x1410;  // BSF T1CON,TMR1ON: counts from cycle 12
    words.push_back(0x281A);  // GOTO $
    auto sim = Simulator::Create(Device16F628A());
    sim->LoadWords(0, words);
    const StopReason r = sim->RunUntilAddress(0x004, 200);
    if (peie) {
      ASSERT_EQ(r, StopReason::kReached);
      EXPECT_EQ(sim->Cycles(), 12u + 16u + 3u);  // the vector three cycles after the flag
    } else {
      EXPECT_EQ(r, StopReason::kCycleLimit);
      EXPECT_EQ(sim->Read(0x0C) & 0x01, 0x01);
    }
  }
}

// 18F4550 with priorities: TMR1IP chooses the vector.
TEST(Timer1Test, EighteenSeriesPriorityChoosesTheVector) {
  for (bool high : {true, false}) {
    SCOPED_TRACE(high);
    std::vector<uint16_t> words(0x2C, 0xD7FF);  // BRA $ at both vectors
    const std::vector<uint16_t> main = {
        0x8ED0,  // 040 BSF RCON,IPEN
        0x809D,  // 042 BSF PIE1,TMR1IE
        static_cast<uint16_t>(high ? 0x809F : 0x909F),  // 044 BSF/BCF IPR1,TMR1IP
        0x0EC0,  // 046 MOVLW GIEH|GIEL
        0x6EF2,  // 048 MOVWF INTCON
        0x0EFF,  // 04A MOVLW 0xFF
        0x6ECF,  // 04C MOVWF TMR1H
        0x0EFC,  // 04E MOVLW 0xFC
        0x6ECE,  // 050 MOVWF TMR1L
        0x0E01,  // 052 MOVLW 0x01
        0x6ECD,  // 054 MOVWF T1CON: counts from cycle 13
        0xD7FF,  // 056 BRA $
    };
    words[0] = 0xEF20;  // GOTO 0x040
    words[1] = 0xF000;
    std::copy(main.begin(), main.end(), words.begin() + 0x20);
    auto sim = Simulator::Create(Device18F4550());
    sim->LoadWords(0, words);
    uint32_t vector = high ? 0x008 : 0x018;
    ASSERT_EQ(sim->RunUntilAddress(vector, 100), StopReason::kReached);
    EXPECT_EQ(sim->Cycles(), 13u + 4u + 3u);  // the vector three cycles after the flag
  }
}

// RD16: TMR1H is a buffer that a TMR1L read fills and a TMR1L write empties.
TEST(Timer1Test, EighteenSeriesSixteenBitReadsAndWrites) {
  auto sim = Simulator::Create(Device18F452());
  sim->LoadWords(0, {0x0E80,  // 000 MOVLW 0x80
                     0x6ECD,  // 002 MOVWF T1CON: RD16, stopped
                     0x0E12,  // 004 MOVLW 0x12
                     0x6ECF,  // 006 MOVWF TMR1H (buffer)
                     0x0E34,  // 008 MOVLW 0x34
                     0x6ECE,  // 00A MOVWF TMR1L: 0x1234
                     0x0E00,  // 00C MOVLW 0
                     0x6ECF,  // 00E MOVWF TMR1H (buffer only)
                     0x50CE,  // 010 MOVF TMR1L,W: loads the buffer with 0x12
                     0xD7FF});  // 012 BRA $
  sim->RunUntilAddress(0x00E, 20);
  EXPECT_EQ(sim->ReadRegister("TMR1L"), 0x34);
  EXPECT_EQ(sim->ReadRegister("TMR1H"), 0x12);
  sim->RunUntilAddress(0x010, 20);
  EXPECT_EQ(sim->ReadRegister("TMR1H"), 0x00);
  sim->RunUntilAddress(0x012, 20);
  EXPECT_EQ(sim->W(), 0x34);
  EXPECT_EQ(sim->ReadRegister("TMR1H"), 0x12);
}

}  // namespace
}  // namespace qorsim
