// Check of GET and PUT over the MSSP module (SPI or I2C).
#include <string>

#include "veldrano/compiler/checks/statement_checkers.h"

namespace veldrano::compiler {

void CheckGetPut(StatementCheck& k) {
  // In an SPI mode, on a chip whose module drives SPI, token 3 is the chip-select pin.
  const bool spiModule = k.IsDeviceReg("SSPCON2") || k.IsDeviceReg("SSPCON") || k.IsDeviceReg("SSPCON1");
  if (k.model().SSp.SSPmode > 5 || !spiModule) return;
  if (k.Empty(3)) k.TextOnly(94);
  else if (!k.IsPin(k.Tok(3))) k.TokenFirst(k.Tok(3), 45);
}

}  // namespace veldrano::compiler
