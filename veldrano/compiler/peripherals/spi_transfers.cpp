// SPI over the MSSP module: the exchange routine LABEL_SPI_TRASM (W out, the
// byte received back in W), plain transfers framed by a chip-select pin, and
// the command protocol of a serial EEPROM through the SPI@ macros.
#include <string>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/mssp.h"

namespace veldrano::compiler {
namespace {

constexpr int64_t kDummyByte = 0xAA;  // clocked out while a byte is read
constexpr int kWriteInProgressBit = 0;       // of the EEPROM's status byte
constexpr const char* kAddress = "WREG_SPI_ADDR";
constexpr const char* kData = "WREG_SPI_DATA";

void Call(Compiler& c) { c.out.Line(AsmInstruction("CALL", "LABEL_SPI_TRASM")); }

// W := the operand's byte, then the exchange.
void Send(Compiler& c, const OperandValue& operand, int byteIndex = 0) {
  EmitLoadW(c, operand, byteIndex);
  Call(c);
}

void SendCode(Compiler& c, uint8_t code) { Send(c, ConstantOperand(code)); }

// The address bytes the settings ask for, high byte first. A constant or a
// WORD or wider variable goes out as it is; for two address bytes a BYTE
// variable or element is first widened with zeros into WREG_SPI_ADDR (then a
// WORD) by the width rules of a move, and that register's bytes go out.
void SendAddress(Compiler& c, const OperandValue& address) {
  const int bytes = SpiAddressBytes(c.model.SSp);
  if (bytes == 0) return;
  if (bytes != 2) return Send(c, address, 0);
  OperandValue sent = address;
  if (!address.IsConstant() && address.bytes < 2) {
    sent = NamedOperand(c, kAddress);
    EmitMove(c, sent, address);
  }
  Send(c, sent, 1);
  Send(c, sent, 0);
}

void StoreW(Compiler& c, const std::string& target) { c.out.Line(AsmInstruction("movwf", target)); }

// The byte read, in W, into the GET's variable; a wider variable gets zeros
// above it by the width rules of a move.
void StoreRead(Compiler& c, const OperandValue& data) {
  if (data.bytes <= 1) return StoreW(c, data.name);
  StoreW(c, kData);
  EmitMove(c, data, NamedOperand(c, kData));
}

// The chip-select pin as the SPI@ macros take it: "PORTC,2". A name the
// device does not know stays as written; the select line reports it.
std::string ChipSelectOperand(Compiler& c, const std::string& pin) {
  SymbolLookupContext lookup = c.Lookup();
  if (!FindBitSymbol(lookup, pin, "")) return pin;
  const FoundRegister f = c.model.device.FoundRegister;
  return c.model.device.RegisterMap(f.Bank, f.Address, 0).RegisterName + "," + std::to_string(f.Bit);
}

void Macro(Compiler& c, const char* name, const std::string& chipSelect) {
  c.out.Line("        " + std::string(name) + " " + chipSelect);
  c.out.Line(AsmInstruction("nop", ""));
}

// Reads the status until the write-in-progress bit is clear; each pass reads it again.
void WaitWhileBusy(Compiler& c, const std::string& chipSelect) {
  const std::string again = "LABEL_" + std::to_string(c.records.LabelCounter++);
  c.out.Line(again);
  Macro(c, "SPI@BUSY", chipSelect);
  StoreW(c, kData);
  c.out.Line(AsmInstruction("BTFSC", std::string(kData) + ", " + std::to_string(kWriteInProgressBit)));
  c.out.Line(AsmInstruction("goto", again));
}

// After the chip is released the clock goes back to the configured idle level.
void RestoreClockPolarity(Compiler& c) {
  const std::optional<int> ckp = SpiClockPolarity(c.model.SSp);
  EmitBitOp(c, ckp.value_or(1) == 1 ? BitOp::Set : BitOp::Clear, "ckp");
}

void WriteEeprom(Compiler& c, const GetPutStatement& s) {
  const SspSettings& ssp = c.model.SSp;
  const std::string chipSelect = ChipSelectOperand(c, s.extra);
  c.out.Line(AsmInstruction("bsf", chipSelect));
  Macro(c, "SPI@WREN", chipSelect);
  Macro(c, "SPI@WRSR", chipSelect);
  // The status write runs its own write cycle; the chip takes no write enable meanwhile.
  WaitWhileBusy(c, chipSelect);
  Macro(c, "SPI@WREN", chipSelect);
  c.out.Line(AsmInstruction("bcf", chipSelect));
  SendCode(c, ssp.WRITE);
  SendAddress(c, s.address);
  Send(c, s.data);
  EmitBitOp(c, BitOp::Clear, "ckp");
  EmitBitOp(c, BitOp::Set, s.extra);
  RestoreClockPolarity(c);
  WaitWhileBusy(c, chipSelect);
}

void MasterStatement(Compiler& c, const GetPutStatement& s, bool eeprom) {
  const SspSettings& ssp = c.model.SSp;
  if (s.direction == TransferDirection::Put && eeprom) return WriteEeprom(c, s);
  EmitBitOp(c, BitOp::Clear, s.extra);
  if (s.direction == TransferDirection::Put) {
    SendAddress(c, s.address);
    Send(c, s.data);
  } else {
    if (eeprom) {
      SendCode(c, ssp.READ);
      SendAddress(c, s.address);
    }
    Send(c, ConstantOperand(kDummyByte));
    StoreRead(c, s.data);
  }
  EmitBitOp(c, BitOp::Set, s.extra);
}

// The master clocks: a PUT only loads the buffer, a GET waits for the byte.
void SlaveStatement(Compiler& c, const GetPutStatement& s, bool eeprom) {
  if (s.direction == TransferDirection::Put) {
    EmitLoadW(c, s.data, 0);
    c.out.Line(AsmInstruction("MOVWF", "SSPBUF"));
    return;
  }
  if (eeprom) c.out.Line("        clrw");
  Call(c);
  StoreRead(c, s.data);
}

}  // namespace

void EmitSpiTransferRoutine(Compiler& c) {
  c.out.Line(AsmInstruction("GOTO", "LABEL_SPI"));
  c.out.Line("LABEL_SPI_TRASM");
  if (!IsSpiSlaveMode(c.model.SSp.SSPmode)) c.out.Line(AsmInstruction("MOVWF", "SSPBUF"));
  EmitBitOp(c, BitOp::SkipIfSet, "BF");
  c.out.Line(AsmInstruction("GOTO", "$-1"));
  c.out.Line(AsmInstruction("MOVF", "SSPBUF,0"));
  c.out.Line(AsmInstruction("RETURN", ""));
  c.out.Line("LABEL_SPI");
}

void EmitSpiStatement(Compiler& c, const GetPutStatement& s) {
  const bool eeprom = c.model.SSp.IstructionEnable;
  if (IsSpiSlaveMode(c.model.SSp.SSPmode)) {
    SlaveStatement(c, s, eeprom);
  } else {
    MasterStatement(c, s, eeprom);
  }
}

}  // namespace veldrano::compiler
