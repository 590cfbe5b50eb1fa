// Check of GET and PUT over the MSSP module (SPI or I2C).
#include <string>

#include "veldrano/compiler/driver/statement_checkers.h"
#include "veldrano/compiler/peripherals/mssp.h"

namespace veldrano::compiler {

void CheckGetPut(StatementCheck& k) {
  const SspSettings& ssp = k.model().SSp;
  if (ssp.IC2Enable != 1) {
    k.TokenBlank(k.Tok(0), 19);
    return;
  }
  if (ssp.SSPmode <= 5) {
    if (k.IsDeviceReg("SSPCON2") && !k.IsBit(k.Tok(3))) {
      k.TextOnly(94);
      return;
    }
  } else {
    if (ssp.IC2devADDR > 255 || ssp.IC2devADDR == 0) {
      k.TokenBlank(k.Tok(0), 19);
      return;
    }
    const bool softMaster = !k.IsDeviceReg("SSPCON2");
    if (softMaster && (ssp.IC2scl.empty() || ssp.IC2sda.empty())) {
      k.TokenBlank(k.Tok(0), 19);
      return;
    }
    // The masters know three bus speeds only.
    if ((softMaster || ssp.SSPmode == 8) && !I2cBusHz(ssp.IC2BitRate)) {
      k.TokenBlank(k.Tok(0), 19);
      return;
    }
  }
}

}  // namespace veldrano::compiler
