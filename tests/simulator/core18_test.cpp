// The 18-series core against the data sheets' instruction descriptions.
#include <gtest/gtest.h>

#include "sim_error.h"
#include "simulator.h"

namespace qorsim {
namespace {

constexpr uint8_t C = 0x01, DC = 0x02, Z = 0x04, OV = 0x08, N = 0x10;
constexpr uint32_t kStatus = 0xFD8, kFile = 0x20, kAt = 0x200;

// Byte instruction on access-bank file 0x20; d = 1 writes back to it.
constexpr uint16_t Byte(uint16_t base, int d) { return base | (d << 9) | kFile; }
constexpr uint16_t Bit(uint16_t base, int b) { return base | (b << 9) | kFile; }

struct Case {
  const char* name;
  uint16_t op;
  uint8_t w, f, status;
  uint8_t wAfter, fAfter, statusAfter;
  int cycles;
  uint32_t advance;  // bytes the PC moves
};

// Results from the instruction descriptions and their examples.
const Case kCases[] = {
    {"ADDWF", Byte(0x2400, 1), 0x17, 0xC2, 0, 0x17, 0xD9, N, 1, 2},
    {"ADDWF carry, zero, overflow", Byte(0x2400, 0), 0x80, 0x80, 0, 0x00, 0x80, C | Z | OV, 1, 2},
    {"ADDWF into the sign bit", Byte(0x2400, 1), 0x7F, 0x01, 0, 0x7F, 0x80, DC | OV | N, 1, 2},
    {"ADDWFC adds the carry", Byte(0x2000, 0), 0x4D, 0x02, C, 0x50, 0x02, DC, 1, 2},
    {"ANDWF", Byte(0x1400, 1), 0x17, 0xC2, 0, 0x17, 0x02, 0, 1, 2},
    {"ANDWF negative", Byte(0x1400, 0), 0x80, 0xFF, Z, 0x80, 0xFF, N, 1, 2},
    {"CLRF sets Z only", 0x6A00 | kFile, 0x00, 0x5A, N | C, 0x00, 0x00, N | C | Z, 1, 2},
    {"COMF to W", Byte(0x1C00, 0), 0x00, 0x13, 0, 0xEC, 0x13, N, 1, 2},
    {"CPFSEQ equal skips", 0x6200 | kFile, 0x42, 0x42, 0, 0x42, 0x42, 0, 2, 4},
    {"CPFSEQ unequal", 0x6200 | kFile, 0x42, 0x43, 0, 0x42, 0x43, 0, 1, 2},
    {"CPFSGT is unsigned", 0x6400 | kFile, 0x7F, 0x80, 0, 0x7F, 0x80, 0, 2, 4},
    {"CPFSGT not greater", 0x6400 | kFile, 0x80, 0x7F, 0, 0x80, 0x7F, 0, 1, 2},
    {"CPFSLT less skips", 0x6000 | kFile, 0x02, 0x01, 0, 0x02, 0x01, 0, 2, 4},
    {"CPFSLT equal", 0x6000 | kFile, 0x02, 0x02, 0, 0x02, 0x02, 0, 1, 2},
    {"DAW high nibble", 0x0007, 0xA5, 0x00, 0, 0x05, 0x00, C, 1, 2},
    {"DAW both nibbles", 0x0007, 0xCE, 0x00, 0, 0x34, 0x00, C, 1, 2},
    {"DAW digit carry", 0x0007, 0x10, 0x00, DC, 0x16, 0x00, DC, 1, 2},
    {"DECF to zero", Byte(0x0400, 1), 0x00, 0x01, 0, 0x00, 0x00, C | DC | Z, 1, 2},
    {"DECF wraps", Byte(0x0400, 1), 0x00, 0x00, C | Z, 0x00, 0xFF, N, 1, 2},
    {"DECF overflow", Byte(0x0400, 0), 0x00, 0x80, 0, 0x7F, 0x80, C | OV, 1, 2},
    {"DECFSZ skips, flags kept", Byte(0x2C00, 1), 0x00, 0x01, N, 0x00, 0x00, N, 2, 4},
    {"DECFSZ no skip", Byte(0x2C00, 1), 0x00, 0x05, 0, 0x00, 0x04, 0, 1, 2},
    {"DCFSNZ zero does not skip", Byte(0x4C00, 1), 0x00, 0x01, 0, 0x00, 0x00, 0, 1, 2},
    {"DCFSNZ non-zero skips", Byte(0x4C00, 1), 0x00, 0x02, 0, 0x00, 0x01, 0, 2, 4},
    {"INCF wraps", Byte(0x2800, 1), 0x00, 0xFF, 0, 0x00, 0x00, C | DC | Z, 1, 2},
    {"INCF overflow", Byte(0x2800, 0), 0x00, 0x7F, 0, 0x80, 0x7F, DC | OV | N, 1, 2},
    {"INCFSZ skips", Byte(0x3C00, 1), 0x00, 0xFF, 0, 0x00, 0x00, 0, 2, 4},
    {"INFSNZ zero does not skip", Byte(0x4800, 1), 0x00, 0xFF, 0, 0x00, 0x00, 0, 1, 2},
    {"INFSNZ non-zero skips", Byte(0x4800, 1), 0x00, 0x10, 0, 0x00, 0x11, 0, 2, 4},
    {"IORWF to W", Byte(0x1000, 0), 0x91, 0x13, 0, 0x93, 0x13, N, 1, 2},
    {"MOVF to W", Byte(0x5000, 0), 0xFF, 0x22, Z | N, 0x22, 0x22, 0, 1, 2},
    {"MOVF tests zero", Byte(0x5000, 1), 0x00, 0x00, 0, 0x00, 0x00, Z, 1, 2},
    {"MOVWF leaves flags", 0x6E00 | kFile, 0x4F, 0xFF, Z, 0x4F, 0x4F, Z, 1, 2},
    {"NEGF", 0x6C00 | kFile, 0x00, 0x3A, 0, 0x00, 0xC6, N, 1, 2},
    {"NEGF zero", 0x6C00 | kFile, 0x00, 0x00, 0, 0x00, 0x00, C | DC | Z, 1, 2},
    {"NEGF -128", 0x6C00 | kFile, 0x00, 0x80, 0, 0x00, 0x80, DC | OV | N, 1, 2},
    {"RLCF", Byte(0x3400, 0), 0x00, 0xE6, 0, 0xCC, 0xE6, C | N, 1, 2},
    {"RLCF carry in", Byte(0x3400, 1), 0x00, 0x00, C, 0x00, 0x01, 0, 1, 2},
    {"RLNCF", Byte(0x4400, 1), 0x00, 0xAB, C, 0x00, 0x57, C, 1, 2},
    {"RRCF", Byte(0x3000, 0), 0x00, 0xE6, 0, 0x73, 0xE6, 0, 1, 2},
    {"RRCF carry in and out", Byte(0x3000, 1), 0x00, 0x01, C, 0x00, 0x80, C | N, 1, 2},
    {"RRNCF", Byte(0x4000, 0), 0x00, 0xD7, 0, 0xEB, 0xD7, N, 1, 2},
    {"SETF", 0x6800 | kFile, 0x00, 0x5A, Z, 0x00, 0xFF, Z, 1, 2},
    {"SUBFWB negative", Byte(0x5400, 1), 0x02, 0x03, C, 0x02, 0xFF, N, 1, 2},
    {"SUBFWB positive", Byte(0x5400, 0), 0x05, 0x02, C, 0x03, 0x02, C | DC, 1, 2},
    {"SUBWF positive", Byte(0x5C00, 1), 0x02, 0x03, 0, 0x02, 0x01, C | DC, 1, 2},
    {"SUBWF zero", Byte(0x5C00, 1), 0x02, 0x02, 0, 0x02, 0x00, C | DC | Z, 1, 2},
    {"SUBWF negative", Byte(0x5C00, 0), 0x02, 0x01, 0, 0xFF, 0x01, N, 1, 2},
    {"SUBWFB with carry set", Byte(0x5800, 1), 0x0D, 0x19, C, 0x0D, 0x0C, C, 1, 2},
    {"SUBWFB borrows", Byte(0x5800, 0), 0x1A, 0x1B, 0, 0x00, 0x1B, C | DC | Z, 1, 2},
    {"SWAPF", Byte(0x3800, 1), 0x00, 0x53, Z, 0x00, 0x35, Z, 1, 2},
    {"TSTFSZ zero skips", 0x6600 | kFile, 0x00, 0x00, 0, 0x00, 0x00, 0, 2, 4},
    {"TSTFSZ non-zero", 0x6600 | kFile, 0x00, 0x01, 0, 0x00, 0x01, 0, 1, 2},
    {"XORWF", Byte(0x1800, 1), 0xB5, 0xAF, 0, 0xB5, 0x1A, 0, 1, 2},
    {"BCF", Bit(0x9000, 7), 0x00, 0xC7, 0, 0x00, 0x47, 0, 1, 2},
    {"BSF", Bit(0x8000, 7), 0x00, 0x0A, 0, 0x00, 0x8A, 0, 1, 2},
    {"BTG", Bit(0x7000, 4), 0x00, 0x75, 0, 0x00, 0x65, 0, 1, 2},
    {"BTFSC clear skips", Bit(0xB000, 1), 0x00, 0x00, 0, 0x00, 0x00, 0, 2, 4},
    {"BTFSC set", Bit(0xB000, 1), 0x00, 0x02, 0, 0x00, 0x02, 0, 1, 2},
    {"BTFSS set skips", Bit(0xA000, 1), 0x00, 0x02, 0, 0x00, 0x02, 0, 2, 4},
    {"BTFSS clear", Bit(0xA000, 1), 0x00, 0x00, 0, 0x00, 0x00, 0, 1, 2},
    {"ADDLW", 0x0F15, 0x10, 0x00, 0, 0x25, 0x00, 0, 1, 2},
    {"ANDLW", 0x0B5F, 0xA3, 0x00, 0, 0x03, 0x00, 0, 1, 2},
    {"IORLW", 0x0935, 0x9A, 0x00, 0, 0xBF, 0x00, N, 1, 2},
    {"MOVLW", 0x0E5A, 0x00, 0x00, Z, 0x5A, 0x00, Z, 1, 2},
    {"SUBLW positive", 0x0802, 0x01, 0x00, 0, 0x01, 0x00, C | DC, 1, 2},
    {"SUBLW zero", 0x0802, 0x02, 0x00, 0, 0x00, 0x00, C | DC | Z, 1, 2},
    {"SUBLW negative", 0x0802, 0x03, 0x00, 0, 0xFF, 0x00, N, 1, 2},
    {"XORLW", 0x0AAF, 0xB5, 0x00, 0, 0x1A, 0x00, 0, 1, 2},
    {"NOP", 0x0000, 0x12, 0x34, C, 0x12, 0x34, C, 1, 2},
    {"second word alone is a NOP", 0xF123, 0x12, 0x34, C, 0x12, 0x34, C, 1, 2},
};

class Core18Test : public ::testing::Test {
 protected:
  void Load(uint32_t at, const std::vector<uint16_t>& words) {
    sim->LoadWords(at, words);
    sim->SetPc(at);
  }
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) sim->Step();
  }
  uint16_t Word16(const char* low) const {
    uint32_t a = sim->RegisterAddress(low);
    return static_cast<uint16_t>(sim->Read(a) | (sim->Read(a + 1) << 8));
  }
  std::unique_ptr<Simulator> sim = Simulator::Create(Device18F452());
};

