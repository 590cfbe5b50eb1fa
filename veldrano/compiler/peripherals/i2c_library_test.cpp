// The I2C master libraries as written: the MSSP master's baud rate, control
// bytes and routine labels, the software master's quarter-bit delays, and the
// statement code of each master.
#include <gtest/gtest.h>

#include <algorithm>

#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/expr_test_support.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/emitter_probe.h"
#include "veldrano/compiler/peripherals/mssp_test_support.h"

using namespace veldrano;
using namespace veldrano::compiler;
using veldrano::compiler::testing::Between;
using veldrano::compiler::testing::EmitterProbe;
using veldrano::compiler::testing::Has;

namespace {

using Lines = std::vector<std::string>;

// A device with the I2C work registers and the I2C master settings.
class I2cLibrary : public EmitterProbe {
 public:
  // Declares the work registers and bits that the emitted code refers to by name. The device code
  // 10 becomes the upper half of the control byte, 10 * 16 = 160, which is where the .160 to .167
  // in the expected lines come from.
  explicit I2cLibrary(const char* device, const char* oscillator = "4000000") : EmitterProbe(device) {
    x_.Word("WREG_I2C_ADDR");
    x_.Byte("WREG_I2C_DATA");
    x_.Byte("WREG_I2C_SSPBUF");
    x_.Byte("WREG4");
    x_.Bit("I2C_Error");
    x_.Byte("b");
    SspSettings& s = ssp();
    s.IC2Enable = 1;
    s.SSPmode = 8;
    s.IC2devADDR = 10;
    s.IC2scl = "PORTB,4";
    s.IC2sda = "PORTB,5";
    c().model.OscillatorHz = oscillator;
    c().CurrentLine = 3;
  }
  // Clears the emitted flag first, so a test can change settings and build again on the same
  // fixture. The label counter is left alone; a test that checks numbered labels after a rebuild
  // has to set it.
  Lines Library() {
    c().records.LibraryEmittedFlags[1] = false;
    return Run([](Compiler& k) { EmitMsspLibrary(k); });
  }
};

// Joins the parts in order. An empty part adds nothing, which lets a case leave out an optional
// group of lines.
Lines Join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The baud rate and slew-rate lines after the MSSP initialisation.
TEST(I2cMasterLibrary, BaudRateAndSlewRate) {
  struct Case {
    const char* oscillator;
    int speed;
    int sspadd;  // -1: no assignment
    BitOp smp;
  };
  // SSPADD is oscillator / bus speed / 4 - 1: 4 MHz at 100 kHz gives 40 / 4 - 1 = 9, and 20 MHz at
  // 400 kHz gives 50 / 4 - 1 = 11.5, so 12. Index 3 is past the three bus speeds, so no SSPADD
  // line is written and SMP is cleared, as it is set just for indexes 0 and 2.
  const Case cases[] = {
      {"4000000", 0, 9, BitOp::Set},     {"4000000", 1, 2, BitOp::Clear},  // 1.5 to even
      {"4000000", 2, 0, BitOp::Set},     {"20000000", 1, 12, BitOp::Clear},  // 11.5 to even
      {"20000000", 0, 49, BitOp::Set},   {"4000000", 3, -1, BitOp::Clear},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.oscillator) + " / " + std::to_string(k.speed));
    I2cLibrary lib("16F877A", k.oscillator);
    lib.ssp().IC2BitRate = static_cast<int16_t>(k.speed);
    const Lines sspadd = k.sspadd < 0 ? Lines{} : lib.Expected([&](Compiler& x) {
      EmitMove(x, SpelledOperand(x, "SSPADD"), SpelledOperand(x, "." + std::to_string(k.sspadd)));
    });
    const Lines expected = Join({sspadd, lib.Bit(BitOp::Clear, "CKE"), lib.Bit(k.smp, "SMP")});
    const Lines library = lib.Library();
    // The write to SSPCON marks the end of the initialisation; the expected lines must follow it
    // directly.
    const auto init = std::find(library.begin(), library.end(), "        movwf   SSPCON");
    ASSERT_NE(init, library.end());
    EXPECT_EQ(Lines(init + 1, init + 1 + static_cast<long>(expected.size())), expected);
    // The jump over the routines must come right after the expected lines, so an extra line, such
    // as an SSPADD load at index 3, fails here.
    EXPECT_EQ(*(init + 1 + static_cast<long>(expected.size())), "        GOTO    LABEL_0");
  }
}

