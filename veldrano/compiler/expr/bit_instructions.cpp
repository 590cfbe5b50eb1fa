#include "veldrano/compiler/expr/bit_instructions.h"

#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/emitted_lines.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/symbol_places.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/core/element_index.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

struct BitInstruction {
  const char* mnemonic;
  const char* errorWord;  // of the undefined-name diagnostic
};

const BitInstruction& InstructionOf(BitOp op) {
  static constexpr BitInstruction kBsf{"bsf", " Error Bsf "};
  static constexpr BitInstruction kBcf{"bcf", " Error Bcf "};
  static constexpr BitInstruction kBtfsc{"btfsc", " Error btfsc "};
  static constexpr BitInstruction kBtfss{"btfss", " Error btfss "};
  switch (op) {
    case BitOp::Set: return kBsf;
    case BitOp::Clear: return kBcf;
    case BitOp::SkipIfClear: return kBtfsc;
    case BitOp::SkipIfSet: return kBtfss;
  }
  return kBsf;
}

// The instruction line for the bit, or nothing: an undefined name is reported
// when `report` holds; a bit whose register cell has no name is skipped.
std::optional<std::string> BitLine(Compiler& c, const std::string& name, const BitInstruction& op, bool report) {
  const std::optional<FoundRegister> place = FindBitPlace(c, name);
  if (!place) {
    // A statement's check finds its bits: the start-up code and libraries
    // report a bit the chip lacks.
    if (report) AddErrorOrDefect(c, LoadText(259) + op.errorWord + name);
    return std::nullopt;
  }
  const FoundRegister& found = *place;
  if (!RegisterMap::InRange(found.Bank, found.Address)) return std::nullopt;
  const std::string& reg = c.model.device.RegisterMap(found.Bank, found.Address, 0).RegisterName;
  if (reg.empty()) return std::nullopt;
  const std::string operand =
      IsArrayRef(name) ? reg + ConvertBitIndex(c, GetArrayIndex(name)) : reg + "," + std::to_string(found.Bit);
  return AsmInstruction(op.mnemonic, operand);
}

}  // namespace

// The name is copied: a caller may pass a statement token, and the look-up
// must see the name as it was written.
void EmitBitOp(Compiler& c, BitOp op, const std::string& name, bool reportUnknown) {
  if (std::optional<std::string> line = BitOpLine(c, op, name, reportUnknown)) c.out.Line(*line);
}

std::optional<std::string> BitOpLine(Compiler& c, BitOp op, const std::string& name, bool reportUnknown) {
  const std::string bit = name;
  return BitLine(c, bit, InstructionOf(op), reportUnknown);
}

void InsertBitOp(Compiler& c, BitOp op, const std::string& name, long lineIndex) {
  const std::string bit = name;
  std::optional<std::string> line = BitLine(c, bit, InstructionOf(op), true);
  if (!line) return;
  // A negative index inserts at the top, as the editor does.
  c.io.asmText.InsertAt(lineIndex < 0 ? 0 : static_cast<std::size_t>(lineIndex), *line);
}

std::string ConvertBitIndex(Compiler& c, std::string index) {
  const TokenLiteral literal = ReadLiteral(index);
  if (literal.form == LiteralForm::Malformed || literal.value > INT16_MAX)
    throw StatementFailure("bit index not valid: " + index);
  if (!literal.IsNumber()) return {};
  long v = static_cast<long>(literal.value);
  if (v > 7) {
    const long byteOffset = v / 8;
    v %= 8;
    return "+" + AsmNumber(byteOffset, AsmForm::Offset) + "," + std::to_string(v);
  }
  return "," + std::to_string(v);
}

}  // namespace veldrano::compiler