TEST_F(Core18Test, ByteBitAndLiteralInstructionsMatchTheirDescriptions) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    sim->Reset();
    Load(kAt, {c.op, 0x0000});
    sim->SetW(c.w);
    sim->Write(kFile, c.f);
    sim->Write(kStatus, c.status);
    EXPECT_EQ(sim->Step(), c.cycles);
    EXPECT_EQ(sim->W(), c.wAfter);
    EXPECT_EQ(sim->Read(kFile), c.fAfter);
    EXPECT_EQ(sim->Read(kStatus), c.statusAfter);
    EXPECT_EQ(sim->Pc(), kAt + c.advance);
  }
}

TEST_F(Core18Test, MultipliesIntoProd) {
  sim->SetW(0xC4);
  sim->Write(kFile, 0xB5);
  sim->Write(kStatus, Z | C);
  Load(kAt, {0x0200 | kFile, 0x0DC4});  // MULWF 0x20, MULLW 0xC4
  EXPECT_EQ(sim->Step(), 1);
  EXPECT_EQ(Word16("PRODL"), 0x8A94);
  sim->SetW(0xE2);
  sim->Step();
  EXPECT_EQ(Word16("PRODL"), 0xAD08);
  EXPECT_EQ(sim->W(), 0xE2);
  EXPECT_EQ(sim->Read(kStatus), Z | C);
}

