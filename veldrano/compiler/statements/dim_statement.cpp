#include "veldrano/compiler/statements/dim_statement.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/variable_allocation.h"
#include "veldrano/project/device/array_operand.h"
#include "veldrano/project/helpers/shared_routines.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

struct TypeWord {
  const char* word;
  VariableType type;
  int bytesPerElement;
};

constexpr TypeWord kTypeWords[] = {
    {"BIT", VariableType::Bit, 0},
    {"BYTE", VariableType::Byte, 1},
    {"WORD", VariableType::Word, 2},
    {"LONG", VariableType::Long, 3},
};

// The declared upper index: the array index of token 1 ("0x" and hexadecimal
// digits for a number), 0 without one.
int32_t DeclaredBound(Compiler& c) {
  const std::string& name = c.Token(1);
  if (!IsArrayRef(name)) return 0;
  const std::string index = GetArrayIndex(name);
  return Hex_to_Dec(index.size() > 2 ? index.substr(2) : std::string(), c.io.messages);
}

void CountDataMemory(Compiler& c, int32_t bound, int bytesPerElement) {
  const int64_t total = static_cast<int64_t>(c.records.DataMemoryUsed) +
                        (static_cast<int64_t>(bound) + 1) * bytesPerElement;
  c.records.DataMemoryUsed = static_cast<int32_t>(
      std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

void CompileDim(Compiler& c) {
  const int32_t bound = DeclaredBound(c);
  std::string name = c.Token(1);
  if (bound == 0 && IsArrayRef(name)) name = StripArrayIndex(name);

  VariableType type = VariableType::PortPin;
  const std::string typeWord = vb::UCase(c.Token(3));
  for (const TypeWord& row : kTypeWords) {
    if (typeWord != row.word) continue;
    type = row.type;
    CountDataMemory(c, bound, row.bytesPerElement);
  }
  if (type == VariableType::Bit && IsArrayRef(name)) type = VariableType::BitArray;
  // An array is declared by its name alone.
  if (bound > 0 && IsArrayRef(name)) name = name.substr(0, name.find('('));
  // The statement keeps the declared name, as the later passes read it.
  c.Token(1) = name;
  const VariableDeclaration declaration{name, type, bound, c.Token(3), c.Token(4)};

  const std::span<const Placement> places = bound == 0 ? std::span<const Placement>(kScalarPlaces)
                                                       : std::span<const Placement>(kArrayPlaces);
  const std::size_t attempts = type == VariableType::PortPin ? 1 : places.size();
  bool placed = false;
  for (std::size_t i = 0; i < attempts && !placed; ++i) {
    placed = AllocateVariable(c, declaration, places[i].kind);
  }
  if (!placed) {
    ++c.records.PrepassErrorCount;
    AddError(c, c.CurrentLine, name + " " + c.Token(3) + " " + LoadText(43));
  }
}

}  // namespace veldrano::compiler
