#pragma once
// What the build summary takes from the generated program: the data memory
// its register block reserves.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veldrano::ui {

// The bytes the program's CBLOCK ... ENDC blocks reserve: each name takes the
// count after its ":" (".n" decimal, otherwise hexadecimal, the assembler's
// default radix), a name without one a byte. Nothing when the program holds
// no CBLOCK or a count that is no number.
std::optional<int32_t> ReservedDataBytes(const std::vector<std::string>& lines);

// The same from a file; nothing when it cannot be read.
std::optional<int32_t> ReadReservedDataBytes(const std::filesystem::path& asmFile);

}  // namespace veldrano::ui