TEST_F(Core18Test, ConditionalBranchesTakeTwoCyclesWhenTaken) {
  struct Branch {
    const char* name;
    uint16_t base;
    uint8_t takenWhen;  // status that makes it branch
    uint8_t notTakenWhen;
  };
  const Branch branches[] = {
      {"BZ", 0xE000, Z, 0},  {"BNZ", 0xE100, 0, Z},  {"BC", 0xE200, C, 0},  {"BNC", 0xE300, 0, C},
      {"BOV", 0xE400, OV, 0}, {"BNOV", 0xE500, 0, OV}, {"BN", 0xE600, N, 0}, {"BNN", 0xE700, 0, N},
  };
  for (const Branch& b : branches) {
    SCOPED_TRACE(b.name);
    sim->Write(kStatus, b.takenWhen);
    Load(kAt, {static_cast<uint16_t>(b.base | 0x10)});
    EXPECT_EQ(sim->Step(), 2);
    EXPECT_EQ(sim->Pc(), kAt + 2 + 0x20);
    sim->Write(kStatus, b.notTakenWhen);
    Load(kAt, {static_cast<uint16_t>(b.base | 0xFE)});  // offset -2
    EXPECT_EQ(sim->Step(), 1);
    EXPECT_EQ(sim->Pc(), kAt + 2);
  }
  Load(kAt, {0xE0FE});  // BZ -2 branches back to itself... from the next word
  sim->Write(kStatus, Z);
  sim->Step();
  EXPECT_EQ(sim->Pc(), kAt - 2);
}

