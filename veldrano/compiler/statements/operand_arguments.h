#pragma once
// The values an emitter takes from its statement's operands, as the check's
// operand reader read them (Compiler::operands).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/compiler/expr/literal_constants.h"

namespace veldrano::compiler {

struct Compiler;

// The number read at `token` in any literal form; nullopt for a name or a
// place not read.
std::optional<int64_t> OperandNumber(const Compiler& c, int token);
// The number read at `token`, or `fallback` for a place not read (an empty
// one); a name there fails the statement.
int64_t OperandNumberOr(const Compiler& c, int token, int64_t fallback);
// One of `words` (upper case; word i stands for i) or its number.
std::optional<int64_t> OperandChoice(const Compiler& c, int token, std::span<const std::string_view> words);
// The operand read at `token` as written (a keyword, a name, a path); ""
// for a place not read.
std::string OperandName(const Compiler& c, int token);

// A place that takes a variable or a literal, as the operand reader read it.
struct ValueOperand {
  std::string written;             // the token as written
  std::optional<int64_t> literal;  // a literal's value
  // What the move generators take: ".N" for a literal, else the name.
  std::string Source() const;
};
// The same as a move's operand: a constant of its value, else the name.
OperandValue MoveOperandOf(Compiler& c, const ValueOperand& value);
ValueOperand ValueArgument(const Compiler& c, int token);
// An operand as read, as a move's operand: a constant in the form it was
// written, else a variable and its bytes.
OperandValue MoveOperandOf(Compiler& c, const OperandValue& read);
// The same for the operand read at `token`; empty for a place not read.
OperandValue MoveOperandRead(Compiler& c, int token);


// LEFT and RIGHT: LEFT is 1.
inline constexpr std::string_view kShiftWords[] = {"RIGHT", "LEFT"};
constexpr int64_t kShiftLeft = 1;

}  // namespace veldrano::compiler
