#pragma once
// The DIM statement: declares a variable and gives it RAM.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "veldrano/compiler/core/checked_lines.h"
#include "veldrano/compiler/core/label_lines.h"
#include "veldrano/compiler/core/variable_allocation.h"

namespace veldrano::compiler {

struct Compiler;

// The declared highest index of a DIM's name: 0 without an index, else the
// value of the index written as a decimal number or a well-formed literal
// (INT32_MAX for one beyond 16 bits); nullopt for any other index.
std::optional<int32_t> DeclaredBound(const std::string& name);

// The characters of a name that the assembler tells apart; two names alike
// in these would be one symbol.
constexpr std::size_t kAssemblerNameLength = 32;

// Whether a DIM's name can stand in the generated program as written: a
// letter, then letters, digits and underscores, at most kLongestName of
// them, and for an array an index in brackets at its end ("buf(15)"; the
// index itself is judged apart).
bool IsDeclarableName(std::string_view token);

// The declaration a DIM line makes (a pin's empty bit taken as "0");
// nullopt when its index is no number.
std::optional<VariableDeclaration> DimDeclaration(const DimLine& dim);
// The places a DIM tries, in order: a single variable prefers RAM that every
// bank reaches, an array banked RAM.
std::span<const Placement> DimPlaces(const VariableDeclaration& declaration);
// Whether CompileDim would place the line's variable in the RAM still free.
bool DimFits(const Compiler& c, const DimLine& dim);

// A DIM refused for want of room, for its pin's bit, its kind, its bound or
// its AS still declares its name, kind and width (a pin as bit 0): the lines
// that use it are not refused for it. Notes the checked line; the names are
// placed once every declaration has its room, and after each line of the
// passes (a DIM after THEN).
void DeclareWithoutRoom(Compiler& c);
void PlaceDeclaredWithoutRoom(Compiler& c);

// Takes name, bound and type from the check's DimLine, counts the bytes in
// DataMemoryUsed and places the variable: a single variable in shared RAM,
// access RAM or banked RAM, an array in banked RAM or shared RAM, whichever
// has room first. A declaration that finds no place posts message 43 and
// counts in PrepassErrorCount. Emits no code.
void CompileDim(Compiler& c);

}  // namespace veldrano::compiler