TEST_F(Core18Test, UnconditionalTransfersAndTheStack) {
  Load(kAt, {0xD3FF});  // BRA +1023
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), kAt + 2 + 2 * 1023);
  Load(0x1000, {0xD400});  // BRA -1024
  sim->Step();
  EXPECT_EQ(sim->Pc(), 0x1000u + 2 - 2048);

  Load(0x1000, {0xEF34, 0xF012});  // GOTO 0x1234 words = byte 0x2468
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), 0x2468u);

  Load(kAt, {0xD810});  // RCALL +16
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), kAt + 2 + 0x20);
  EXPECT_EQ(sim->Stack(), std::vector<uint32_t>{kAt + 2});
  EXPECT_EQ(sim->ReadRegister("STKPTR"), 1);
  EXPECT_EQ(sim->ReadRegister("TOSL"), 0x02);
  EXPECT_EQ(sim->ReadRegister("TOSH"), 0x02);
  sim->LoadWords(kAt + 0x22, {0x0C99});  // RETLW 0x99
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->W(), 0x99);
  EXPECT_EQ(sim->Pc(), kAt + 2);
  EXPECT_EQ(sim->ReadRegister("STKPTR"), 0);

  // CALL with the fast register stack, RETURN FAST restores W, STATUS and BSR.
  sim->SetW(0x11);
  sim->Write(kStatus, N);
  sim->WriteRegister("BSR", 0x03);
  Load(kAt, {0xED00, 0xF002, 0x0000});  // CALL 0x400, FAST
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), 0x400u);
  sim->LoadWords(0x400, {0x0E77, 0x0105, 0x0013});  // MOVLW 0x77, MOVLB 5, RETURN FAST
  Run(2);
  EXPECT_EQ(sim->ReadRegister("BSR"), 5);
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), kAt + 4);
  EXPECT_EQ(sim->W(), 0x11);
  EXPECT_EQ(sim->ReadRegister("BSR"), 3);
  EXPECT_EQ(sim->Read(kStatus), N);

  // PUSH, change TOS, POP; RETURN goes where TOS says.
  Load(kAt, {0x0005, 0x0E40, 0x6EFD, 0x0012});  // PUSH, MOVLW 0x40, MOVWF TOSL, RETURN
  EXPECT_EQ(sim->Step(), 1);
  EXPECT_EQ(sim->Stack(), std::vector<uint32_t>{kAt + 2});
  Run(2);
  sim->Step();
  EXPECT_EQ(sim->Pc(), 0x240u);
  Load(kAt, {0x0005, 0x0006});  // PUSH, POP
  Run(2);
  EXPECT_TRUE(sim->Stack().empty());
}

