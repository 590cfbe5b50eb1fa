#pragma once
// FUNCTION blocks: a build keeps every FUNCTION line from the dispatcher, so
// no function is ever entered; END FUNCTION closes the block.
#include <cstdint>

namespace veldrano::compiler {

struct Compiler;

inline constexpr uint8_t kNoFunction = 255;

}  // namespace veldrano::compiler
