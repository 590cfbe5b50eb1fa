/*
 * Reads a pin name as an AN or ANS prefix and a decimal channel number, giving nullopt for any
 * other text.
 */
#include "veldrano/compiler/plans/gp2_plan.h"

#include <cctype>

#include "veldrano/base/runtime_text.h"

namespace veldrano::compiler {
namespace {

constexpr int kLargestChannel = 15;  // the A/D channel selects hold four bits

}  // namespace

std::optional<int> Gp2Channel(const std::string& pin) {
  const std::string upper = vb::UCase(pin);
  // ANS is tried first, because ANS3 also starts with AN and its S would then fail the digit test.
  std::size_t digits = upper.starts_with("ANS") ? 3 : upper.starts_with("AN") ? 2 : 0;
  if (digits == 0 || digits == upper.size() || upper.size() - digits > 2) return std::nullopt;
  int channel = 0;
  for (; digits < upper.size(); ++digits) {
    if (!std::isdigit(static_cast<unsigned char>(upper[digits]))) return std::nullopt;
    channel = channel * 10 + (upper[digits] - '0');
  }
  if (channel > kLargestChannel) return std::nullopt;
  return channel;
}

}  // namespace veldrano::compiler
