#include "veldrano/compiler/expr/comparison_generator.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/comparison_templates.h"
#include "veldrano/compiler/expr/emitted_lines.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

struct OperatorEntry {
  std::string_view text;
  CompareGroup group;
  bool exchange;  // written as the mirrored operator with the operands turned round
};

constexpr OperatorEntry kOperators[] = {
    {"=", CompareGroup::Equality, false},        {"<>", CompareGroup::Equality, false},
    {"><", CompareGroup::Equality, false},       {"#", CompareGroup::Equality, false},
    {">", CompareGroup::Greater, false},         {"<", CompareGroup::Greater, true},
    {">=", CompareGroup::GreaterOrEqual, false}, {"=>", CompareGroup::GreaterOrEqual, false},
    {"<=", CompareGroup::GreaterOrEqual, true},  {"=<", CompareGroup::GreaterOrEqual, true},
};

const OperatorEntry* FindOperator(const std::string& op) {
  auto it = std::find_if(std::begin(kOperators), std::end(kOperators),
                         [&](const OperatorEntry& e) { return e.text == op; });
  return it == std::end(kOperators) ? nullptr : &*it;
}

// Conditions and constants the statement's check refuses.
void PostConditionNotValid(Compiler& c) { AddErrorOrDefect(c, LoadText(37)); }

void PostConstantNotValid(Compiler& c, const std::string& literal) { AddErrorOrDefect(c, literal + LoadText(21)); }

struct Placeholders {
  const std::string& left;
  const std::string& right;
  const ConstantBytes& bytes;
  std::string label;
};

std::string Fill(std::string_view line, const Placeholders& p) {
  std::string out;
  out.reserve(line.size() + 16);
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '<') {
      const std::size_t close = line.find('>', i);
      const std::string_view name = close == std::string_view::npos ? std::string_view() : line.substr(i + 1, close - i - 1);
      const std::string* value = name == "L"    ? &p.left
                                 : name == "R"  ? &p.right
                                 : name == "lo" ? &p.bytes.low
                                 : name == "hi" ? &p.bytes.high
                                 : name == "up" ? &p.bytes.upper
                                 : name == "n"  ? &p.label
                                                : nullptr;
      if (value) {
        out += *value;
        i = close + 1;
        continue;
      }
    }
    out += line[i++];
  }
  return out;
}

std::string Mnemonic(const std::string& line) {
  std::size_t from = line.find_first_not_of(' ');
  if (from == std::string::npos || from == 0) return std::string();
  return vb::LCase(line.substr(from, line.find(' ', from) - from));
}

std::string Operand(const std::string& line) {
  const std::size_t from = line.find_first_not_of(' ');
  const std::size_t gap = line.find(' ', from);
  const std::size_t at = gap == std::string::npos ? std::string::npos : line.find_first_not_of(' ', gap);
  return at == std::string::npos ? std::string() : line.substr(at);
}

// The 12-bit core has no SUBLW: "movf R,0" and "sublw K" (W := K - R) become
// "movlw K", "movwf CMPREG", "movf R,0", "subwf CMPREG,0", which leave W, C
// and Z as the pair did. The relative jumps that step over a pair are
// lengthened by its two extra lines.
std::vector<std::string> WithoutSublw(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  std::vector<std::size_t> newIndex;  // old line index -> index in out
  for (std::size_t i = 0; i < lines.size(); ++i) {
    newIndex.push_back(out.size());
    if (Mnemonic(lines[i]) == "movf" && i + 1 < lines.size() && Mnemonic(lines[i + 1]) == "sublw") {
      newIndex.push_back(out.size() + 2);
      out.push_back(AsmInstruction("movlw", Operand(lines[i + 1])));
      out.push_back(AsmInstruction("movwf", "CMPREG"));
      out.push_back(lines[i]);
      out.push_back(AsmInstruction("subwf", "CMPREG,0"));
      ++i;
      continue;
    }
    out.push_back(lines[i]);
  }
  const std::size_t added = out.size() - lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string operand = Operand(lines[i]);
    if (Mnemonic(lines[i]) != "goto" || operand.rfind("$+", 0) != 0) continue;
    const std::size_t target = i + static_cast<std::size_t>(AssemblerNumber(operand.substr(2)).value_or(0));
    const std::size_t to = target < lines.size() ? newIndex[target] : target + added;
    out[newIndex[i]] = AsmInstruction("goto", "$+" + AsmNumber(static_cast<int64_t>(to - newIndex[i]), AsmForm::Offset));
  }
  return out;
}

