#pragma once
// The comparison templates as data: for an operator group and the kinds of the
// two operands, the instruction lines of the test. The caller's false line
// follows the last line and runs only when the condition is false.
//
// Placeholders in the lines: <L> and <R> the operands (after "<" and "<="
// were turned round), <lo> <hi> <up> the literal's byte texts, <n> the label
// number. A line that is exactly "<Z>" is the equality group's final test:
// equalTest for "=", unequalTest for "<>", "><" and "#".
#include <span>
#include <string>
#include <vector>

#include "veldrano/base/operand_value.h"

namespace veldrano::compiler {

enum class CompareGroup { Equality, Greater, GreaterOrEqual };
enum class OperandKind { Bit, Byte, Word, Long, Literal };

// The template kind of an operand as its check typed it.
inline OperandKind CompareKindOf(const OperandValue& v) {
  if (v.IsConstant()) return OperandKind::Literal;
  if (v.IsBit()) return OperandKind::Bit;
  return v.bytes == 3 ? OperandKind::Long : v.bytes == 2 ? OperandKind::Word : OperandKind::Byte;
}

struct CompareTemplate {
  CompareGroup group;
  OperandKind left;
  OperandKind right;
  std::vector<std::string> lines;
  std::string equalTest;
  std::string unequalTest;
  bool takesLabel = false;  // uses one LabelCounter value as <n>
};

inline constexpr const char* kFinalTest = "<Z>";

// Byte and word operands against each other or against a literal.
std::span<const CompareTemplate> ByteWordCompareTemplates();
// A 24-bit operand against a long, word, byte or literal (12 lines, one label).
std::span<const CompareTemplate> LongCompareTemplates();

// The template for the group and kinds; nullptr when there is none.
const CompareTemplate* FindCompareTemplate(CompareGroup group, OperandKind left, OperandKind right);

// Two bits, equality group: each line is a bit test of one side or a text.
struct BitPairLine {
  enum class Kind { TestLeft, TestRight, Text } kind;
  const char* forEqual;    // "btfss" / "btfsc", or the line's text
  const char* forUnequal;
};
std::span<const BitPairLine> BitPairTemplate();

// A bit against the literal 0 or 1, equality group: "btfss" or "btfsc".
const char* BitLiteralTest(bool literalIsOne, bool equal);

}  // namespace veldrano::compiler