TEST_F(Core18Test, StackHoldsThirtyOneLevels) {
  std::vector<uint16_t> pushes(32, 0x0005);
  Load(0, pushes);
  Run(31);
  EXPECT_EQ(sim->ReadRegister("STKPTR") & 0x1F, 31);
  EXPECT_THROW(sim->Step(), SimError);
  sim->Reset();
  Load(0, {0x0012});
  EXPECT_THROW(sim->Step(), SimError);
}

TEST_F(Core18Test, SkipsOverTwoWordInstructionsInThreeCycles) {
  sim->Write(kFile, 0x00);
  Load(kAt, {0x6600 | kFile, 0xEF00, 0xF000, 0x0000});  // TSTFSZ 0x20; GOTO 0
  EXPECT_EQ(sim->Step(), 3);
  EXPECT_EQ(sim->Pc(), kAt + 6);
}

TEST_F(Core18Test, AccessBankAndBsr) {
  sim->SetW(0x3C);
  // MOVWF 0x80 (access: -> 0xF80 PORTA), MOVLB 2, MOVWF 0x80,BANKED (-> 0x280), MOVWF 0x7F (-> 0x07F)
  Load(kAt, {0x6E80, 0x0102, 0x6F80, 0x6E7F});
  Run(4);
  EXPECT_EQ(sim->ReadRegister("PORTA"), 0x3C);
  EXPECT_EQ(sim->Read(0x280), 0x3C);
  EXPECT_EQ(sim->Read(0x07F), 0x3C);
  EXPECT_EQ(sim->Read(0x080), 0x00);
  // Banks 6..14 do not exist on this part.
  sim->Write(0x700, 0x12);
  EXPECT_EQ(sim->Read(0x700), 0x00);
}

TEST_F(Core18Test, IndirectModesMoveTheirPointer) {
  for (uint32_t a = 0x100; a < 0x108; ++a) sim->Write(a, static_cast<uint8_t>(a));
  // LFSR 0,0x102; MOVF POSTINC0,W; MOVF POSTDEC0,W; MOVF PREINC0,W; MOVLW -2; MOVF PLUSW0,W
  Load(kAt, {0xEE01, 0xF002, 0x50EE, 0x50ED, 0x50EC, 0x0EFE, 0x50EB});
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(Word16("FSR0L"), 0x102);
  sim->Step();
  EXPECT_EQ(sim->W(), 0x02);
  EXPECT_EQ(Word16("FSR0L"), 0x103);
  sim->Step();
  EXPECT_EQ(sim->W(), 0x03);
  EXPECT_EQ(Word16("FSR0L"), 0x102);
  sim->Step();
  EXPECT_EQ(sim->W(), 0x03);
  EXPECT_EQ(Word16("FSR0L"), 0x103);
  Run(2);
  EXPECT_EQ(sim->W(), 0x01);  // 0x103 + (-2)
  EXPECT_EQ(Word16("FSR0L"), 0x103);

  // A read-modify-write moves the pointer once; FSR1 and FSR2 work alike.
  sim->Write(0x050, 0x09);
  Load(kAt, {0xEE10, 0xF050, 0x2AE6, 0xEE2F, 0xF0EF, 0x50DF});
  // LFSR 1,0x050; INCF POSTINC1,F; LFSR 2,0xFEF (INDF0); MOVF INDF2,W
  Run(2);
  EXPECT_EQ(sim->Read(0x050), 0x0A);
  EXPECT_EQ(Word16("FSR1L"), 0x051);
  sim->SetW(0x55);
  Run(2);
  EXPECT_EQ(sim->W(), 0x00);  // an indirect register reached indirectly reads 0
  EXPECT_EQ(sim->Read(kStatus) & Z, Z);
}

