// The I2C master on the MSSP module: the baud rate and slew-rate bit set in
// line, then the bus primitives (start, repeated start, stop, a byte out with
// the acknowledge test, a byte in) and the addressed write and read that GET
// and PUT call, all jumped over. The software master builds the same write
// and read on its own primitives. A missing acknowledge ends a transfer with
// a stop and leaves C and I2C_Error set.
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/setting_numbers.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/core/register_init_values.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {
namespace {

constexpr int kWriteStop = 1;             // label n + 1: the stop of the write
constexpr int kReadStop = 2;              // label n + 2: the stop of the read
constexpr int kLabelsTaken = 3;

void Line(Compiler& c, const char* mnemonic, const std::string& operands = "") {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

void Send(Compiler& c) { Line(c, "CALL", "LABEL_I2C_TX"); }

// Off to the routine's stop when the byte was not acknowledged.
void AbortTo(Compiler& c, int32_t n, int k) {
  EmitBitOp(c, BitOp::SkipIfClear, "C");
  Line(c, "GOTO", "LABEL_" + std::to_string(n + k));
}

// The transmit-busy bit: R_W, else R, else SSPSTAT bit 2 by number.
void WaitWhileTransmitting(Compiler& c) {
  if (HasBit(c, "r_w")) {
    EmitBitOp(c, BitOp::SkipIfClear, "R_W");
  } else if (HasBit(c, "r")) {
    EmitBitOp(c, BitOp::SkipIfClear, "R");
  } else {
    c.out.Line("        btfsc   SSPSTAT,2");
  }
  Line(c, "GOTO", "$-1");
}

// The control byte: device code, chip-select bits (modes 0 and 2) or the
// address high byte's block bits (mode 1), and the read/write bit.
void SendControlByte(Compiler& c, bool read) {
  const SspSettings& ssp = c.model.SSp;
  const int code = ssp.IC2devADDR * 16;
  switch (ssp.IC28Bit) {
    case 0:
    case 2:
      Line(c, "MOVLW", AsmNumber(code + 2 * ssp.IC2chipEn + (read ? 1 : 0), AsmForm::Decimal));
      break;
    case 1:
      EmitBitOp(c, read ? BitOp::Set : BitOp::Clear, "C");
      Line(c, "RLF", "WREG_I2C_ADDR+1,0");
      Line(c, "ANDLW", "0XF");
      Line(c, "IORLW", AsmNumber(code + (read ? 1 : 0), AsmForm::Decimal));
      break;
    default:
      return;
  }
  Send(c);
}

// The control byte for writing, then the address bytes, each tested.
void SendHeader(Compiler& c, int32_t n, int stop) {
  SendControlByte(c, false);
  AbortTo(c, n, stop);
  if (c.model.SSp.IC28Bit == 2) {
    Line(c, "MOVF", "WREG_I2C_ADDR+1,0");
    Send(c);
    AbortTo(c, n, stop);
  }
  Line(c, "MOVF", "WREG_I2C_ADDR,0");
  Send(c);
  AbortTo(c, n, stop);
}

void StopAndReturn(Compiler& c, int32_t n, int stop) {
  c.out.Line("LABEL_" + std::to_string(n + stop));
  Line(c, "CALL", "LABEL_I2C_STOP");
  Line(c, "RETURN");
}

}  // namespace

std::optional<double> I2cBusHz(int speedIndex) {
  constexpr double kBusHz[] = {100000, 400000, 1000000};
  if (speedIndex < 0 || speedIndex > 2) return std::nullopt;
  return kBusHz[speedIndex];
}

std::optional<int> I2cBaudValue(double oscillatorHz, int speedIndex) {
  const std::optional<double> busHz = I2cBusHz(speedIndex);
  if (!busHz) return std::nullopt;
  return static_cast<int>(vb::RoundHalfEven(oscillatorHz / *busHz / 4 - 1));
}

void EmitI2cMasterPrimitives(Compiler& c) {
  const SspSettings& ssp = c.model.SSp;
  SymbolLookupContext lookup = c.Lookup();
  const std::optional<int> baud = I2cBaudValue(SettingNumber(c.model.OscillatorHz), ssp.IC2BitRate);
  if (baud && IsDeviceRegister(lookup, "SSPADD")) EmitMove(c, NamedOperand(c, "SSPADD"), ConstantOperand(*baud));
  EmitBitOp(c, BitOp::Clear, "CKE");
  // Slew-rate control off (SMP set) at 100 kHz and 1 MHz.
  EmitBitOp(c, ssp.IC2BitRate == 0 || ssp.IC2BitRate == 2 ? BitOp::Set : BitOp::Clear, "SMP");
  Line(c, "GOTO", "LABEL_" + std::to_string(c.records.SkipLabelNumber));

  struct Condition {
    const char* label;
    const char* bit;
  };
  for (const Condition& k : {Condition{"LABEL_I2C_START", "SEN"}, Condition{"LABEL_I2C_RESTART", "RSEN"},
                             Condition{"LABEL_I2C_STOP", "PEN"}}) {
    c.out.Line(k.label);
    Line(c, "clrwdt");
    EmitBitOp(c, BitOp::Set, k.bit);
    EmitBitOp(c, BitOp::SkipIfClear, k.bit);
    Line(c, "GOTO", "$-1");
    Line(c, "RETURN");
  }

  c.out.Line("LABEL_I2C_TX");
  Line(c, "clrwdt");
  Line(c, "MOVWF", "SSPBUF");
  WaitWhileTransmitting(c);
  EmitBitOp(c, BitOp::Clear, "C");
  EmitBitOp(c, BitOp::Clear, "I2C_Error");
  EmitBitOp(c, BitOp::SkipIfSet, "ACKSTAT");
  Line(c, "RETURN");
  EmitBitOp(c, BitOp::Set, "C");
  EmitBitOp(c, BitOp::Set, "I2C_Error");
  Line(c, "RETURN");

  c.out.Line("LABEL_I2C_RX");
  Line(c, "clrwdt");
  EmitBitOp(c, BitOp::Set, "RCEN");
  EmitBitOp(c, BitOp::SkipIfSet, "BF");
  Line(c, "GOTO", "$-1");
  Line(c, "MOVF", "SSPBUF,0");
  Line(c, "RETURN");
}

void EmitI2cTransferRoutines(Compiler& c) {
  const int32_t n = c.records.LabelCounter;

  c.out.Line("LABEL_I2C_TRASM");
  Line(c, "CALL", "LABEL_I2C_START");
  SendHeader(c, n, kWriteStop);
  Line(c, "MOVF", "WREG_I2C_DATA,0");
  Send(c);
  StopAndReturn(c, n, kWriteStop);

  c.out.Line("LABEL_I2C_RICE");
  Line(c, "CALL", "LABEL_I2C_START");
  SendHeader(c, n, kReadStop);
  Line(c, "CALL", "LABEL_I2C_RESTART");
  SendControlByte(c, true);
  AbortTo(c, n, kReadStop);
  Line(c, "CALL", "LABEL_I2C_RX");
  // The software master's receive fills WREG_I2C_DATA itself.
  if (HasRegister(c, "SSPCON2")) Line(c, "MOVWF", "WREG_I2C_DATA");
  StopAndReturn(c, n, kReadStop);

  c.out.Line("LABEL_" + std::to_string(c.records.SkipLabelNumber));
  c.records.LabelCounter += kLabelsTaken;
}

}  // namespace veldrano::compiler
