// GET and PUT over the MSSP module: the library of each mode, the MSSP
// initialisation, the SPI statement code with and without the serial-EEPROM
// protocol, and the I2C moves.
#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/emitter_probe.h"
#include "veldrano/compiler/peripherals/mssp_test_support.h"
#include "veldrano/compiler/core/register_init_values.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::Between;
using veldrano::compiler::testing::EmitterProbe;
using veldrano::compiler::testing::Has;
using veldrano::compiler::testing::ExprDevice;

namespace {

using Lines = std::vector<std::string>;

// The MSSP on, SPI master mode 0 with the chip select on RC2, byte b and
// word w, the SPI work registers and, for the I2C modes, the I2C ones.
class MsspTest : public ::testing::Test, protected EmitterProbe {
 protected:
  explicit MsspTest(const char* device = "16F877A") : EmitterProbe(device) {
    x_.Byte("b");
    x_.Word("w");
    x_.Byte("WREG_SPI_DATA");
    x_.Word("WREG_SPI_ADDR");
    x_.Byte("WREG_I2C_DATA");
    SspSettings& ssp = c().model.SSp;
    ssp.IC2Enable = 1;
    ssp.SSPmode = 0;
    ssp.SPImodes = 0;
    ssp.BitAddr = 2;
    ssp.READ = 3;
    ssp.WRITE = 2;
    c().CurrentLine = 7;
  }
  using EmitterProbe::Run;  // not the test's own

  Lines Library() {
    return Run([](Compiler& k) { EmitMsspLibrary(k); });
  }
  Lines Statement(const Lines& tokens) {
    return Run([&](Compiler& k) { EmitGetPutStatement(k, *GetPutOf(k, tokens)); });
  }
  Lines Load(const std::string& operand, int byteIndex) {
    return Expected([&](Compiler& k) { EmitLoadW(k, SpelledOperand(k, operand), byteIndex); });
  }
  Lines Move(const std::string& dst, const std::string& src, const std::string& byteIndex) {
    return Expected(
        [&](Compiler& k) { EmitMove(k, SpelledOperand(k, dst), SpelledOperand(k, src), MoveByteIndex(byteIndex)); });
  }
};

Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Lines kCall = {"        CALL    LABEL_SPI_TRASM"};

// The part of the library after the MSSP initialisation.
Lines Routine(const Lines& library) {
  auto from = std::find(library.begin(), library.end(), "        GOTO    LABEL_SPI");
  return Lines(from, library.end());
}

TEST_F(MsspTest, SpiMasterLibraryIsWrittenOnceAndJumpedOver) {
  const Lines first = Library();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0], "LABEL_MSSP_INIT");
  EXPECT_EQ(Routine(first), Join({{"        GOTO    LABEL_SPI", "LABEL_SPI_TRASM", "        MOVWF   SSPBUF"},
                                  Bit(BitOp::SkipIfSet, "BF"),
                                  {"        GOTO    $-1", "        MOVF    SSPBUF,0", "        RETURN", "LABEL_SPI"}}));
  EXPECT_TRUE(c().records.LibraryEmittedFlags[1]);
  // A statement after it writes its own code only.
  const Lines put = Statement({"PUT", "0x10", "b", "RC2"});
  EXPECT_FALSE(Has(put, "LABEL_SPI_TRASM"));
  EXPECT_FALSE(Has(put, "LABEL_MSSP_INIT"));
  EXPECT_TRUE(Has(put, kCall[0]));
}

TEST_F(MsspTest, SlaveRoutineStartsWithTheBufferWait) {
  for (int mode : {4, 5}) {
    c().records.LibraryEmittedFlags[1] = false;
    ssp().SSPmode = static_cast<int16_t>(mode);
    const Lines routine = Routine(Library());
    ASSERT_GE(routine.size(), 3u) << mode;
    EXPECT_EQ(routine[1], "LABEL_SPI_TRASM");
    EXPECT_EQ(routine[2], Bit(BitOp::SkipIfSet, "BF")[0]) << mode;
  }
}