TEST_F(Core18Test, MovffReachesTheWholeDataSpace) {
  sim->Write(0x123, 0x5E);
  Load(kAt, {0xC123, 0xF456});  // MOVFF 0x123, 0x456
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Read(0x456), 0x5E);
  EXPECT_EQ(sim->Pc(), kAt + 4);
}

TEST_F(Core18Test, PclReadLatchesAndWriteJumps) {
  Load(0x1234, {0x50F9});  // MOVF PCL,W
  sim->Step();
  EXPECT_EQ(sim->W(), 0x36);
  EXPECT_EQ(sim->ReadRegister("PCLATH"), 0x12);
  EXPECT_EQ(sim->ReadRegister("PCLATU"), 0x00);
  // Computed goto: ADDWF PCL with PCLATH set from the read.
  sim->WriteRegister("PCLATH", 0x03);
  sim->SetW(0x05);
  Load(0x300, {0x26F9});  // ADDWF PCL,F: 0x02 + 5 = 0x07 -> even 0x306
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), 0x306u);
}

TEST_F(Core18Test, TableReadsInAllFourModes) {
  sim->LoadWords(0x1000, {0x2211, 0x4433});
  // TBLPTR = 0x1000: TBLRD*+, TBLRD*+, TBLRD*-, TBLRD+*, TBLRD*
  sim->WriteRegister("TBLPTRH", 0x10);
  Load(kAt, {0x0009, 0x0009, 0x000A, 0x000B, 0x0008, 0x000C});
  std::vector<uint8_t> latched;
  std::vector<uint32_t> pointers;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(sim->Step(), 2);
    latched.push_back(sim->ReadRegister("TABLAT"));
    pointers.push_back(sim->ReadRegister("TBLPTRL") | (sim->ReadRegister("TBLPTRH") << 8));
  }
  EXPECT_EQ(latched, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x33, 0x33}));
  EXPECT_EQ(pointers, (std::vector<uint32_t>{0x1001, 0x1002, 0x1001, 0x1002, 0x1002}));
  EXPECT_EQ(sim->Step(), 2);  // TBLWT* only latches
  EXPECT_EQ(sim->ProgramWord(0x800), 0x2211);
}

TEST_F(Core18Test, StatusBitsAboveNCannotBeWritten) {
  Load(kAt, {0x68D8});  // SETF STATUS
  sim->Step();
  EXPECT_EQ(sim->Read(kStatus), 0x1F);
}

TEST_F(Core18Test, SleepResetAndClearWatchdog) {
  Load(kAt, {0x0003, 0x0004});
  sim->Step();
  EXPECT_TRUE(sim->Sleeping());
  EXPECT_EQ(sim->ReadRegister("RCON") & 0x0C, 0x08);  // TO = 1, PD = 0
  EXPECT_EQ(sim->Step(), 1);                          // asleep: nothing runs
  EXPECT_EQ(sim->Pc(), kAt + 2);
  sim->WriteRegister("INTCON", 0x12);  // INT0IE, INT0IF wake it with GIE clear
  EXPECT_EQ(sim->Step(), 1);           // CLRWDT
  EXPECT_FALSE(sim->Sleeping());
  EXPECT_EQ(sim->ReadRegister("RCON") & 0x0C, 0x0C);

  sim->Reset();
  sim->SetW(0x44);
  sim->Write(0x20, 0x44);
  Load(kAt, {0x0000, 0x00FF});  // NOP, RESET
  Run(2);
  EXPECT_EQ(sim->Pc(), 0u);
  EXPECT_EQ(sim->W(), 0x00);
  EXPECT_EQ(sim->Cycles(), 2u);  // the counter keeps running across RESET
}

TEST_F(Core18Test, InvalidOpcodesAreReported) {
  for (uint16_t op : {uint16_t{0x0001}, uint16_t{0xE800}, uint16_t{0xEE30}}) {
    Load(kAt, {op, 0xF000});
    EXPECT_THROW(sim->Step(), SimError) << std::hex << op;
  }
}

