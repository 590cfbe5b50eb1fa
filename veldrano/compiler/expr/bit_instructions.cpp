#include "veldrano/compiler/expr/bit_instructions.h"

#include <optional>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/project/array_operand.h"
#include "veldrano/project/text_table.h"

namespace veldrano::compiler {
namespace {

struct BitInstruction {
  const char* mnemonic;
  const char* errorWord;  // of the undefined-name diagnostic
};

constexpr BitInstruction kBsf{"bsf", " Error Bsf "};
constexpr BitInstruction kBcf{"bcf", " Error Bcf "};
constexpr BitInstruction kBtfss{"btfss", " Error btfss "};
constexpr BitInstruction kBtfsc{"btfsc", " Error btfsc "};

// The instruction line for the bit, or nothing: an undefined name is reported
// when `report` holds; a bit whose register cell has no name is skipped.
std::optional<std::string> BitLine(Compiler& c, const std::string& name, const BitInstruction& op, bool report) {
  SymbolLookupContext lookup = c.Lookup();
  if (FindBitSymbol(lookup, name, "") != -1) {
    if (report) {
      AddError(c, c.CurrentLine, LoadText(259) + op.errorWord + name);
    }
    return std::nullopt;
  }
  const FoundRegister& found = c.model.device.FoundRegister;
  if (!RegisterMap::InRange(found.Bank, found.Address)) return std::nullopt;
  const std::string& reg = c.model.device.RegisterMap(found.Bank, found.Address, 0).RegisterName;
  if (reg.empty()) return std::nullopt;
  const std::string operand =
      IsArrayRef(name) ? reg + ConvertBitIndex(c, GetArrayIndex(name)) : reg + "," + std::to_string(found.Bit);
  return AsmInstruction(op.mnemonic, operand);
}

void Append(Compiler& c, const std::string& name, const BitInstruction& op, bool report = true) {
  if (std::optional<std::string> line = BitLine(c, name, op, report)) c.out.Line(*line);
}

void Insert(Compiler& c, long lineIndex, const BitInstruction& op) {
  const std::string name = c.Token(1);
  std::optional<std::string> line = BitLine(c, name, op, true);
  if (!line) return;
  // A negative index inserts at the top, as the editor does.
  c.io.asmText.InsertAt(lineIndex < 0 ? 0 : static_cast<std::size_t>(lineIndex), *line);
}

}  // namespace

void EmitBsf(Compiler& c, const std::string& name) { Append(c, name, kBsf); }
void EmitBcf(Compiler& c, const std::string& name, int16_t reportUnknown) {
  Append(c, name, kBcf, reportUnknown == -1);
}
void EmitBtfss(Compiler& c, const std::string& name) { Append(c, name, kBtfss); }
void EmitBtfsc(Compiler& c, const std::string& name) { Append(c, name, kBtfsc); }

// The token members read a copy: a look-up may not change LineTokens, but the
// name must stay the one that was tokenized.
void EmitBsfOnToken(Compiler& c) { Append(c, std::string(c.Token(1)), kBsf); }
void EmitBcfOnToken(Compiler& c) { Append(c, std::string(c.Token(1)), kBcf); }
void EmitBtfssOnToken(Compiler& c) { Append(c, std::string(c.Token(1)), kBtfss); }
void EmitBtfscOnToken(Compiler& c) { Append(c, std::string(c.Token(1)), kBtfsc); }

void InsertBtfssAt(Compiler& c, long lineIndex) { Insert(c, lineIndex, kBtfss); }
void InsertBtfscAt(Compiler& c, long lineIndex) { Insert(c, lineIndex, kBtfsc); }

std::string ConvertBitIndex(Compiler& c, std::string index) {
  if (IsLiteralConstant(index) == -1) {
    index = std::to_string(ParseLiteralValue(c, index));
  } else if (!vb::CDbl(index)) {
    return {};
  }
  long v = static_cast<long>(vb::Fix(vb::Val(index)));
  if (v > 7) {
    const long byteOffset = v / 8;
    v %= 8;
    return "+" + std::to_string(byteOffset) + "," + std::to_string(v);
  }
  return "," + std::to_string(v);
}

}  // namespace veldrano::compiler
