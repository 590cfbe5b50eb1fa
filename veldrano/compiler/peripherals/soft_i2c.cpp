// The I2C master's bus primitives on two port pins, for devices without
// SSPCON2: start (and repeated start), stop, LABEL_I2C_TX (W out with the
// acknowledge test) and LABEL_I2C_RX (a byte in, not acknowledged). The
// addressed write and read that GET and PUT call are the MSSP master's, built
// on these. The lines are open drain through their direction bits SDA_BIT and
// SCL_BIT: set releases the line, clear pulls it low. Each pull clears the
// line's latch first: a write of another pin of the port (a bit write reads
// the port, a whole-port write sets every latch) may have left it high. SDA is
// read from the pin.
//
// Beside an interrupt a handler may write the lines' port: a bit write there
// sets a released line's latch (it reads the pin high), a whole-port write
// sets every latch. Interrupts are held off from the start to the stop, so
// no handler runs while a line is pulled or between a pull's two lines.
//
// Timing: Q is a quarter bit of the configured speed in instruction cycles.
// Every clock phase, start setup and hold, stop setup and bus free time lasts
// at least 2Q plus an instruction; each routine returns a quarter after its
// last clock fall, so the next routine's first rise still finds the clock
// low for 2Q.
#include <optional>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/interrupt_hold.h"
#include "veldrano/compiler/peripherals/mssp.h"