TEST_F(Core18Test, InterruptsWithoutPriorities) {
  std::vector<uint16_t> nops(4, 0x0000);
  Load(kAt, nops);
  sim->WriteRegister("INTCON", 0xA4);  // GIE, TMR0IE, TMR0IF
  EXPECT_EQ(sim->Step(), 1);           // the instruction of the cycle that saw the flag
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), 0x08u);
  EXPECT_EQ(sim->ReadRegister("INTCON") & 0x80, 0);
  sim->LoadWords(0x08, {0x0E66, 0x0010});  // MOVLW 0x66, RETFIE (W not restored)
  sim->Step();
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), kAt + 2);
  EXPECT_EQ(sim->W(), 0x66);
  EXPECT_EQ(sim->ReadRegister("INTCON") & 0x80, 0x80);

  // A peripheral needs PEIE as well.
  sim->Reset();
  Load(kAt, nops);
  sim->WriteRegister("PIR1", 0x20);
  sim->WriteRegister("PIE1", 0x20);
  sim->WriteRegister("INTCON", 0x80);
  sim->Step();
  EXPECT_EQ(sim->Pc(), kAt + 2);
  sim->WriteRegister("INTCON", 0xC0);
  sim->Step();
  sim->Step();
  EXPECT_EQ(sim->Pc(), 0x08u);
}

TEST_F(Core18Test, TwoPrioritiesNestAndRestore) {
  std::vector<uint16_t> nops(8, 0x0000);
  Load(kAt, nops);
  sim->SetW(0x21);
  sim->WriteRegister("RCON", 0x9C);     // IPEN
  sim->WriteRegister("INTCON2", 0xF1);  // TMR0IP = 0: timer 0 is low priority
  sim->WriteRegister("INTCON", 0xE4);   // GIEH, GIEL, TMR0IE, TMR0IF
  sim->Step();
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), 0x18u);
  EXPECT_EQ(sim->ReadRegister("INTCON") & 0xC0, 0x80);  // GIEL cleared

  // In the low handler INT0 (always high) interrupts it.
  sim->LoadWords(0x18, {0x0E99, 0x0000, 0x0011});  // MOVLW 0x99, NOP, RETFIE FAST
  sim->LoadWords(0x08, {0x0E55, 0x0011});          // MOVLW 0x55, RETFIE FAST
  sim->Step();
  sim->WriteRegister("INTCON", sim->ReadRegister("INTCON") | 0x12);  // INT0IE, INT0IF
  sim->Step();  // the NOP
  EXPECT_EQ(sim->Step(), 2);
  EXPECT_EQ(sim->Pc(), 0x08u);
  EXPECT_EQ(sim->ReadRegister("INTCON") & 0xC0, 0x00);
  sim->WriteRegister("INTCON", sim->ReadRegister("INTCON") & ~0x02);
  sim->Step();
  sim->Step();  // RETFIE FAST from the high handler: W as the low handler left it
  EXPECT_EQ(sim->Pc(), 0x1Cu);
  EXPECT_EQ(sim->W(), 0x99);
  EXPECT_EQ(sim->ReadRegister("INTCON") & 0xC0, 0x80);
  sim->WriteRegister("INTCON", sim->ReadRegister("INTCON") & ~0x04);
  sim->Step();  // RETFIE FAST from the low handler: shadow holds the high entry's copy
  EXPECT_EQ(sim->Pc(), kAt + 2);
  EXPECT_EQ(sim->ReadRegister("INTCON") & 0xC0, 0xC0);
}

TEST_F(Core18Test, Timer0SixteenBitModeBuffersTheHighByte) {
  // T0CON = 0x88: on, 16-bit, internal clock, no prescaler.
  sim->WriteRegister("T0CON", 0x88);
  sim->WriteRegister("TMR0H", 0x12);
  sim->SetW(0xFE);
  // MOVWF TMR0L (takes TMR0H's buffer), NOP x4, MOVF TMR0L,W, MOVFF TMR0H,0x30
  Load(kAt, {0x6ED6, 0x0000, 0x0000, 0x0000, 0x0000, 0x50D6, 0xCFD7, 0xF030});
  sim->Step();
  Run(4);
  sim->Step();
  EXPECT_EQ(sim->W(), 0x00);  // 0x12FE + 2 counts (two cycles held)
  sim->Step();
  EXPECT_EQ(sim->Read(0x30), 0x13);
  EXPECT_EQ(sim->ReadRegister("INTCON") & 0x04, 0);
}

}  // namespace
}  // namespace qorsim
