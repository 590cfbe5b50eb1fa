// The 14-bit core against the data sheets' instruction descriptions.
#include <gtest/gtest.h>

#include <map>

#include "midrange_cases.h"
#include "sim_error.h"
#include "simulator.h"

namespace qorsim {
namespace {

using testing::Mn;

// Opcodes as the instruction set tables give them (f = 0x20 where there is one).
uint16_t Encode14(Mn mn, int operand) {
  static const std::map<Mn, uint16_t> byteOps = {
      {Mn::ADDWF, 0x0700}, {Mn::ANDWF, 0x0500}, {Mn::COMF, 0x0900},  {Mn::DECF, 0x0300},
      {Mn::DECFSZ, 0x0B00}, {Mn::INCF, 0x0A00}, {Mn::INCFSZ, 0x0F00}, {Mn::IORWF, 0x0400},
      {Mn::MOVF, 0x0800},  {Mn::RLF, 0x0D00},   {Mn::RRF, 0x0C00},    {Mn::SUBWF, 0x0200},
      {Mn::SWAPF, 0x0E00}, {Mn::XORWF, 0x0600}};
  static const std::map<Mn, uint16_t> bitOps = {
      {Mn::BCF, 0x1000}, {Mn::BSF, 0x1400}, {Mn::BTFSC, 0x1800}, {Mn::BTFSS, 0x1C00}};
  static const std::map<Mn, uint16_t> literalOps = {
      {Mn::ADDLW, 0x3E00}, {Mn::ANDLW, 0x3900}, {Mn::IORLW, 0x3800},
      {Mn::MOVLW, 0x3000}, {Mn::SUBLW, 0x3C00}, {Mn::XORLW, 0x3A00}};
  if (auto it = byteOps.find(mn); it != byteOps.end()) return it->second | (operand << 7) | 0x20;
  if (auto it = bitOps.find(mn); it != bitOps.end()) return it->second | (operand << 7) | 0x20;
  if (auto it = literalOps.find(mn); it != literalOps.end()) return it->second | operand;
  switch (mn) {
    case Mn::CLRF: return 0x01A0;
    case Mn::CLRW: return 0x0100;
    case Mn::MOVWF: return 0x00A0;
    default: return 0x0000;  // NOP
  }
}

constexpr uint32_t kStatus = 0x03, kFsr = 0x04, kPclath = 0x0A, kIntcon = 0x0B, kOption = 0x81;

class Core14Test : public ::testing::Test {
 protected:
  void Load(uint32_t at, const std::vector<uint16_t>& words) {
    sim->LoadWords(at, words);
    sim->SetPc(at);
  }
  uint8_t Flags() const { return sim->Read(kStatus) & 7; }
  std::unique_ptr<Simulator> sim = Simulator::Create(Device16F877A());
};

TEST_F(Core14Test, DataInstructionsMatchTheirDescriptions) {
  for (const testing::DataCase& c : testing::MidrangeDataCases()) {
    SCOPED_TRACE(c.name);
    sim->Reset();
    Load(0x100, {Encode14(c.mn, c.operand)});
    sim->SetW(c.w);
    sim->Write(0x20, c.f);
    sim->Write(kStatus, (sim->Read(kStatus) & ~7) | c.status);
    EXPECT_EQ(sim->Step(), c.skips ? 2 : 1);
    EXPECT_EQ(sim->W(), c.wAfter);
    EXPECT_EQ(sim->Read(0x20), c.fAfter);
    EXPECT_EQ(Flags(), c.statusAfter);
    EXPECT_EQ(sim->Pc(), c.skips ? 0x102u : 0x101u);
    EXPECT_EQ(sim->Read(kStatus) & 0x18, 0x18);  // TO and PD untouched
  }
}

TEST_F(Core14Test, CallGotoAndReturnsUsePclathAndTheStack) {
  sim->Write(kPclath, 0x18);
  Load(0x100, {0x2234});  // CALL 0x234 with PCLATH<4:3> = 11
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), 0x1A34u);
  ASSERT_EQ(sim->Stack().size(), 1u);
  EXPECT_EQ(sim->Stack()[0], 0x101u);

