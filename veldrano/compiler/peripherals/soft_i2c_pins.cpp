// The two pins of the software I2C master, as the MSSP page writes them.
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/project/device/device_records.h"
#include "veldrano/project/model/settings_records.h"

namespace veldrano::compiler {
namespace {

// The bit digit after the comma at `comma`, the text's last character.
std::optional<int> BitAfterComma(const std::string& text, std::size_t comma) {
  if (text.size() != comma + 2 || text[comma] != ',') return std::nullopt;
  const int bit = text[comma + 1] - '0';
  if (bit < 0 || bit >= kBitLimit) return std::nullopt;
  return bit;
}

}  // namespace

std::optional<SoftI2cPin> ReadSoftI2cPin(const std::string& text) {
  const std::string upper = vb::UCase(text);
  if (upper.rfind("GPIO", 0) == 0) {
    const std::optional<int> bit = BitAfterComma(upper, 4);
    if (!bit) return std::nullopt;
    return SoftI2cPin{0, *bit, "GPIO", "TRISIO"};
  }
  if (upper.rfind("PORT", 0) != 0 || upper.size() < 5) return std::nullopt;
  const int port = upper[4] - 'A';
  const std::optional<int> bit = BitAfterComma(upper, 5);
  if (port < 0 || port >= kPortLimit || !bit) return std::nullopt;
  const std::string letter = upper.substr(4, 1);
  return SoftI2cPin{port, *bit, "PORT" + letter, "TRIS" + letter};
}

std::optional<SoftI2cLines> SoftI2cLinesOf(const SspSettings& ssp) {
  const std::optional<SoftI2cPin> scl = ReadSoftI2cPin(ssp.IC2scl);
  const std::optional<SoftI2cPin> sda = ReadSoftI2cPin(ssp.IC2sda);
  if (!scl || !sda) return std::nullopt;
  return SoftI2cLines{*scl, *sda};
}

}  // namespace veldrano::compiler
