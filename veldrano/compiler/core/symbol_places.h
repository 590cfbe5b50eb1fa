#pragma once
// Look-ups that return the place a name denotes rather than leaving it in the
// device's FoundRegister for the caller to read back.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/project/device/device_records.h"

namespace veldrano::compiler {

struct Compiler;

// The register a name denotes; nullopt when it denotes none.
std::optional<FoundRegister> FindRegisterPlace(Compiler& c, std::string_view name);
// The register and bit a bit name denotes; nullopt when it denotes none.
std::optional<FoundRegister> FindBitPlace(Compiler& c, std::string_view name);

// The name as its declaration or the device spells it; of an element x(i)
// the array's name and a named index. A name no symbol list holds comes back
// as written.
std::string DeclaredSpelling(Compiler& c, const std::string& name);

// Writes the names of the statement's words from word `first` on as
// declared, so that the generated program names each symbol as its
// definition does: names are matched in any case, the assembler matches them
// exactly. Labels (a word ending in ":", the word after GOTO or CALL) stay
// as written.
void SpellNamesAsDeclared(Compiler& c, std::vector<std::string>& tokens, std::size_t first);

}  // namespace veldrano::compiler