  sim->LoadWords(0x1A34, {0x3442});  // RETLW 0x42
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->W(), 0x42);
  EXPECT_EQ(sim->Pc(), 0x101u);
  EXPECT_TRUE(sim->Stack().empty());

  sim->Write(kPclath, 0x08);
  Load(0x200, {0x2B45});  // GOTO 0x345 -> page 1
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), 0x0B45u);

  Load(0x300, {0x2310, 0x0000});  // CALL 0x310 (PCLATH<4:3> = 01 -> 0x0B10)
  sim->LoadWords(0x0B10, {0x0008});  // RETURN
  sim->Step();
  EXPECT_EQ(sim->Pc(), 0x0B10u);
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), 0x301u);

  Load(0x400, {0x2400, 0x0009});  // CALL 0x400 (page 1: 0x0C00), RETFIE
  sim->LoadWords(0x0C00, {0x0009});
  sim->Write(kIntcon, 0x00);
  sim->Step();
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), 0x401u);
  EXPECT_EQ(sim->Read(kIntcon) & 0x80, 0x80);  // RETFIE sets GIE
}

TEST_F(Core14Test, StackHoldsEightLevelsAndReportsFaults) {
  std::vector<uint16_t> calls;
  for (int i = 0; i < 9; ++i) calls.push_back(static_cast<uint16_t>(0x2000 | (0x101 + i)));
  Load(0x100, calls);  // each CALL calls the next word
  for (int i = 0; i < 8; ++i) sim->Step();
  EXPECT_EQ(sim->Stack().size(), 8u);
  EXPECT_THROW(sim->Step(), SimError);
  EXPECT_EQ(sim->Pc(), 0x108u);  // stays on the ninth CALL

  sim->Reset();
  Load(0x000, {0x0008});
  EXPECT_THROW(sim->Step(), SimError);  // RETURN with nothing on the stack
}

TEST_F(Core14Test, SleepAndClearWatchdogSetPowerBits) {
  Load(0x100, {0x0063, 0x0064});  // SLEEP, CLRWDT
  sim->Step();
  EXPECT_TRUE(sim->Sleeping());
  EXPECT_EQ(sim->Read(kStatus) & 0x18, 0x10);  // TO = 1, PD = 0
  EXPECT_EQ(sim->Step(), 1);                   // asleep: one idle cycle, PC stays
  EXPECT_EQ(sim->Pc(), 0x101u);

  // An enabled source wakes it even with GIE clear; execution continues.
  sim->Write(kIntcon, 0x12);  // INTE | INTF
  sim->Step();
  EXPECT_FALSE(sim->Sleeping());
  EXPECT_EQ(sim->Pc(), 0x102u);
  EXPECT_EQ(sim->Read(kStatus) & 0x18, 0x18);  // CLRWDT
}

TEST_F(Core14Test, InvalidOpcodeIsReported) {
  Load(0x100, {0x0062});  // OPTION is not one of the 35 instructions
  EXPECT_THROW(sim->Step(), SimError);
  EXPECT_EQ(sim->Pc(), 0x100u);
}

TEST_F(Core14Test, BanksMirrorsAndSharedRam) {
  // Direct addressing through RP1:RP0.
  Load(0x000, {0x3055, 0x1683, 0x00A0, 0x1303, 0x00A0, 0x1703, 0x00F0});
  // MOVLW 55, BSF STATUS,RP0, MOVWF 0x20 (-> 0xA0), BCF STATUS,RP1 (no-op), MOVWF 0x20,
  // BSF STATUS,RP1 (bank 3), MOVWF 0x70 (-> 0x1F0, shared with 0x70)
  for (int i = 0; i < 7; ++i) sim->Step();
  EXPECT_EQ(sim->Read(0xA0), 0x55);
  EXPECT_EQ(sim->Read(0x20), 0x00);
  EXPECT_EQ(sim->Read(0x70), 0x55);
  EXPECT_EQ(sim->Read(0xF0), 0x55);
  EXPECT_EQ(sim->Read(0x170), 0x55);
  // STATUS, PCLATH and INTCON are the same in every bank; TMR0 in banks 0 and 2.
  EXPECT_EQ(sim->Read(0x183), sim->Read(0x03));
  sim->Write(0x18A, 0x07);
  EXPECT_EQ(sim->Read(kPclath), 0x07);
  sim->Write(0x101, 0x33);
  EXPECT_EQ(sim->Read(0x01), 0x33);
  sim->Write(0x181, 0x3C);
  EXPECT_EQ(sim->Read(kOption), 0x3C);
  // Unimplemented cells read 0 and ignore writes.
  sim->Write(0x8F, 0x12);
  EXPECT_EQ(sim->Read(0x8F), 0x00);

  // The 16F84A mirrors its whole RAM into bank 1.
  auto f84 = Simulator::Create(Device16F84A());
  f84->Write(0x8C, 0xA5);
  EXPECT_EQ(f84->Read(0x0C), 0xA5);
  EXPECT_EQ(f84->Read(0x50), 0x00);
}

