#include "veldrano/compiler/core/port_pin.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/device/register_names.h"

namespace veldrano::compiler {

bool IsPortRegisterName(const std::string& holder) {
  const std::string prefix = vb::UCase(vb::Left(holder, 4));
  return prefix == "PORT" || prefix == "GPIO";
}

std::optional<PortPin> ReadPortPin(Compiler& c, const std::string& text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || comma == 0) return std::nullopt;
  const std::string bit = text.substr(comma + 1);
  if (bit.size() != 1 || bit[0] < '0' || bit[0] > '7') return std::nullopt;
  PortPin pin{text, text.substr(0, comma), bit[0] - '0'};
  if (!NamesRegister(c.model.device, pin.port)) return std::nullopt;
  return pin;
}

}  // namespace veldrano::compiler