// The first statement of a build writes the library before its own code.
TEST_F(MsspTest, FirstStatementWritesTheLibraryFirst) {
  const Lines lines = Statement({"get", "0", "b", "RC2"});
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "LABEL_MSSP_INIT");
  EXPECT_EQ(lines.back(), Bit(BitOp::Set, "RC2")[0]);
}

// Modes 9 and 11 have no library on a chip with the full module: the check
// refuses each GET and PUT, and no library is written for them.
TEST_F(MsspTest, UnsupportedModeHasNoLibrary) {
  for (int mode : {9, 11}) {
    ssp().SSPmode = mode;
    EXPECT_FALSE(MsspModeSupported(c())) << mode;
  }
  EXPECT_THROW(EmitMsspLibrary(c()), GeneratorDefect);
  for (int mode : {0, 6, 8}) {
    ssp().SSPmode = mode;
    EXPECT_TRUE(MsspModeSupported(c())) << mode;
  }
}

// Without SSPCON2: an SSP module still gets the SPI library; a device with no
// module has none, which the check of GET and PUT refuses.
TEST(MsspWithoutSspcon2, SpiNeedsTheSspModule) {
  for (const char* device : {"16F88", "16F628A"}) {
    SCOPED_TRACE(device);
    ExprDevice x(device);
    x.c().model.SSp.IC2Enable = 1;
    x.c().model.SSp.SSPmode = 0;
    x.ClearOutput();
    const bool hasSsp = std::string(device) == "16F88";
    EXPECT_EQ(MsspModeSupported(x.c()), hasSsp);
    if (hasSsp) EmitMsspLibrary(x.c());
    else EXPECT_THROW(EmitMsspLibrary(x.c()), GeneratorDefect);
    EXPECT_EQ(Has(x.Asm(), "LABEL_SPI_TRASM"), hasSsp);
    EXPECT_EQ(x.Diagnostics(), Lines{});
  }
}

TEST_F(MsspTest, InitialisationLoadsTheControlRegisters) {
  struct Case {
    int mode;
    int spiModes;
    int sspstat;
    int sspcon;
  };
  const Case cases[] = {
      {0, 0, 0xC0, 0x20},  // SMP, CKE; SSPEN
      {1, 1, 0x80, 0x21},  // SMP; SSPEN, Fosc/16
      {2, 3, 0x80, 0x32},  // SMP; SSPEN, CKP, Fosc/64
      {5, 2, 0x40, 0x35},  // slave: CKE; SSPEN, CKP, mode 5
      {8, 2, 0x00, 0x28},  // I2C master: the SPI clock table is not applied
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    ssp().SSPmode = static_cast<int16_t>(k.mode);
    ssp().SPImodes = static_cast<uint8_t>(k.spiModes);
    for (const char* bit : {"SMP", "CKE", "CKP"}) SetBitValue(c(), bit, 0);
    const Lines lines = Run([](Compiler& x) { EmitMsspInit(x); });
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(Lines(lines.end() - 4, lines.end()),
              (Lines{"        movlw   ." + std::to_string(k.sspstat), "        movwf   SSPSTAT",
                     "        movlw   ." + std::to_string(k.sspcon), "        movwf   SSPCON"}));
  }
}

TEST_F(MsspTest, InitialisationSetsThePinDirectionsOfTheMode) {
  struct Case {
    int mode;
    int enable;
    Lines pins;
  };
  const Case cases[] = {
      {0, 1, {"        BCF     TRISC,5", "        BSF     TRISC,4", "        BCF     TRISC,3"}},
      {4, 1, {"        BCF     TRISC,5", "        BSF     TRISC,4", "        BSF     TRISC,3", "        BSF     TRISA,5"}},
      {5, 1, {"        BCF     TRISC,5", "        BSF     TRISC,4", "        BSF     TRISC,3"}},
      {8, 1, {"        BSF     TRISC,3", "        BSF     TRISC,4"}},
      {0, 2, {}},
      {8, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.mode) + "/" + std::to_string(k.enable));
    ssp().SSPmode = static_cast<int16_t>(k.mode);
    ssp().IC2Enable = static_cast<int16_t>(k.enable);
    const Lines lines = Run([](Compiler& x) { EmitMsspInit(x); });
    ASSERT_EQ(lines.size(), k.pins.size() + 5);
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end() - 4), k.pins);
  }
}

