#pragma once
// FUNCTION blocks written as assembler macros, and the table of their names.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// A FUNCTION heading: FUNCTION name [params] AS type. A bracket's place
// among the parameters holds none.
struct FunctionHeading {
  std::string name;
  std::vector<std::optional<std::string>> params;
  std::optional<std::string> type;  // nullopt: AS on the last word, or no AS
};
FunctionHeading ReadFunctionHeading(std::span<const std::string> words);

// Enters the function into `table`, writes its macro header and sets
// InFunctionBlock. Throws StatementFailure when the table is full or the
// heading has no type. END FUNCTION (EmitEndFunction) writes "ENDM".
void EmitFunctionMacro(Compiler& c, FunctionTable& table, const FunctionHeading& heading);

}  // namespace veldrano::compiler
