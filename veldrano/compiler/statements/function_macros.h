#pragma once
// FUNCTION blocks written as assembler macros, and the table of their names.
#include <array>
#include <cstdint>
#include <string>

namespace veldrano::compiler {

struct Compiler;

inline constexpr int kFunctionTableSize = 256;
inline constexpr int kFunctionParams = 31;
inline constexpr uint8_t kNoFunction = 255;

struct FunctionEntry {
  std::string Name;    // empty: a free entry
  std::string AsType;
  std::array<std::string, kFunctionParams> Param{};
  int16_t ParamCount = 0;
};

// One build's functions; a new build starts with an empty table.
struct FunctionTable {
  std::array<FunctionEntry, kFunctionTableSize> entries{};
  void Clear() { entries.fill(FunctionEntry{}); }
};

// The index of the function called `name` (blind to case), or kNoFunction.
// The last entry is never found.
uint8_t FindFunction(const FunctionTable& table, const std::string& name);

// FUNCTION line (token 0 "FUNCTION"): enters the function into `table` and
// writes its macro header; END FUNCTION: writes "ENDM". Sets InFunctionBlock.
// Throws StatementFailure when the table is full or AS has no type after it.
void EmitFunctionMacro(Compiler& c, FunctionTable& table);

}  // namespace veldrano::compiler
