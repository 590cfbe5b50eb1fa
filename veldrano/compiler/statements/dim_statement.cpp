/*
 * Turns a checked DIM line into a VariableDeclaration and finds register memory for it.
 * DimDeclaration is the step that DimFits, DeclareWithoutRoom and CompileDim share, so the check
 * and the later placement judge the same name, type and bound, and both take the order of places
 * from DimPlaces. A refused line takes another path: DeclareWithoutRoom queues its declaration in
 * the compiler state, and PlaceDeclaredWithoutRoom later works through that queue and empties it.
 */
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
#include "veldrano/compiler/core/operand_values.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/core/element_index.h"
#include "veldrano/project/helpers/shared_routines.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

struct TypeWord {
  const char* word;
  VariableType type;
  // What one element adds to the data memory count; BIT adds nothing, and a type word outside the
  // table is not counted at all.
  int bytesPerElement;
};

constexpr TypeWord kTypeWords[] = {
    {"BIT", VariableType::Bit, 0},
    {"BYTE", VariableType::Byte, 1},
    {"WORD", VariableType::Word, 2},
    {"LONG", VariableType::Long, 3},
};


bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool IsNameCharacter(char ch) { return IsLetter(ch) || (ch >= '0' && ch <= '9') || ch == '_'; }

// The bound is the highest index, so there is one element more: w(3) AS WORD adds (3 + 1) * 2 = 8.
void CountDataMemory(Compiler& c, int32_t bound, int bytesPerElement) {
  // The sum is taken in 64 bits because a bound may be INT32_MAX, where adding one would overflow
  // int32_t.
  const int64_t total = static_cast<int64_t>(c.records.DataMemoryUsed) +
                        (static_cast<int64_t>(bound) + 1) * bytesPerElement;
  c.records.DataMemoryUsed = static_cast<int32_t>(
      std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

std::optional<int32_t> DeclaredBound(const std::string& name) {
  if (!IsArrayRef(name)) return 0;
  // The bound by its value in any number form (a decimal number comes as "0x"
  // and hexadecimal digits); one past 16 bits fits no RAM.
  const std::optional<int64_t> value = ReadLiteral(GetArrayIndex(name)).Number();
  if (!value) return std::nullopt;
  // The limit is the signed 16-bit maximum: 32767 is kept, 32768 already becomes INT32_MAX.
  return *value <= std::numeric_limits<int16_t>::max() ? static_cast<int32_t>(*value)
                                                       : std::numeric_limits<int32_t>::max();
}

bool IsDeclarableName(std::string_view token) {
  const std::size_t open = token.find('(');
  if (open != std::string_view::npos && token.back() != ')') return false;
  // Without a bracket, open is npos and substr returns the whole token; "(3)" leaves an empty
  // name, which is refused before front() reads it.
  const std::string_view name = token.substr(0, open);
  return !name.empty() && name.size() <= kLongestName && IsLetter(name.front()) &&
         std::all_of(name.begin(), name.end(), IsNameCharacter);
}

std::optional<VariableDeclaration> DimDeclaration(const DimLine& dim) {
  if (!dim.bound) return std::nullopt;
  const int32_t bound = *dim.bound;
  std::string name = dim.name;
  // An index of 0 makes a single variable: x(0) goes on as x, so the array tests below no longer
  // match it.
  if (bound == 0 && IsArrayRef(name)) name = StripArrayIndex(name);
  // Whatever the table does not list is taken as a port, so PORTB or an unknown word stays a
  // PortPin.
  VariableType type = VariableType::PortPin;
  const std::string typeWord = vb::UCase(dim.type);
  for (const TypeWord& row : kTypeWords)
    if (typeWord == row.word) type = row.type;
  // This must come before the index is cut off, since the brackets are what tells flags(9) from a
  // single BIT.
  if (type == VariableType::Bit && IsArrayRef(name)) type = VariableType::BitArray;
  // An array is declared by its name alone.
  if (bound > 0 && IsArrayRef(name)) name = name.substr(0, name.find('('));
  return VariableDeclaration{name, type, bound, dim.type, dim.bit.empty() ? "0" : dim.bit};
}

std::span<const Placement> DimPlaces(const VariableDeclaration& declaration) {
  return declaration.bound == 0 ? std::span<const Placement>(kScalarPlaces) : std::span<const Placement>(kArrayPlaces);
}

bool DimFits(const Compiler& c, const DimLine& dim) {
  const std::optional<VariableDeclaration> declaration = DimDeclaration(dim);
  return declaration && VariableFits(c.model.device, *declaration, DimPlaces(*declaration));
}

void DeclareWithoutRoom(Compiler& c) {
  if (const std::optional<VariableDeclaration> declaration = DimDeclaration(c.checked.dim))
    c.declaredWithoutRoom.push_back(*declaration);
}

void PlaceDeclaredWithoutRoom(Compiler& c) {
  for (const VariableDeclaration& declaration : c.declaredWithoutRoom) {
    SymbolLookupContext lookup = c.Lookup();
    if (FindRegisterSymbol(lookup, declaration.name) || FindBitSymbol(lookup, declaration.name, "")) continue;
    bool placed = true;
    if (declaration.type != VariableType::PortPin) {
      placed = PlaceStandIn(c, declaration, DimPlaces(declaration));
    } else if (!PlaceVariable(c, declaration, DimPlaces(declaration))) {
      // A pin of a port the chip lacks stands in as a bit of RAM.
      VariableDeclaration bit = declaration;
      bit.type = VariableType::Bit;
      placed = PlaceStandIn(c, bit, DimPlaces(bit));
    }
    // No room even for a stand-in, or a BIT array whose elements are not
    // known (a bound unread or past the RAM): its lines are the DIM's.
    if (!placed || declaration.type == VariableType::BitArray) c.refusedNames.insert(vb::UCase(declaration.name));
  }
  c.declaredWithoutRoom.clear();
}

void CompileDim(Compiler& c) {
  const DimLine& dim = c.checked.dim;
  const std::optional<VariableDeclaration> declaration = DimDeclaration(dim);
  // The check refused a bound that is no number and a declaration without room.
  if (!declaration) throw GeneratorDefect("DIM bound not valid: " + dim.name);
  // Counting comes before placing, so the bytes stay counted even when the placement below throws.
  const std::string typeWord = vb::UCase(dim.type);
  for (const TypeWord& row : kTypeWords)
    if (typeWord == row.word) CountDataMemory(c, declaration->bound, row.bytesPerElement);
  if (!PlaceVariable(c, *declaration, DimPlaces(*declaration)))
    throw GeneratorDefect("no place for " + declaration->name);
}

}  // namespace veldrano::compiler
