#pragma once
// Look-ups that return the place a name denotes rather than leaving it in the
// device's FoundRegister for the caller to read back.
#include <optional>
#include <string_view>

#include "veldrano/project/device/device_records.h"

namespace veldrano::compiler {

struct Compiler;

// The register a name denotes; nullopt when it denotes none.
std::optional<FoundRegister> FindRegisterPlace(Compiler& c, std::string_view name);
// The register and bit a bit name denotes; nullopt when it denotes none.
std::optional<FoundRegister> FindBitPlace(Compiler& c, std::string_view name);

}  // namespace veldrano::compiler