void WriteTemplate(Compiler& c, const CompareTemplate& t, const std::string& op, const std::string& left,
                   const std::string& right, const ConstantBytes& bytes) {
  Placeholders p{left, right, bytes, std::to_string(c.records.LabelCounter)};
  std::vector<std::string> lines;
  for (const std::string& line : t.lines) {
    if (line == kFinalTest) lines.push_back(op == "=" ? t.equalTest : t.unequalTest);
    else lines.push_back(Fill(line, p));
  }
  if (IsTwelveBitCore(c)) lines = WithoutSublw(lines);
  for (const std::string& line : lines) c.out.Line(line);
  if (t.takesLabel) ++c.records.LabelCounter;
}

// The line of one bit test, not written; nothing when the bit emitter gives
// no line (a bit whose register cell has no name), so that the relative
// jumps would not match.
std::optional<std::string> BitTestLine(Compiler& c, std::string_view mnemonic, const std::string& bit) {
  return BitOpLine(c, mnemonic == "btfss" ? BitOp::SkipIfSet : BitOp::SkipIfClear, bit);
}

// Both bits' tests are made before a line is written: all of the pair, or nothing.
bool WriteBitPair(Compiler& c, bool equal, const std::string& left, const std::string& right) {
  std::vector<std::string> lines;
  for (const BitPairLine& line : BitPairTemplate()) {
    const char* text = equal ? line.forEqual : line.forUnequal;
    if (line.kind == BitPairLine::Kind::Text) {
      lines.emplace_back(text);
      continue;
    }
    const std::string& bit = line.kind == BitPairLine::Kind::TestLeft ? left : right;
    const std::optional<std::string> test = BitTestLine(c, text, bit);
    if (!test) return false;
    lines.push_back(*test);
  }
  for (const std::string& line : lines) c.out.Line(line);
  return true;
}

// A bit against a constant of the value 0 or 1 in any form; false for any
// other value. A badly written constant is reported here.
bool WriteBitLiteral(Compiler& c, bool equal, const std::string& bit, const OperandValue& literal) {
  if (!literal.number || *literal.number > LargestInBytes(3)) {
    PostConstantNotValid(c, literal.name);
    return true;
  }
  if (*literal.number > 1) return false;
  const std::optional<std::string> test = BitTestLine(c, BitLiteralTest(*literal.number == 1, equal), bit);
  if (!test) return false;
  c.out.Line(*test);
  return true;
}

// Whether a template with a well-formed literal can be written: a byte or
// word compared with a literal above 65535 cannot, its upper byte would be lost.
bool LiteralFits(Compiler& c, const CompareTemplate& t, const OperandValue& literal) {
  const bool longSide = t.left == OperandKind::Long || t.right == OperandKind::Long;
  return LiteralFitsBytes(c, literal, longSide ? 3 : 2);
}

}  // namespace

std::optional<bool> ComparisonIsEquality(const std::string& op) {
  const OperatorEntry* entry = FindOperator(op);
  if (!entry) return std::nullopt;
  return entry->group == CompareGroup::Equality;
}

void EmitCompare(Compiler& c, OperandValue left, OperandValue right, const std::string& op) {
  const OperatorEntry* entry = FindOperator(op);
  if (entry && entry->exchange) std::swap(left, right);
  if (!entry || (left.IsConstant() && right.IsConstant())) return PostConditionNotValid(c);

  const OperandKind lk = CompareKindOf(left);
  const OperandKind rk = CompareKindOf(right);
  const bool equality = entry->group == CompareGroup::Equality;
  const bool equal = op == "=";

  if (lk == OperandKind::Bit || rk == OperandKind::Bit) {
    bool done = false;
    if (equality && lk == OperandKind::Bit && rk == OperandKind::Bit) done = WriteBitPair(c, equal, left.name, right.name);
    else if (equality && rk == OperandKind::Literal) done = WriteBitLiteral(c, equal, left.name, right);
    else if (equality && lk == OperandKind::Literal) done = WriteBitLiteral(c, equal, right.name, left);
    if (!done) PostConditionNotValid(c);
    return;
  }

  const CompareTemplate* t = FindCompareTemplate(entry->group, lk, rk);
  if (!t) return PostConditionNotValid(c);
  ConstantBytes bytes;
  if (lk == OperandKind::Literal || rk == OperandKind::Literal) {
    const OperandValue& literal = lk == OperandKind::Literal ? left : right;
    if (!LiteralFits(c, *t, literal)) return;
    bytes = ConstantBytesOf(*literal.number);
  }
  WriteTemplate(c, *t, op, left.name, right.name, bytes);
}

}  // namespace veldrano::compiler
