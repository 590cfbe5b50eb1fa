// Hand-written programs, loaded from HEX text, run to values and cycle counts
// worked out by hand: a timer interrupt with context save, banked RAM,
// indirect addressing and a computed table read on each core.
#include <gtest/gtest.h>

#include "simulator.h"
#include "symbol_loader.h"
#include "test_hex.h"

namespace qorsim {
namespace {

// 16F877A. Shared RAM 0x70..0x72: W_SAVE, STATUS_SAVE, TICKS; COUNT 0x20, SUM 0x21;
// the table is copied through IRP:FSR into 0x110..0x113 (bank 2), then summed
// with RP1 set.
const std::vector<uint16_t> kMidrangeProgram = {
    0x280E,  // 000 GOTO start
    0x0000, 0x0000, 0x0000,
    0x00F0,  // 004 isr: MOVWF W_SAVE
    0x0E03,  // 005 SWAPF STATUS,W
    0x00F1,  // 006 MOVWF STATUS_SAVE
    0x110B,  // 007 BCF INTCON,T0IF
    0x0AF2,  // 008 INCF TICKS,F
    0x0E71,  // 009 SWAPF STATUS_SAVE,W
    0x0083,  // 00A MOVWF STATUS
    0x0EF0,  // 00B SWAPF W_SAVE,F
    0x0E70,  // 00C SWAPF W_SAVE,W
    0x0009,  // 00D RETFIE
    0x1683,  // 00E start: BSF STATUS,RP0
    0x3088,  // 00F MOVLW 0x88 (T0CS = 0, PSA = 1)
    0x0081,  // 010 MOVWF OPTION_REG
    0x1283,  // 011 BCF STATUS,RP0
    0x1783,  // 012 BSF STATUS,IRP
    0x3010,  // 013 MOVLW 0x10
    0x0084,  // 014 MOVWF FSR
    0x01A0,  // 015 CLRF COUNT
    0x0820,  // 016 loop: MOVF COUNT,W
    0x202F,  // 017 CALL table
    0x0080,  // 018 MOVWF INDF
    0x0A84,  // 019 INCF FSR,F
    0x0AA0,  // 01A INCF COUNT,F
    0x3004,  // 01B MOVLW 4
    0x0220,  // 01C SUBWF COUNT,W
    0x1D03,  // 01D BTFSS STATUS,Z
    0x2816,  // 01E GOTO loop
    0x1703,  // 01F BSF STATUS,RP1
    0x0810,  // 020 MOVF 0x10,W   (0x110)
    0x0711,  // 021 ADDWF 0x11,W
    0x0712,  // 022 ADDWF 0x12,W
    0x0713,  // 023 ADDWF 0x13,W
    0x1303,  // 024 BCF STATUS,RP1
    0x00A1,  // 025 MOVWF SUM
    0x01F2,  // 026 CLRF TICKS
    0x30F0,  // 027 MOVLW 0xF0
    0x0081,  // 028 MOVWF TMR0
    0x110B,  // 029 BCF INTCON,T0IF
    0x168B,  // 02A BSF INTCON,T0IE
    0x178B,  // 02B BSF INTCON,GIE
    0x1C72,  // 02C wait: BTFSS TICKS,0
    0x282C,  // 02D GOTO wait
    0x282E,  // 02E done: GOTO done
    0x0782,  // 02F table: ADDWF PCL,F
    0x3411,  // 030 RETLW 0x11
    0x3422,  // 031 RETLW 0x22
    0x3433,  // 032 RETLW 0x33
    0x3444,  // 033 RETLW 0x44
};

TEST(ProgramTest, MidrangeTimerInterruptBankedRamIndirectAndRetlwTable) {
  auto sim = Simulator::Create(Device16F877A());
  sim->LoadImage(ParseHex(testing::ToHex({{0x0000, kMidrangeProgram}})));
  LoadLabels(*sim, "isr EQU 0x004\nwait EQU 0x02C\ndone EQU 0x02E\n");

  // GOTO 2, set-up 8, copy loop 3 x 15 + 14, sums 7, timer set-up 3 = 79 cycles
  // up to the TMR0 write; it holds two cycles and overflows 16 counts later,
  // at the end of the fifth pass through the wait loop: cycle 97. The BTFSS
  // of the cycle that sees the flag runs, and the handler starts three
  // cycles after the flag.
  ASSERT_EQ(sim->RunUntilLabel("isr", 1000), StopReason::kReached);
  EXPECT_EQ(sim->Cycles(), 100u);
  EXPECT_EQ(sim->Stack(), std::vector<uint32_t>{0x02D});
  EXPECT_EQ(sim->ReadRegister("INTCON") & 0x80, 0);

  // ISR 9 + RETFIE 2, GOTO wait (2), then BTFSS skips (2).
  ASSERT_EQ(sim->RunUntilLabel("done", 1000), StopReason::kReached);
  EXPECT_EQ(sim->Cycles(), 115u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(sim->Read(0x110 + i), 0x11 * (i + 1));
  EXPECT_EQ(sim->Read(0x10), 0x00);  // bank 0 left alone
  EXPECT_EQ(sim->Read(0x21), 0xAA);  // SUM
  EXPECT_EQ(sim->Read(0x20), 4);     // COUNT
  EXPECT_EQ(sim->ReadRegister("FSR"), 0x14);
  EXPECT_EQ(sim->Read(0x72), 1);  // TICKS
  EXPECT_EQ(sim->ReadRegister("TMR0"), 0x12);
  // W and STATUS as they were when the interrupt came (IRP, TO, PD, Z from CLRF).
  EXPECT_EQ(sim->W(), 0xF0);
  EXPECT_EQ(sim->ReadRegister("STATUS"), 0x9C);
  EXPECT_EQ(sim->ReadRegister("INTCON"), 0xA0);
  EXPECT_TRUE(sim->Stack().empty());

  // It stays at done.
  EXPECT_EQ(sim->RunUntilCycle(120), StopReason::kReached);
  EXPECT_EQ(sim->Pc(), 0x02Eu);
}

// 18F452. TICKS 0x060, CNT 0x061, SUM 0x062 (access RAM); the five table bytes
// at 0x0100 are read with TBLRD*+ into 0x120.. through POSTINC0, then summed
// in bank 1 with BSR.
const std::vector<uint16_t> kVectors = {
    0xEF20, 0xF000,  // 0000 GOTO start (0x0040)
    0x0000, 0x0000,
    0x94F2,          // 0008 BCF INTCON,TMR0IF
    0x2A60,          // 000A INCF TICKS,F
    0x0011,          // 000C RETFIE FAST
};
const std::vector<uint16_t> kMain = {
    0xEE01, 0xF020,  // 0040 LFSR 0,0x120
    0x0E00,          // 0044 MOVLW UPPER table
    0x6EF8,          // 0046 MOVWF TBLPTRU
    0x0E01,          // 0048 MOVLW HIGH table
    0x6EF7,          // 004A MOVWF TBLPTRH
    0x0E00,          // 004C MOVLW LOW table
    0x6EF6,          // 004E MOVWF TBLPTRL
    0x0E05,          // 0050 MOVLW 5
    0x6E61,          // 0052 MOVWF CNT
    0x0009,          // 0054 copy: TBLRD*+
    0xCFF5, 0xFFEE,  // 0056 MOVFF TABLAT,POSTINC0
    0x2E61,          // 005A DECFSZ CNT,F
    0xD7FB,          // 005C BRA copy
    0x0101,          // 005E MOVLB 1
    0x5120,          // 0060 MOVF 0x20,W,BANKED
    0x2521,          // 0062 ADDWF 0x21,W,BANKED
    0x2522,          // 0064 ADDWF 0x22,W,BANKED
    0x2523,          // 0066 ADDWF 0x23,W,BANKED
    0x2524,          // 0068 ADDWF 0x24,W,BANKED
    0x6E62,          // 006A MOVWF SUM
    0x0D03,          // 006C MULLW 3
    0x6A60,          // 006E CLRF TICKS
    0x0EF8,          // 0070 MOVLW 0xF8
    0x6ED6,          // 0072 MOVWF TMR0L
    0x0EC0,          // 0074 MOVLW 0xC0 (on, 8-bit, instruction clock, 1:2)
    0x6ED5,          // 0076 MOVWF T0CON
    0x8AF2,          // 0078 BSF INTCON,TMR0IE
    0x8EF2,          // 007A BSF INTCON,GIE
    0xA060,          // 007C wait: BTFSS TICKS,0
    0xD7FE,          // 007E BRA wait
    0xD7FF,          // 0080 done: BRA done
};
const std::vector<uint16_t> kTable = {0x0A05, 0x2814, 0x0050};  // 0100: 05 0A 14 28 50

TEST(ProgramTest, EighteenSeriesTableReadTimerInterruptAndBanks) {
  auto sim = Simulator::Create(Device18F452());
  sim->LoadImage(ParseHex(testing::ToHex({{0x0000, kVectors}, {0x0040, kMain}, {0x0100, kTable}})));
  LoadLabels(*sim, "SYMBOL TABLE\n  LABEL                                VALUE\n"
                   "done                              00000080\n"
                   "wait                              0000007C\n");

  // GOTO 2, LFSR 2, set-up 8, copy 4 x 7 + 6, sums 8, timer set-up 7 = 61 cycles;
  // the write holds two cycles, then 1:2 makes the eighth count at cycle 75,
  // inside the fifth BRA of the wait loop (cycles 75 and 76).
  ASSERT_EQ(sim->RunUntilAddress(0x0008, 1000), StopReason::kReached);
  EXPECT_EQ(sim->Cycles(), 78u);
  EXPECT_EQ(sim->Stack(), std::vector<uint32_t>{0x007C});

  ASSERT_EQ(sim->RunUntilLabel("done", 1000), StopReason::kReached);
  EXPECT_EQ(sim->Cycles(), 84u);
  const uint8_t bytes[] = {0x05, 0x0A, 0x14, 0x28, 0x50};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(sim->Read(0x120 + i), bytes[i]);
  EXPECT_EQ(sim->ReadRegister("FSR0L"), 0x25);
  EXPECT_EQ(sim->ReadRegister("FSR0H"), 0x01);
  EXPECT_EQ(sim->ReadRegister("TBLPTRL"), 0x05);
  EXPECT_EQ(sim->ReadRegister("TABLAT"), 0x50);
  EXPECT_EQ(sim->Read(0x062), 0x9B);  // SUM
  EXPECT_EQ(sim->ReadRegister("PRODH"), 0x01);
  EXPECT_EQ(sim->ReadRegister("PRODL"), 0xD1);
  EXPECT_EQ(sim->Read(0x060), 1);  // TICKS
  EXPECT_EQ(sim->Read(0x061), 0);  // CNT
  EXPECT_EQ(sim->ReadRegister("TMR0L"), 4);
  EXPECT_EQ(sim->W(), 0xC0);
  EXPECT_EQ(sim->ReadRegister("STATUS"), 0x1C);  // restored by RETFIE FAST: OV, N, Z
  EXPECT_EQ(sim->ReadRegister("BSR"), 1);
  EXPECT_EQ(sim->ReadRegister("INTCON"), 0xA0);
}

}  // namespace
}  // namespace qorsim