TEST_F(Core14Test, IndirectAddressingUsesIrpAndFsr) {
  sim->Write(0x1A0, 0x77);
  // MOVLW 0xA0, MOVWF FSR, BSF STATUS,IRP, MOVF INDF,W, INCF FSR,F, MOVWF INDF
  Load(0x000, {0x30A0, 0x0084, 0x1783, 0x0800, 0x0A84, 0x0080});
  for (int i = 0; i < 6; ++i) sim->Step();
  EXPECT_EQ(sim->W(), 0x77);
  EXPECT_EQ(sim->Read(0x1A1), 0x77);
  EXPECT_EQ(sim->Read(0xA1), 0x00);

  // INDF reached through FSR reads 0 and ignores writes.
  sim->Reset();
  sim->Write(kFsr, 0x00);
  sim->SetW(0x99);
  Load(0x000, {0x0800, 0x0080});  // MOVF INDF,W ; MOVWF INDF
  sim->Step();
  EXPECT_EQ(sim->W(), 0x00);
  EXPECT_EQ(Flags() & testing::Z, testing::Z);
  sim->Step();
  EXPECT_EQ(sim->Read(0x00), 0x00);
}

TEST_F(Core14Test, WritingPclJumpsThroughPclathInTwoCycles) {
  sim->Write(kPclath, 0x03);
  sim->SetW(0x02);
  Load(0x3F0, {0x0782});  // ADDWF PCL,F: PCL reads 0xF1 (next instruction)
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), 0x3F3u);
  // Writes to STATUS keep TO and PD; the flags of the instruction win.
  Load(0x000, {0x0183});  // CLRF STATUS
  sim->Write(kStatus, 0x1F);
  sim->Step();
  EXPECT_EQ(sim->Read(kStatus), 0x1C);
}

TEST_F(Core14Test, Timer0CountsWithPrescalerAndHoldsAfterAWrite) {
  sim->Write(kOption, 0xD8);  // T0CS = 0, PSA = 1: one count per cycle
  sim->Write(0x01, 0x00);
  std::vector<uint16_t> nops(16, 0x0000);
  Load(0x000, nops);
  for (int i = 0; i < 5; ++i) sim->Step();
  EXPECT_EQ(sim->Read(0x01), 5);

  // MOVWF TMR0, then three reads see the written value, the fourth one more.
  sim->Reset();
  sim->Write(kOption, 0xD8);
  sim->SetW(0x10);
  Load(0x000, {0x0081, 0x0801, 0x0801, 0x0801, 0x0801});
  sim->Step();
  std::vector<uint8_t> reads;
  for (int i = 0; i < 4; ++i) {
    sim->Step();
    reads.push_back(sim->W());
  }
  EXPECT_EQ(reads, (std::vector<uint8_t>{0x10, 0x10, 0x10, 0x11}));

  // With the prescaler at 1:2 the write also clears it: four reads see the
  // written value, the fifth one more.
  sim->Reset();
  sim->Write(kOption, 0xD0);
  sim->SetW(0x10);
  Load(0x000, {0x0000, 0x0081, 0x0801, 0x0801, 0x0801, 0x0801, 0x0801});
  sim->Step();  // the NOP leaves the prescaler at 1
  sim->Step();
  reads.clear();
  for (int i = 0; i < 5; ++i) {
    sim->Step();
    reads.push_back(sim->W());
  }
  EXPECT_EQ(reads, (std::vector<uint8_t>{0x10, 0x10, 0x10, 0x10, 0x11}));

  // Prescaler 1:4 (PS = 001); overflow sets T0IF.
  sim->Reset();
  sim->Write(kOption, 0xC1);
  sim->Write(0x01, 0xFF);
  Load(0x000, nops);
  for (int i = 0; i < 3; ++i) sim->Step();
  EXPECT_EQ(sim->Read(0x01), 0xFF);
  EXPECT_EQ(sim->Read(kIntcon) & 0x04, 0);
  sim->Step();
  EXPECT_EQ(sim->Read(0x01), 0x00);
  EXPECT_EQ(sim->Read(kIntcon) & 0x04, 0x04);

  // CLRWDT clears the prescaler only while the watchdog owns it.
  sim->Reset();
  sim->Write(kOption, 0xC1);
  Load(0x000, {0x0000, 0x0000, 0x0064, 0x0000});
  for (int i = 0; i < 4; ++i) sim->Step();
  EXPECT_EQ(sim->Read(0x01), 0x01);
}

