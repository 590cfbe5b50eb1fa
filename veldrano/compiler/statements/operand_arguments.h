#pragma once
// The values an emitter takes from its statement's operands: as the check's
// operand reader read them, else the tokenizer's literal of the token.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/compiler/expr/literal_constants.h"

namespace veldrano::compiler {

struct Compiler;

// The number at `token` in any literal form; nullopt for a name or an empty place.
std::optional<int64_t> OperandNumber(Compiler& c, int token);
// The number at `token`, or `fallback` for an empty place; a name there
// fails the statement.
int64_t OperandNumberOr(Compiler& c, int token, int64_t fallback);
// One of `words` (upper case; word i stands for i) or its number.
std::optional<int64_t> OperandChoice(Compiler& c, int token, std::span<const std::string_view> words);

// A place that takes a variable or a literal, as the operand reader read it.
struct ValueOperand {
  std::string written;             // the token as written
  std::optional<int64_t> literal;  // a literal's value
  // What the move generators take: ".N" for a literal, else the name.
  std::string Source() const;
};
ValueOperand ValueArgument(Compiler& c, int token);


// LEFT and RIGHT: LEFT is 1.
inline constexpr std::string_view kShiftWords[] = {"RIGHT", "LEFT"};
constexpr int64_t kShiftLeft = 1;

}  // namespace veldrano::compiler
