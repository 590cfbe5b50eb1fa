// GET and PUT over I2C: the byte and the address through the work registers
// WREG_I2C_DATA and WREG_I2C_ADDR, then a call of the mode's library. The
// masters' addressed write and read take both from there; the slave's queue
// routine sends W, so a PUT hands it the data byte, and its receive routine
// returns the byte in W.
#include <string>

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/core/register_init_values.h"

namespace veldrano::compiler {
namespace {

constexpr const char* kAddress = "WREG_I2C_ADDR";
constexpr const char* kData = "WREG_I2C_DATA";

// The address into WREG_I2C_ADDR by the width rules of a move: a narrower
// address widened with zeros (the high address byte of a BYTE variable is
// 0), a wider one cut to the register's low bytes.
void MoveAddress(Compiler& c, const GetPutStatement& s) {
  EmitMove(c, NamedOperand(c, kAddress), s.address);
}

}  // namespace

void EmitI2cStatement(Compiler& c, const GetPutStatement& s) {
  // The slave's routines take the byte in W and return it in W.
  const bool slave = HasRegister(c, "SSPCON2") && IsI2cSlaveMode(c.model.SSp.SSPmode);
  if (s.direction == TransferDirection::Put) {
    EmitMove(c, NamedOperand(c, kData), s.data, MoveByteIndex(s.extra));
    MoveAddress(c, s);
    if (slave) c.out.Line(AsmInstruction("MOVF", std::string(kData) + ",0"));
    c.out.Line(AsmInstruction("CALL", "LABEL_I2C_TRASM"));
    return;
  }
  MoveAddress(c, s);
  c.out.Line(AsmInstruction("CALL", "LABEL_I2C_RICE"));
  if (slave) c.out.Line(AsmInstruction("MOVWF", kData));
  EmitMove(c, NamedOperand(c, s.data.name), NamedOperand(c, kData), MoveByteIndex(s.extra));
}

}  // namespace veldrano::compiler