// The write routine of each address mode: control byte, address bytes, data.
TEST(I2cMasterLibrary, WriteAndReadRoutinesByAddressMode) {
  I2cLibrary lib("16F877A");
  lib.c().records.LabelCounter = 20;
  const Lines send = {"        CALL    LABEL_I2C_TX"};
  const Lines carry = lib.Bit(BitOp::SkipIfClear, "C");
  // LABEL_I2C_TX leaves C set when the acknowledge is missing, so the GOTO is skipped after an
  // acknowledged byte and taken otherwise.
  auto abort = [&](int label) { return Join({carry, {"        GOTO    LABEL_" + std::to_string(label)}}); };
  // RLF brings C in as bit 0, so the carry prepared beforehand becomes the read/write bit and the
  // block bits move up to bits 3..1. For address 0x0123 the high byte is 1: writing gives 2 | 160
  // = 162, reading gives 3 | 161 = 163.
  auto blockBits = [&](BitOp rw, int orValue) {
    return Join({lib.Bit(rw, "C"),
                 {"        RLF     WREG_I2C_ADDR+1,0", "        ANDLW   0XF", "        IORLW   ." + std::to_string(orValue)},
                 send});
  };
  const Lines low = {"        MOVF    WREG_I2C_ADDR,0"}, high = {"        MOVF    WREG_I2C_ADDR+1,0"};
  struct Case {
    int mode;
    int chip;
    Lines write;     // from LABEL_I2C_TRASM to its RETURN
    Lines readHead;  // LABEL_I2C_RICE's control byte for reading
  };
  // Modes 0 and 2 add twice the chip-select value to the device code: chip 3 gives 160 + 6 = 166
  // for writing and 167 for reading. Mode 2 also sends the high address byte before the low one.
  const Case cases[] = {
      {0, 0,
       Join({{"LABEL_I2C_TRASM", "        CALL    LABEL_I2C_START", "        MOVLW   .160"}, send, abort(21), low, send,
             abort(21), {"        MOVF    WREG_I2C_DATA,0"}, send,
             {"LABEL_21", "        CALL    LABEL_I2C_STOP", "        RETURN"}}),
       Join({{"        MOVLW   .161"}, send})},
      {2, 3,
       Join({{"LABEL_I2C_TRASM", "        CALL    LABEL_I2C_START", "        MOVLW   .166"}, send, abort(21), high,
             send, abort(21), low, send, abort(21), {"        MOVF    WREG_I2C_DATA,0"}, send,
             {"LABEL_21", "        CALL    LABEL_I2C_STOP", "        RETURN"}}),
       Join({{"        MOVLW   .167"}, send})},
      // The block bits come from the address; the chip-select bits are ignored.
      {1, 3,
       Join({{"LABEL_I2C_TRASM", "        CALL    LABEL_I2C_START"}, blockBits(BitOp::Clear, 160), abort(21), low, send,
             abort(21), {"        MOVF    WREG_I2C_DATA,0"}, send,
             {"LABEL_21", "        CALL    LABEL_I2C_STOP", "        RETURN"}}),
       blockBits(BitOp::Set, 161)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    lib.ssp().IC28Bit = static_cast<int16_t>(k.mode);
    lib.ssp().IC2chipEn = static_cast<int16_t>(k.chip);
    // Each build takes three labels: 20 for the jump over the routines, 21 for the write's stop
    // and 22 for the read's. Without this reset the second case would start at 23 and miss the
    // numbers spelled in the table.
    lib.c().records.LabelCounter = 20;
    const Lines library = lib.Library();
    EXPECT_EQ(lib.c().records.LabelCounter, 23);
    EXPECT_EQ(Between(library, "LABEL_I2C_TRASM", "        RETURN"), k.write);
    // The read opens with the same addressing steps as the write, so just its tail is compared,
    // from the repeated start to the stop label.
    const Lines read = Between(library, "LABEL_I2C_RICE", "LABEL_22");
    const Lines tail = Join({{"        CALL    LABEL_I2C_RESTART"}, k.readHead, abort(22),
                             {"        CALL    LABEL_I2C_RX", "        MOVWF   WREG_I2C_DATA", "LABEL_22"}});
    // Keeps the iterator arithmetic below inside the vector when the routine comes out too short.
    ASSERT_GE(read.size(), tail.size());
    EXPECT_EQ(Lines(read.end() - static_cast<long>(tail.size()), read.end()), tail);
    EXPECT_EQ(library.back(), "LABEL_20");
    EXPECT_TRUE(lib.Diagnostics().empty());
  }
}

TEST(I2cMasterLibrary, TransmitWaitsOnTheDevicesReadWriteBit) {
  for (const char* device : {"16F877A", "18F452"}) {
    SCOPED_TRACE(device);
    I2cLibrary lib(device);
    const Lines library = lib.Library();
    const Lines tx = Between(library, "LABEL_I2C_TX", "        GOTO    $-1");
    // The five lines are the label, clrwdt, the load of SSPBUF, the busy test and the jump back to
    // it, which puts the busy test at index 3.
    ASSERT_EQ(tx.size(), 5u);
    EXPECT_EQ(tx[3], lib.Bit(BitOp::SkipIfClear, "R_W")[0]);
    // A set ACKSTAT means no acknowledge: the skip then passes over the RETURN and runs on into
    // the lines that set C and I2C_Error.
    EXPECT_TRUE(Has(library, lib.Bit(BitOp::SkipIfSet, "ACKSTAT")[0]));
  }
}

// Quarter-bit cycles: halves to even; 5 and more call the delay subroutine.
TEST(SoftI2cLibrary, QuarterBitDelays) {
  struct Case {
    const char* oscillator;
    int speed;
    int k;
    Lines delay;
  };
  const Lines call = {"        CALL    LABEL_I2C_DELAY"};
  // The counts match oscillator / bus speed / 16, four clocks to a cycle and four quarters to a
  // bit: 4 MHz at 100 kHz gives 2.5, so 2, and 20 MHz gives 12.5, so 12. A nop lasts one cycle and
  // goto $+1 two, so 3 cycles need one of each.
  const Case cases[] = {
      {"4000000", 0, 2, {"        goto    $+1"}},
      {"4000000", 1, 1, {"        nop"}},
      {"4000000", 2, 0, {}},
      {"20000000", 0, 12, call},
      {"20000000", 1, 3, {"        nop", "        goto    $+1"}},
      {"20000000", 2, 1, {"        nop"}},
      {"16000000", 0, 10, call},
      {"6400000", 1, 1, {"        nop"}},
      {"12800000", 1, 2, {"        goto    $+1"}},
      {"25600000", 1, 4, {"        goto    $+1", "        goto    $+1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.oscillator) + " / " + std::to_string(k.speed));
    EXPECT_EQ(SoftI2cQuarterBitCycles(std::stod(k.oscillator), k.speed), k.k);
    I2cLibrary lib("16F628A", k.oscillator);
    lib.ssp().IC2BitRate = static_cast<int16_t>(k.speed);
    EXPECT_EQ(lib.Run([](Compiler& x) { EmitI2cBitDelay(x); }), k.delay);
  }
  EXPECT_FALSE(SoftI2cQuarterBitCycles(4000000, 3));
}

// The software master's routines without the delay subroutine (a delay of
// the delay generator's own).
Lines Routines(const Lines& library) {
  // Without a delay subroutine the search ends at the end of the library, and the whole of it is
  // returned.
  return Lines(library.begin(), std::find(library.begin(), library.end(), "LABEL_I2C_DELAY"));
}

// A device with program pages spells every short delay with nops.
TEST(SoftI2cLibrary, PagedDeviceDelaysHaveNoRelativeGoto) {
  I2cLibrary lib("16F88", "25600000");
  // Guards the premise: on a device without page selection the checks below would say nothing
  // about paged code.
  ASSERT_GT(lib.c().model.device.PageSelectInstructions, 0);
  for (int speed : {0, 1, 2}) {
    lib.ssp().IC2BitRate = static_cast<int16_t>(speed);
    const Lines library = lib.Library();
    EXPECT_FALSE(Has(Routines(library), "        goto    $+1")) << speed;
  }
  lib.ssp().IC2BitRate = 1;
  // Four cycles again, as for 25.6 MHz at index 1 in the table above, where the unpaged device
  // uses two goto $+1 instead.
  EXPECT_EQ(lib.Run([](Compiler& x) { EmitI2cBitDelay(x); }), Lines(4, "        nop"));
}

TEST(SoftI2cLibrary, DelaySubroutineAndLoopLabels) {
  I2cLibrary fast("16F628A", "20000000");
  fast.c().records.LabelCounter = 30;
  const Lines library = fast.Library();
  // Two loop labels, then the addressed write and read's two.
  EXPECT_EQ(fast.c().records.LabelCounter, 36);
  // Loop labels have no underscore, so LABEL31 cannot clash with a numbered LABEL_31.
  EXPECT_TRUE(Has(library, "LABEL31"));
  EXPECT_TRUE(Has(library, "LABEL32"));
  EXPECT_TRUE(Has(library, "        goto    LABEL31"));
  EXPECT_TRUE(Has(library, "        goto    LABEL32"));
  // Every delay calls the subroutine: a 12-cycle wait with its return.
  const Lines expected = Join({{"LABEL_I2C_DELAY"}, fast.Expected([](Compiler& x) { EmitDelay(x, SureDelay(x, 12), true); })});
  const auto at = std::find(library.begin(), library.end(), "LABEL_I2C_DELAY");
  ASSERT_NE(at, library.end());
  EXPECT_EQ(Lines(at, at + static_cast<long>(expected.size())), expected);
  const Lines start = Between(library, "LABEL_I2C_START", "        RETURN");
  EXPECT_EQ(std::count(start.begin(), start.end(), "        CALL    LABEL_I2C_DELAY"), 6);
  EXPECT_FALSE(Has(Routines(library), "        goto    $+1"));

  I2cLibrary none("16F628A", "4000000");
  // 4 MHz at 1 MHz rounds to zero cycles, so neither the delay subroutine nor a filler nop may
  // appear.
  none.ssp().IC2BitRate = 2;
  const Lines plain = none.Library();
  EXPECT_FALSE(Has(plain, "LABEL_I2C_DELAY"));
  EXPECT_FALSE(Has(plain, "        nop"));
  EXPECT_EQ(Lines(plain.begin(), plain.begin() + 4),
            (Lines{"LABEL_I2C_INIT", "        BCF     PORTB,4", "        BCF     PORTB,5", "        GOTO    LABEL_0"}));
  EXPECT_EQ(plain.back(), "LABEL_0");
}

// The receive loop rotates a cleared carry into the first bit.
TEST(SoftI2cLibrary, ReceiveClearsTheCarryBeforeTheLoop) {
  I2cLibrary lib("16F628A");
  const Lines library = lib.Library();
  // The counter starts at 0 here and the receive loop takes the second loop label, hence LABEL2.
  const Lines rx = Between(library, "LABEL_I2C_RX", "LABEL2");
  EXPECT_EQ(rx, Join({{"LABEL_I2C_RX", "        CLRF    WREG_I2C_DATA", "        MOVLW   .8", "        MOVWF   WREG4"},
                        lib.Bit(BitOp::Clear, "C"), {"LABEL2"}}));
}

// Both masters take the address and the byte from the work registers: the
// statements' code is the same on either.
TEST(I2cStatements, GetAndPutOfEachMaster) {
  std::vector<Lines> put, get;
  for (const char* device : {"16F628A", "16F877A"}) {
    I2cLibrary lib(device);
    // Built ahead of the statements and its lines dropped, so put and get hold what the statement
    // runs themselves return.
    lib.Library();
    put.push_back(lib.Run([](Compiler& x) { EmitGetPutStatement(x, *GetPutOf(x, {"PUT", "0x0123", "b"})); }));
    get.push_back(lib.Run([](Compiler& x) { EmitGetPutStatement(x, *GetPutOf(x, {"GET", "0x0123", "b"})); }));
  }
  // back() needs a line to return, so an empty result must stop the test here. PUT ends on its
  // call because address and byte have to be in the work registers before it.
  ASSERT_FALSE(put[0].empty());
  EXPECT_EQ(put[0].back(), "        CALL    LABEL_I2C_TRASM");
  EXPECT_EQ(put[0], put[1]);
  EXPECT_TRUE(Has(get[0], "        CALL    LABEL_I2C_RICE"));
  EXPECT_EQ(get[0], get[1]);
}

}  // namespace
