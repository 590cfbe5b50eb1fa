#pragma once
// GET and PUT over the MSSP module: the library of the configured mode,
// written once per build (at start-up, jumped over), the module's
// initialisation, and the statements' code over SPI and I2C.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/base/operand_value.h"

namespace veldrano {
struct SspSettings;
}

namespace veldrano::compiler {

struct Compiler;

enum class TransferDirection { Get, Put };

// A GET or PUT statement as its operands were read.
struct GetPutStatement {
  TransferDirection direction = TransferDirection::Put;
  OperandValue address;  // token 1
  OperandValue data;     // token 2: the byte sent (PUT) or the variable that takes it (GET)
  std::string extra;     // token 3: the SPI chip-select pin; over I2C the byte index of the data move
};

// The statement from its operands; nullopt when `keyword` is neither GET nor
// PUT (letter case ignored).
std::optional<GetPutStatement> ReadGetPut(const std::string& keyword, OperandValue address, OperandValue data,
                                          std::string extra);

// SSPM3..SSPM0 values 0 to 5 clock bytes over SPI (4 and 5 as a slave).
bool IsSpiMode(int mode);
bool IsSpiSlaveMode(int mode);
// Modes 6, 7, 14 and 15: the MSSP as an I2C slave.
bool IsI2cSlaveMode(int mode);

// The chip has a library for the configured mode.
bool MsspModeSupported(Compiler& c);
// Whether the start-up code writes the library: the bus on, its port on the
// chip and a mode the chip supports; and whether that library is the slave's.
bool StartupWritesMsspLibrary(Compiler& c);
bool StartupWritesI2cSlave(Compiler& c);
// The address the I2C slave answers to, as the page sets it; nullopt when it
// is no byte, which the project check refuses.
std::optional<int64_t> I2cSlaveAddress(const SspSettings& ssp);
// The library of the configured mode, once per build; the mode is one the
// chip supports.
void EmitMsspLibrary(Compiler& c);
// The statement's code; the library is written first when it is not yet.
void EmitGetPutStatement(Compiler& c, const GetPutStatement& s);

// The module's pin directions and its control registers from the settings.
void EmitMsspInit(Compiler& c);

// The configured clock polarity (CKP) of the SPI modes; nullopt when the
// setting leaves the bit as the register settings give it.
std::optional<int> SpiClockPolarity(const SspSettings& ssp);
// The address bytes an SPI statement sends: two when the setting is 2, one
// for any other setting above 0 (the project's default 16 among them), else none.
int SpiAddressBytes(const SspSettings& ssp);

// SPI: the byte exchange routine LABEL_SPI_TRASM and the statements' code.
void EmitSpiTransferRoutine(Compiler& c);
void EmitSpiStatement(Compiler& c, const GetPutStatement& s);

// I2C: the statements' code, and the libraries of the I2C modes.
void EmitI2cStatement(Compiler& c, const GetPutStatement& s);
void EmitI2cSlaveLibrary(Compiler& c, int16_t mode);
void EmitI2cMasterPrimitives(Compiler& c);
void EmitI2cTransferRoutines(Compiler& c);

// A pin of the software I2C master: "PORT", a port letter, a comma and a bit
// digit ("PORTB,1"), or "GPIO", a comma and a bit digit, in any letter case.
struct SoftI2cPin {
  int port = 0;  // the port's index: A is 0; GPIO is port 0
  int bit = 0;
  std::string portRegister;       // "PORT" and the letter ("PORTB"), or "GPIO", as the chip names it
  std::string directionRegister;  // "TRIS" and the letter ("TRISB"); "TRISIO" for GPIO
  // The pin as an instruction's operand: "PORTB,1".
  std::string Operand() const { return portRegister + "," + std::to_string(bit); }
};
// The pin a text names; nullopt for a text of any other form.
std::optional<SoftI2cPin> ReadSoftI2cPin(const std::string& text);
struct SoftI2cLines {
  SoftI2cPin scl;
  SoftI2cPin sda;
};
// Both lines of the settings; nullopt when either text names no pin.
std::optional<SoftI2cLines> SoftI2cLinesOf(const SspSettings& ssp);
// The software master's bus primitives on `lines`.
void EmitSoftI2cLibrary(Compiler& c, const SoftI2cLines& lines);

// The bus clock of an I2C speed index: 0 100 kHz, 1 400 kHz, 2 1 MHz;
// nullopt for any other index.
std::optional<double> I2cBusHz(int speedIndex);
// SSPADD of the MSSP master: Fosc / bus clock / 4 - 1, halves to even.
std::optional<int> I2cBaudValue(double oscillatorHz, int speedIndex);
// Instruction cycles of the software master's quarter bit, halves to even.
std::optional<int> SoftI2cQuarterBitCycles(double oscillatorHz, int speedIndex);
// The software master's inline quarter-bit delay.
void EmitI2cBitDelay(Compiler& c);

}  // namespace veldrano::compiler