TEST_F(MsspTest, PlainMasterStatements) {
  const Lines select = Bit(BitOp::Clear, "RC2"), deselect = Bit(BitOp::Set, "RC2");
  auto send = [&](const std::string& operand, int byteIndex) { return Join({Load(operand, byteIndex), kCall}); };
  Library();
  struct Case {
    int bitAddr;
    Lines tokens;
    Lines expected;
  };
  const Case cases[] = {
      {0, {"PUT", "0x1234", "b", "RC2"}, Join({select, send("b", 0), deselect})},
      {1, {"PUT", "0x1234", "b", "RC2"}, Join({select, send("0x1234", 0), send("b", 0), deselect})},
      {2, {"PUT", "0x1234", "0x55", "RC2"},
       Join({select, send("0x1234", 1), send("0x1234", 0), send("0x55", 0), deselect})},
      {2, {"Put", "w", "b", "RC2"}, Join({select, send("w", 1), send("w", 0), send("b", 0), deselect})},
      // A plain GET clocks the dummy byte out and sends no address.
      {2, {"GET", "w", "b", "RC2"}, Join({select, send("0xAA", 0), {"        movwf   b"}, deselect})},
      {2, {"PRINT", "w", "b", "RC2"}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tokens[0] + " " + k.tokens[1] + " " + std::to_string(k.bitAddr));
    ssp().BitAddr = static_cast<uint8_t>(k.bitAddr);
    EXPECT_EQ(Run([&](Compiler& x) {
                if (const std::optional<GetPutStatement> s = GetPutOf(x, k.tokens)) EmitSpiStatement(x, *s);
              }),
              k.expected);
  }
}

TEST_F(MsspTest, SlaveStatements) {
  Library();
  struct Case {
    int mode;
    int protocol;
    Lines tokens;
    Lines expected;
  };
  const Case cases[] = {
      {4, 0, {"PUT", "0x10", "b", "RC2"}, Join({Load("b", 0), {"        MOVWF   SSPBUF"}})},
      {5, -1, {"PUT", "0x10", "0x21", "RC2"}, Join({Load("0x21", 0), {"        MOVWF   SSPBUF"}})},
      {5, 0, {"GET", "0x10", "b", "RC2"}, Join({kCall, {"        movwf   b"}})},
      {4, -1, {"GET", "0x10", "b", "RC2"}, Join({{"        clrw"}, kCall, {"        movwf   b"}})},
  };
  for (const Case& k : cases) {
    ssp().SSPmode = static_cast<int16_t>(k.mode);
    ssp().IstructionEnable = static_cast<int16_t>(k.protocol);
    EXPECT_EQ(Statement(k.tokens), k.expected) << k.mode << " " << k.tokens[0];
  }
}

TEST_F(MsspTest, EepromReadSendsTheCommandAndTheAddress) {
  ssp().IstructionEnable = true;
  Library();
  const Lines expected = Join({Bit(BitOp::Clear, "RC2"), Load(".3", 0), kCall, Load("w", 1), kCall, Load("w", 0), kCall,
                               Load("0xAA", 0), kCall, {"        movwf   b"}, Bit(BitOp::Set, "RC2")});
  EXPECT_EQ(Statement({"GET", "w", "b", "RC2"}), expected);
}