TEST_F(Core14Test, InterruptsAreGatedByGieAndPeie) {
  std::vector<uint16_t> nops(8, 0x0000);
  struct Case {
    const char* name;
    uint8_t intcon;
    uint8_t pir1, pie1;
    bool taken;
  };
  const Case cases[] = {
      {"T0IF with T0IE and GIE", 0xA4, 0, 0, true},
      {"T0IF without GIE", 0x24, 0, 0, false},
      {"T0IF without T0IE", 0x84, 0, 0, false},
      {"INTF with INTE and GIE", 0x92, 0, 0, true},
      {"RBIF with RBIE and GIE", 0x89, 0, 0, true},
      {"peripheral flag with PEIE", 0xC0, 0x01, 0x01, true},
      {"peripheral flag without PEIE", 0x80, 0x01, 0x01, false},
      {"peripheral flag not enabled", 0xC0, 0x01, 0x00, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim->Reset();
    Load(0x010, nops);
    sim->Write(kIntcon, c.intcon);
    sim->Write(0x0C, c.pir1);
    sim->Write(0x8C, c.pie1);
    int cycles = sim->Step();
    if (c.taken) {
      // The instruction of the cycle that saw the flag runs first.
      EXPECT_EQ(cycles, 1);
      EXPECT_EQ(sim->Step(), 2);
      EXPECT_EQ(sim->Pc(), 0x004u);
      EXPECT_EQ(sim->Stack(), std::vector<uint32_t>{0x011});
      EXPECT_EQ(sim->Read(kIntcon) & 0x80, 0);
    } else {
      EXPECT_EQ(sim->Pc(), 0x011u);
    }
  }
}

// An internal interrupt: the instruction at the vector begins three cycles
// after the timer overflows, whether the instruction then running takes one
// cycle or two and whichever of its cycles the overflow fell in.
TEST_F(Core14Test, TheVectorBeginsThreeCyclesAfterTheTimerOverflows) {
  struct Case {
    const char* name;
    uint16_t word;  // at 0x000, jumping to itself or followed by NOPs
    uint8_t timer;
    uint64_t overflowAt;  // the cycle at whose end TMR0 wraps
    uint32_t returnTo;
  };
  const Case cases[] = {
      {"NOPs", 0x0000, 0xFF, 1, 0x002},
      {"GOTO $, its first cycle", 0x2800, 0xFF, 1, 0x000},
      {"GOTO $, its second cycle", 0x2800, 0xFE, 2, 0x000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim->Reset();
    Load(0x000, {c.word, 0x0000, 0x0000, 0x0000});
    sim->Write(kOption, 0xD8);  // no prescaler
    sim->Write(0x01, c.timer);
    sim->Write(kIntcon, 0xA0);  // GIE, T0IE
    ASSERT_EQ(sim->RunUntilAddress(0x004, 20), StopReason::kReached);
    EXPECT_EQ(sim->Cycles(), c.overflowAt + 3);
    EXPECT_EQ(sim->Stack(), std::vector<uint32_t>{c.returnTo});
  }
}

TEST_F(Core14Test, IntPinEdgeFollowsIntedg) {
  sim->DriveIntPin(true);  // INTEDG = 1 after reset: rising edge
  EXPECT_EQ(sim->Read(kIntcon) & 0x02, 0x02);
  sim->Write(kIntcon, 0);
  sim->DriveIntPin(false);
  EXPECT_EQ(sim->Read(kIntcon) & 0x02, 0);
  sim->Write(kOption, 0xBF);  // falling edge
  sim->DriveIntPin(true);
  EXPECT_EQ(sim->Read(kIntcon) & 0x02, 0);
  sim->DriveIntPin(false);
  EXPECT_EQ(sim->Read(kIntcon) & 0x02, 0x02);
}

}  // namespace
}  // namespace qorsim
