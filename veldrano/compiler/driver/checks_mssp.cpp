// Check of GET and PUT over the MSSP module (SPI or I2C).
#include <string>

#include "veldrano/compiler/driver/statement_checkers.h"

namespace veldrano::compiler {

void CheckGetPut(StatementCheck& k) {
  // In an SPI mode token 3 is the chip-select pin.
  if (k.model().SSp.SSPmode <= 5 && k.IsDeviceReg("SSPCON2") && !k.IsBit(k.Tok(3))) k.TextOnly(94);
}

}  // namespace veldrano::compiler
