// The two pins of the software I2C master, as the MSSP page writes them.
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/project/device/device_records.h"
#include "veldrano/project/model/settings_records.h"

namespace veldrano::compiler {

std::optional<SoftI2cPin> ReadSoftI2cPin(const std::string& text) {
  const std::optional<PinText> pin = ReadPinText(text);
  if (!pin || !pin->bit || text.find(',') == std::string::npos || text != vb::Trim(text)) return std::nullopt;
  const std::optional<int> port = PortIndexOf(pin->port);
  if (!port || !IsPortRegisterName(pin->port)) return std::nullopt;
  const std::string name = vb::UCase(pin->port);
  return SoftI2cPin{*port, *pin->bit, name, DirectionRegisterOf(name)};
}

std::optional<SoftI2cLines> SoftI2cLinesOf(const SspSettings& ssp) {
  const std::optional<SoftI2cPin> scl = ReadSoftI2cPin(ssp.IC2scl);
  const std::optional<SoftI2cPin> sda = ReadSoftI2cPin(ssp.IC2sda);
  if (!scl || !sda) return std::nullopt;
  return SoftI2cLines{*scl, *sda};
}

}  // namespace veldrano::compiler