// The write waits for the status write and for the data write, reading the
// status on every pass, and leaves the clock at its idle level.
TEST_F(MsspTest, EepromWriteSequence) {
  for (int spiModes : {0, 3}) {
    SCOPED_TRACE(spiModes);
    ssp().IstructionEnable = true;
    ssp().SPImodes = static_cast<uint8_t>(spiModes);
    Library();
    c().records.LabelCounter = 40;
    auto wait = [](const std::string& label) {
      return Lines{label,
                   "        SPI@BUSY PORTC,2",
                   "        nop",
                   "        movwf   WREG_SPI_DATA",
                   "        BTFSC   WREG_SPI_DATA, 0",
                   "        goto    " + label};
    };
    const Lines expected = Join(
        {{"        bsf     PORTC,2", "        SPI@WREN PORTC,2", "        nop", "        SPI@WRSR PORTC,2", "        nop"},
         wait("LABEL_40"),
         {"        SPI@WREN PORTC,2", "        nop", "        bcf     PORTC,2"},
         Load(".2", 0), kCall, Load("0x0123", 1), kCall, Load("0x0123", 0), kCall, Load("b", 0), kCall,
         Bit(BitOp::Clear, "ckp"), Bit(BitOp::Set, "RC2"), Bit(spiModes == 3 ? BitOp::Set : BitOp::Clear, "ckp"),
         wait("LABEL_41")});
    EXPECT_EQ(Statement({"PUT", "0x0123", "b", "RC2"}), expected);
    EXPECT_EQ(c().records.LabelCounter, 42);
  }
}

// I2C: a byte address to a word WREG_I2C_ADDR is widened with zeros (its
// high address byte is 0); equal widths move the whole address (the
// statement's byte index is the data's).
TEST_F(MsspTest, I2cStatementsMoveThroughTheWorkRegisters) {
  ssp().SSPmode = 9;  // no library: the moves alone
  c().records.LibraryEmittedFlags[1] = true;
  x_.Word("WREG_I2C_ADDR");
  // The expected lines first: a preview empties the output and the diagnostics.
  const Lines put = Join({Move("WREG_I2C_DATA", "0x41", ""), Move("WREG_I2C_ADDR", "b", ""),
                          {"        CALL    LABEL_I2C_TRASM"}});
  EXPECT_EQ(Statement({"PUT", "b", "0x41"}), put);
  const Lines get = Join({Move("WREG_I2C_ADDR", "w", ""), {"        CALL    LABEL_I2C_RICE"},
                          Move("b", "WREG_I2C_DATA", "1")});
  EXPECT_EQ(Statement({"GET", "w", "b", "1"}), get);
}

}  // namespace

// The software master's pins: a port letter A to Q or GPIO, a comma and one
// bit digit 0 to 7, the letters in any case; nothing else is a pin.
TEST(SoftI2cPins, PortLetterOrGpioCommaAndOneBitDigit) {
  struct Case {
    const char* text;
    int port, bit;
    const char* direction;
    const char* operand;  // as the chip names the port
  };
  for (const Case& k : {Case{"PORTB,1", 1, 1, "TRISB", "PORTB,1"}, Case{"portb,7", 1, 7, "TRISB", "PORTB,7"},
                        Case{"PortA,0", 0, 0, "TRISA", "PORTA,0"}, Case{"PORTQ,0", 16, 0, "TRISQ", "PORTQ,0"},
                        Case{"GPIO,5", 0, 5, "TRISIO", "GPIO,5"}, Case{"gpio,0", 0, 0, "TRISIO", "GPIO,0"}}) {
    SCOPED_TRACE(k.text);
    const std::optional<SoftI2cPin> pin = ReadSoftI2cPin(k.text);
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->port, k.port);
    EXPECT_EQ(pin->bit, k.bit);
    EXPECT_EQ(pin->directionRegister, k.direction);
    EXPECT_EQ(pin->Operand(), k.operand);
  }
  for (const char* text : {"", "PORT", "PORTB", "PORTB,", "PORTB,8", "PORTB,12", "PORTB1", "PORTB.1", "PORTB,1 ",
                           " PORTB,1", "PORTR,1", "PORT1,1", "RB1", "GPIO", "GPIO,", "GPIO,8", "GPIO1", "GP1"})
    EXPECT_FALSE(ReadSoftI2cPin(text)) << "[" << text << "]";
}