namespace veldrano::compiler {
namespace {

constexpr int kCallDelayFrom = 5;  // quarter bits this long call LABEL_I2C_DELAY
// The copy of GIE's register from the start to the stop; the library uses
// WREG4 as its bit counter.
constexpr const char* kHoldCopy = "TABREG";

void Line(Compiler& c, const char* mnemonic, const std::string& operands = "") {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

void Set(Compiler& c, const char* bit) { EmitBitOp(c, BitOp::Set, bit); }
void Clear(Compiler& c, const char* bit) { EmitBitOp(c, BitOp::Clear, bit); }

// A line and the alias of its direction bit.
struct BusLine {
  const SoftI2cPin& pin;
  const char* direction;
};

void Release(Compiler& c, const BusLine& line) { Set(c, line.direction); }

// The latch low, then the pin an output: two lines, which a jump over a
// pull counts. The latch write reads the port: the other line keeps its
// latch low while it is pulled, as its pin reads low.
constexpr int kPullLines = 2;
void Pull(Compiler& c, const BusLine& line) {
  Line(c, "bcf", line.pin.Operand());
  Clear(c, line.direction);
}

struct Bus {
  BusLine scl;
  BusLine sda;
  std::optional<InterruptHold> hold;  // none when no interrupt can run
};

// Quarter-bit cycles of the settings; an index outside 0 to 2 (refused by the
// statement checks) gets no delay.
int QuarterBit(Compiler& c) {
  return SoftI2cQuarterBitCycles(SettingNumber(c.model.OscillatorHz), c.model.SSp.IC2BitRate).value_or(0);
}

// Two quarter bits: the shortest time either line holds a level the other
// line's next edge depends on (a clock phase, a start's setup and hold, a
// stop's setup, the bus free time).
void HalfBit(Compiler& c) {
  EmitI2cBitDelay(c);
  EmitI2cBitDelay(c);
}

// One clock pulse for the data bit SDA holds: a quarter bit, the clock high
// for a half bit, low, and a quarter bit.
void ClockPulse(Compiler& c, const Bus& b) {
  EmitI2cBitDelay(c);
  Release(c, b.scl);
  HalfBit(c);
  Pull(c, b.scl);
  EmitI2cBitDelay(c);
}

// Start, and the repeated start after a byte: SDA released, the clock high,
// SDA low, the clock low. The start holds interrupts; the repeated start
// keeps the hold.
void Start(Compiler& c, const Bus& b) {
  c.out.Line("LABEL_I2C_START");
  if (b.hold) EmitHoldInterrupts(c, *b.hold);
  c.out.Line("LABEL_I2C_RESTART");
  Line(c, "clrwdt");
  Release(c, b.sda);
  EmitI2cBitDelay(c);
  Release(c, b.scl);
  HalfBit(c);
  Pull(c, b.sda);
  HalfBit(c);
  Pull(c, b.scl);
  EmitI2cBitDelay(c);
  Line(c, "RETURN");
}

// SDA low under the low clock, the clock high, SDA high; both lines stay
// released for the bus free time, with interrupts as they were.
void Stop(Compiler& c, const Bus& b) {
  c.out.Line("LABEL_I2C_STOP");
  Line(c, "clrwdt");
  Pull(c, b.sda);
  EmitI2cBitDelay(c);
  Release(c, b.scl);
  HalfBit(c);
  Release(c, b.sda);
  if (b.hold) EmitRestoreInterrupts(c, *b.hold);
  HalfBit(c);
  Line(c, "RETURN");
}

// W out, most significant bit first, then the acknowledge clock.
void Send(Compiler& c, int32_t loop, const Bus& b) {
  const std::string label = "LABEL" + std::to_string(loop);
  c.out.Line("LABEL_I2C_TX");
  Line(c, "MOVWF", "WREG_I2C_SSPBUF");
  Line(c, "MOVLW", ".8");
  Line(c, "MOVWF", "WREG4");
  // With the first rotate left this gives the byte back: bit 7 goes first.
  Line(c, "RRF", "WREG_I2C_SSPBUF,1");
  c.out.Line(label);
  Line(c, "clrwdt");
  Line(c, "RLF", "WREG_I2C_SSPBUF,1");
  Line(c, "BTFSC", "WREG_I2C_SSPBUF,7");
  Line(c, "GOTO", "$+" + AsmNumber(kPullLines + 2, AsmForm::Offset));
  Pull(c, b.sda);
  Line(c, "GOTO", "$+2");
  Release(c, b.sda);
  ClockPulse(c, b);
  Line(c, "decfsz", "WREG4,1");
  Line(c, "goto", label);

  Clear(c, "C");
  Clear(c, "I2C_Error");
  Release(c, b.sda);
  EmitI2cBitDelay(c);
  Release(c, b.scl);
  HalfBit(c);
  Line(c, "btfss", b.sda.pin.Operand());
  Line(c, "goto", "$+3");
  Set(c, "C");
  Set(c, "I2C_Error");
  Pull(c, b.scl);
  EmitI2cBitDelay(c);
  Line(c, "RETURN");
}

// Eight bits into WREG_I2C_DATA, most significant first, then the ninth
// clock with SDA released: the byte is not acknowledged.
void Receive(Compiler& c, int32_t loop, const Bus& b) {
  const std::string label = "LABEL" + std::to_string(loop);
  c.out.Line("LABEL_I2C_RX");
  Line(c, "CLRF", "WREG_I2C_DATA");
  Line(c, "MOVLW", ".8");
  Line(c, "MOVWF", "WREG4");
  // Each pass rotates the carry into bit 0; the first pass takes it from here.
  Clear(c, "C");
  c.out.Line(label);
  Line(c, "clrwdt");
  Line(c, "RLF", "WREG_I2C_DATA,1");
  EmitI2cBitDelay(c);
  Release(c, b.scl);
  EmitI2cBitDelay(c);
  Line(c, "btfsc", b.sda.pin.Operand());
  Line(c, "bsf", "WREG_I2C_DATA,0");
  EmitI2cBitDelay(c);
  Pull(c, b.scl);
  EmitI2cBitDelay(c);
  Line(c, "decfsz", "WREG4,1");
  Line(c, "goto", label);

  Release(c, b.sda);
  ClockPulse(c, b);
  Line(c, "RETURN");
}

// The subroutine the long delays call: the call and return count in its k cycles.
void DelaySubroutine(Compiler& c) {
  const int k = QuarterBit(c);
  if (k < kCallDelayFrom) return;
  c.out.Line("LABEL_I2C_DELAY");
  if (k <= kCallDelayFrom + 1) {
    for (int i = kCallDelayFrom; i <= k; ++i) Line(c, "nop");
    Line(c, "RETURN");
    return;
  }
  EmitDelay(c, SureDelay(c, k), true);  // a quarter bit of the slowest bus: a few cycles
}

}  // namespace

std::optional<int> SoftI2cQuarterBitCycles(double oscillatorHz, int speedIndex) {
  const std::optional<double> busHz = I2cBusHz(speedIndex);
  if (!busHz) return std::nullopt;
  // A quarter of the bit time over the instruction time 4 / Fosc.
  return static_cast<int>(vb::RoundHalfEven(oscillatorHz / 16 / *busHz));
}

void EmitI2cBitDelay(Compiler& c) {
  const int k = QuarterBit(c);
  if (k >= kCallDelayFrom) {
    Line(c, "CALL", "LABEL_I2C_DELAY");
    return;
  }
  // Without program pages a two-cycle "goto $+1" saves a word.
  if (c.model.device.PageSelectInstructions == 0) {
    if (k % 2 == 1) Line(c, "nop");
    for (int i = 0; i < k / 2; ++i) Line(c, "goto", "$+1");
    return;
  }
  for (int i = 0; i < k; ++i) Line(c, "nop");
}

void EmitSoftI2cLibrary(Compiler& c, const SoftI2cLines& lines) {
  // Where both sides transfer, each GET and PUT holds interrupts itself.
  const Bus b{{lines.scl, "SCL_BIT"},
              {lines.sda, "SDA_BIT"},
              c.handlerContext.transfers ? std::nullopt : PlanInterruptHold(c, kHoldCopy)};
  const int32_t loop = ++c.records.LabelCounter;
  Start(c, b);
  Stop(c, b);
  Send(c, loop, b);
  ++c.records.LabelCounter;
  Receive(c, loop + 1, b);
  DelaySubroutine(c);
  ++c.records.LabelCounter;
}

}  // namespace veldrano::compiler
