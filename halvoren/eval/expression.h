#pragma once
// The expression evaluator: literals in every radix form, character
// constants, "$", symbols, unary and binary operators by precedence, 32-bit
// wrapping arithmetic.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "halvoren/run/assembler_state.h"
#include "halvoren/diag/diagnostics.h"
#include "halvoren/eval/eval_context.h"
#include "halvoren/eval/symbol_table.h"
#include "halvoren/output/output_streamer.h"

namespace halvoren {

enum class ExprOp : std::uint8_t {
  Operand,
  // binary
  Mul, Div, Mod, Add, Sub, Shl, Shr, Ge, Gt, Lt, Le, Eq, Ne, BitAnd, BitXor, BitOr, LogAnd, LogOr,
  // unary
  Neg, Plus, Not, LogNot, High, Low, Upper, Page, Bank, Section
};

struct ExprNode {
  ExprOp op = ExprOp::Operand;
  std::int32_t value = 0;
  int type = 47;   // symbol type code of an operand
  std::int32_t section = -1;      // object mode: the symbol's section
  std::int32_t objectIndex = -1;  // object mode: the symbol's entry
  RelocKind relocKind = RelocKind::None;              // byte and section operators: their relocation kind
  bool named = false;             // a symbol operand (not a literal or folded value)
  int left = -1;   // arena indices
  int right = -1;
};

class ExpressionEvaluator {
 public:
  // Symbol uses go to `streams` as references, relocatable values in object
  // mode as relocations.
  ExpressionEvaluator(AssemblerState& state, SymbolTable& symbols, Diagnostics& diag, const EvalContext& context,
                      OutputStreamer& streams);

  // Evaluates text, bounded by the line's reader at 200 characters
  // as written (its tabs may have added blanks). Errors are reported and give 0.
  std::int32_t Evaluate(std::string_view text, bool relocationAllowed = false);
  // True when the last Evaluate parsed without an abandoning error.
  bool LastOk() const { return ok_; }

 private:
  class Parser;
  std::int32_t EvaluateNode(int index);
  bool IsConstant(int index) const;
  void Fold(int index);
  void MakeRelocation(int root);

  AssemblerState& state_;
  SymbolTable& symbols_;
  Diagnostics& diag_;
  const EvalContext& context_;
  OutputStreamer& streams_;
  std::vector<ExprNode> nodes_;
  bool ok_ = true;
};

}  // namespace halvoren
