#pragma once
// The A/D channel a GP2 distance sensor is read on, from its pin's text on
// the GP2 page: "AN" or "ANS" and the channel's number (AN12, ANS3, any
// case). Any other text names no channel.
#include <optional>
#include <string>

namespace veldrano::compiler {

std::optional<int> Gp2Channel(const std::string& pin);

// The work register GP2IN reads the sensor into and converts there.
inline constexpr const char* kGp2Reading = "GP2REG";

}  // namespace veldrano::compiler
