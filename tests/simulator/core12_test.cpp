// The 12-bit core against the data sheets' instruction descriptions.
#include <gtest/gtest.h>

#include <map>

#include "midrange_cases.h"
#include "sim_error.h"
#include "simulator.h"

namespace qorsim {
namespace {

using testing::Mn;

constexpr uint8_t kFile = 0x10;

// Opcodes as the 12-bit instruction set table gives them (f = 0x10).
// Returns 0xFFFF for instructions this core does not have.
uint16_t Encode12(Mn mn, int operand) {
  static const std::map<Mn, uint16_t> byteOps = {
      {Mn::ADDWF, 0x1C0}, {Mn::ANDWF, 0x140}, {Mn::COMF, 0x240},  {Mn::DECF, 0x0C0},
      {Mn::DECFSZ, 0x2C0}, {Mn::INCF, 0x280}, {Mn::INCFSZ, 0x3C0}, {Mn::IORWF, 0x100},
      {Mn::MOVF, 0x200},  {Mn::RLF, 0x340},   {Mn::RRF, 0x300},    {Mn::SUBWF, 0x080},
      {Mn::SWAPF, 0x380}, {Mn::XORWF, 0x180}};
  static const std::map<Mn, uint16_t> bitOps = {
      {Mn::BCF, 0x400}, {Mn::BSF, 0x500}, {Mn::BTFSC, 0x600}, {Mn::BTFSS, 0x700}};
  static const std::map<Mn, uint16_t> literalOps = {
      {Mn::ANDLW, 0xE00}, {Mn::IORLW, 0xD00}, {Mn::MOVLW, 0xC00}, {Mn::XORLW, 0xF00}};
  if (auto it = byteOps.find(mn); it != byteOps.end()) return it->second | (operand << 5) | kFile;
  if (auto it = bitOps.find(mn); it != bitOps.end()) return it->second | (operand << 5) | kFile;
  if (auto it = literalOps.find(mn); it != literalOps.end()) return it->second | operand;
  switch (mn) {
    case Mn::CLRF: return 0x060 | kFile;
    case Mn::CLRW: return 0x040;
    case Mn::MOVWF: return 0x020 | kFile;
    case Mn::NOP: return 0x000;
    default: return 0xFFFF;
  }
}

constexpr uint32_t kStatus = 0x03, kFsr = 0x04;

class Core12Test : public ::testing::Test {
 protected:
  void Load(uint32_t at, const std::vector<uint16_t>& words) {
    sim->LoadWords(at, words);
    sim->SetPc(at);
  }
  std::unique_ptr<Simulator> sim = Simulator::Create(Device12F508());
};

TEST_F(Core12Test, DataInstructionsMatchTheirDescriptions) {
  int run = 0;
  for (const testing::DataCase& c : testing::MidrangeDataCases()) {
    const uint16_t op = Encode12(c.mn, c.operand);
    if (op == 0xFFFF) continue;
    ++run;
    SCOPED_TRACE(c.name);
    sim->Reset();
    Load(0x040, {op});
    sim->SetW(c.w);
    sim->Write(kFile, c.f);
    sim->Write(kStatus, (sim->Read(kStatus) & ~7) | c.status);
    EXPECT_EQ(sim->Step(), c.skips ? 2 : 1);
    EXPECT_EQ(sim->W(), c.wAfter);
    EXPECT_EQ(sim->Read(kFile), c.fAfter);
    EXPECT_EQ(sim->Read(kStatus) & 7, c.statusAfter);
    EXPECT_EQ(sim->Pc(), c.skips ? 0x042u : 0x041u);
  }
  EXPECT_EQ(run, 45);  // every case but ADDLW and SUBLW
}

TEST_F(Core12Test, ResetRunsTheCalibrationWordAtTheTopThenWrapsToZero) {
  EXPECT_EQ(sim->Pc(), 0x1FFu);
  sim->LoadWords(0x1FF, {0xC2A});  // MOVLW 0x2A
  sim->Step();
  EXPECT_EQ(sim->W(), 0x2A);
  EXPECT_EQ(sim->Pc(), 0x000u);
  EXPECT_EQ(sim->Read(kStatus) & 0x18, 0x18);
}

TEST_F(Core12Test, GotoCallAndPclUsePageBitsAndClearBit8) {
  auto big = Simulator::Create(Device16F57());
  big->Write(kStatus, 0x38);  // PA1:PA0 = 01
  big->LoadWords(0x000, {0xB23});  // GOTO 0x123
  big->SetPc(0x000);
  EXPECT_EQ(big->Step(), 2);
  EXPECT_EQ(big->Pc(), 0x323u);

  big->Write(kStatus, 0x58);  // PA = 10
  big->LoadWords(0x323, {0x9C5});  // CALL 0xC5 -> 0x4C5 (bit 8 cleared)
  EXPECT_EQ(big->Step(), 2);
  EXPECT_EQ(big->Pc(), 0x4C5u);
  EXPECT_EQ(big->Stack(), std::vector<uint32_t>{0x324});

  big->LoadWords(0x4C5, {0xC80, 0x022});  // MOVLW 0x80, MOVWF PCL -> 0x480
  big->Step();
  EXPECT_EQ(big->Step(), 2);
  EXPECT_EQ(big->Pc(), 0x480u);

  big->LoadWords(0x480, {0x87F});  // RETLW 0x7F
  EXPECT_EQ(big->Step(), 2);
  EXPECT_EQ(big->W(), 0x7F);
  EXPECT_EQ(big->Pc(), 0x324u);
}

TEST_F(Core12Test, StackHasTwoLevels) {
  Load(0x000, {0x901, 0x902, 0x903});  // CALL 1, CALL 2, CALL 3
  sim->Step();
  sim->Step();
  EXPECT_EQ(sim->Stack().size(), 2u);
  EXPECT_THROW(sim->Step(), SimError);
}

TEST_F(Core12Test, OptionAndTrisInstructions) {
  // MOVLW 0xC7, OPTION, MOVLW 0x3A, TRIS GPIO
  Load(0x000, {0xCC7, 0x002, 0xC3A, 0x006});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sim->Step(), 1);
  EXPECT_EQ(sim->ReadRegister("OPTION"), 0xC7);
  EXPECT_EQ(sim->ReadRegister("TRISGPIO"), 0x3A);
  // This part has only the GPIO latch: TRIS 5 is not an instruction for it.
  Load(0x010, {0x005});
  EXPECT_THROW(sim->Step(), SimError);
}

TEST_F(Core12Test, SleepAndClearWatchdog) {
  Load(0x000, {0x003});
  sim->Step();
  EXPECT_TRUE(sim->Sleeping());
  EXPECT_EQ(sim->Read(kStatus) & 0x18, 0x10);
  sim->Reset();
  sim->Write(kStatus, 0x00);
  Load(0x000, {0x004});
  sim->Step();
  EXPECT_EQ(sim->Read(kStatus) & 0x18, 0x18);
}

TEST_F(Core12Test, FsrUnimplementedBitsReadOneAndIndirectionWorks) {
  // MOVLW 0x12, MOVWF FSR, MOVLW 0x66, MOVWF INDF, MOVF FSR,W
  Load(0x000, {0xC12, 0x024, 0xC66, 0x020, 0x204});
  for (int i = 0; i < 5; ++i) sim->Step();
  EXPECT_EQ(sim->Read(0x12), 0x66);
  EXPECT_EQ(sim->W(), 0xF2);
  // 10F200: 0x07..0x0F do not exist.
  auto tiny = Simulator::Create(Device10F200());
  tiny->Write(0x08, 0x55);
  EXPECT_EQ(tiny->Read(0x08), 0x00);
  EXPECT_EQ(tiny->Read(kFsr), 0xE0);
}

TEST_F(Core12Test, FsrBitsSelectBanksAboveSharedRegisters) {
  auto big = Simulator::Create(Device16F57());
  // MOVLW 0x40, MOVWF FSR (bank 2), MOVLW 0x99, MOVWF 0x10 (-> 0x50), MOVWF 0x08 (shared)
  big->LoadWords(0x000, {0xC40, 0x024, 0xC99, 0x030, 0x028});
  big->SetPc(0x000);
  for (int i = 0; i < 5; ++i) big->Step();
  EXPECT_EQ(big->Read(0x50), 0x99);
  EXPECT_EQ(big->Read(0x10), 0x00);
  EXPECT_EQ(big->Read(0x08), 0x99);
  EXPECT_EQ(big->Read(0x48), 0x99);  // 0x08..0x0F are the same cells in every bank
  EXPECT_EQ(big->Read(0x44), 0xC0);  // FSR as seen from bank 2; bit 7 reads 1
}

TEST_F(Core12Test, Timer0RunsFromTheInstructionClockOnceOptionSelectsIt) {
  std::vector<uint16_t> program = {0xC08, 0x002};  // MOVLW 0x08 (T0CS = 0, PSA = 1), OPTION
  program.resize(12, 0x000);
  Load(0x000, program);
  sim->Step();
  sim->Step();
  EXPECT_EQ(sim->Read(0x01), 0x00);  // the OPTION cycle itself still counted nothing new
  for (int i = 0; i < 10; ++i) sim->Step();
  EXPECT_EQ(sim->Read(0x01), 10);
}

}  // namespace
}  // namespace qorsim
