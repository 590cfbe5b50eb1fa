/*
 * Writes the assembly that tests two operands for equality, in a form the caller completes: the
 * instruction that follows the emitted text runs when the operands are equal and is skipped when
 * they differ. EmitCompareForNext sends bits to direct bit tests and everything else to a table of
 * instruction templates chosen by the operand kinds. EmitEvenCompareForNext builds the same
 * outcome without jumps, collecting byte differences in a scratch register, and hands bits back to
 * the first. Both write through c.out, and the templates with a label also draw on the shared
 * counter in c.records.
 */
#include "veldrano/compiler/expr/loop_limit.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/comparison_templates.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

using Kind = OperandKind;

// Placeholders: <A> and <B> are the operands as the row names them, <k0>,
// <k1>, <k2> the literal's bytes, <n> the label number.
using Lines = std::vector<std::string_view>;

// The high bytes go first: if they differ, goto $+3 lands on the closing skpnz with Z still clear,
// so the next instruction is skipped. The distance counts the lines of this template, so a line
// added between them changes it. Only Z is read, so the order of the subtraction does not matter.
const Lines kWordWord = {"        movf    <A>+1,0", "        subwf   <B>+1,0", "        skpz", "        goto    $+3",
                         "        movf    <A>,0",   "        subwf   <B>,0",   "        skpnz"};
// Works from the upper byte down. A differing byte jumps to the label with Z clear; if none does,
// Z at the label comes from the lowest byte, so one closing Btfsc serves both paths.
const Lines kLongLong = {"        Movf    <B>+2,0",     "        Xorwf   <A>+2,0", "        Btfss   Status,z",
                         "        GoTo    LABEL_<n>",   "        Movf    <B>+1,0", "        Xorwf   <A>+1,0",
                         "        Btfss   Status,z",    "        GoTo    LABEL_<n>", "        Movf    <B>,0",
                         "        Xorwf   <A>,0",       "LABEL_<n>",              "        Btfsc   Status,z"};
// The word's high byte must be 0 to match a byte; movf sets Z by itself, so no subtraction is
// needed there.
const Lines kWordByte = {"        movf    <A>+1,0", "        skpz",          "        goto    $+3",
                         "        movf    <A>,0",   "        subwf   <B>,0", "        skpnz"};
const Lines kByteWord = {"        movf    <B>+1,0", "        skpz",          "        goto    $+3",
                         "        movf    <A>,0",   "        subwf   <B>,0", "        skpnz"};
const Lines kByteByte = {"        movf    <A>,0", "        subwf   <B>,0", "        skpnz"};
// <A> the 24-bit operand, <B> the 16-bit one.
const Lines kLongWord = {"        Movlw   .0",        "        Xorwf   <A>+2,0", "        Btfss   Status,z",
                         "        GoTo    LABEL_<n>", "        Movf    <B>+1,0", "        Xorwf   <A>+1,0",
                         "        Btfss   Status,z",  "        GoTo    LABEL_<n>", "        Movf    <B>,0",
                         "        Xorwf   <A>,0",     "LABEL_<n>",              "        Btfsc   Status,z"};
// <A> the 24-bit operand, <B> the byte.
const Lines kLongByte = {"        Movlw   .0",        "        Xorwf   <A>+2,0", "        Btfss   Status,z",
                         "        GoTo    LABEL_<n>", "        Movlw   .0",      "        Xorwf   <A>+1,0",
                         "        Btfss   Status,z",  "        GoTo    LABEL_<n>", "        Movf    <B>,0",
                         "        Xorwf   <A>,0",     "LABEL_<n>",              "        Btfsc   Status,z"};
// <A> the variable.
const Lines kWordLiteral = {"        movlw   <k1>", "        subwf   <A>+1,0", "        skpz", "        goto    $+3",
                            "        movlw   <k0>", "        subwf   <A>,0",   "        skpnz"};
// A literal with a high byte can't equal a byte variable. For .300 the high byte is 1, iorlw
// leaves Z clear and the goto reaches skpnz, which skips; for .5 it is 0 and the low bytes decide.
const Lines kByteLiteral = {"        clrw",         "        iorlw   <k1>",  "        skpz", "        goto    $+3",
                            "        movlw   <k0>", "        subwf   <A>,0", "        skpnz"};
// Literal on the left, 24-bit variable <B> on the right.
const Lines kLiteralLong = {"        Movf    <B>+2,0",   "        Xorlw   <k2>", "        Btfss   Status,z",
                            "        GoTo    LABEL_<n>", "        Movf    <B>+1,0", "        Xorlw   <k1>",
                            "        Btfss   Status,z",  "        GoTo    LABEL_<n>", "        Movf    <B>,0",
                            "        Xorlw   <k0>",      "LABEL_<n>",              "        Btfsc   Status,z"};
// 24-bit variable <A> on the left, literal on the right.
const Lines kLongLiteral = {"        Movlw   <k2>",      "        Xorwf   <A>+2,0", "        Btfss   Status,z",
                            "        GoTo    LABEL_<n>", "        Movlw   <k1>",    "        Xorwf   <A>+1,0",
                            "        Btfss   Status,z",  "        GoTo    LABEL_<n>", "        Movlw   <k0>",
                            "        Xorwf   <A>,0",     "LABEL_<n>",              "        Btfsc   Status,z"};

// One pair of operand kinds and the template that tests it.
struct Row {
  Kind left, right;
  // Lets mirrored pairs share a template, which works because equality is symmetric.
  bool turn;  // <A> is the right operand, <B> the left one
  const Lines* lines;
};

// Holds each ordered pair of Byte, Word, Long and Literal once, except two literals. Bits are
// absent because they are tested before the table is consulted.
const Row kRows[] = {
    {Kind::Word, Kind::Word, false, &kWordWord},       {Kind::Long, Kind::Long, false, &kLongLong},
    {Kind::Word, Kind::Byte, false, &kWordByte},       {Kind::Byte, Kind::Word, false, &kByteWord},
    {Kind::Byte, Kind::Byte, false, &kByteByte},       {Kind::Long, Kind::Word, false, &kLongWord},
    {Kind::Word, Kind::Long, true, &kLongWord},        {Kind::Long, Kind::Byte, false, &kLongByte},
    {Kind::Byte, Kind::Long, true, &kLongByte},        {Kind::Word, Kind::Literal, false, &kWordLiteral},
    {Kind::Literal, Kind::Word, true, &kWordLiteral},  {Kind::Byte, Kind::Literal, false, &kByteLiteral},
    {Kind::Literal, Kind::Byte, true, &kByteLiteral},  {Kind::Literal, Kind::Long, false, &kLiteralLong},
    {Kind::Long, Kind::Literal, false, &kLongLiteral},
};

// Replaces the placeholders of one template line and copies the rest as it stands. With a = "x",
// "subwf   <A>+1,0" becomes "subwf   x+1,0".
std::string Fill(std::string_view line, const std::string& a, const std::string& b, const ConstantBytes& k,
                 const std::string& n) {
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t open = line.find('<', i);
    const std::size_t close = open == std::string_view::npos ? open : line.find('>', open);
    // Reached with no '<' left, or with one that is never closed; either way the remainder is
    // copied unchanged.
    if (close == std::string_view::npos) {
      out += line.substr(i);
      break;
    }
    out += line.substr(i, open - i);
    const std::string_view name = line.substr(open + 1, close - open - 1);
    // Any name not listed falls through to the label number, so a new placeholder needs its own
    // case here.
    out += name == "A" ? a : name == "B" ? b : name == "k0" ? k.low : name == "k1" ? k.high : name == "k2" ? k.upper : n;
    i = close + 1;
  }
  return out;
}

// The bytes of the literal for the templates; a badly written or too wide
// one is reported (and stands as 0).
ConstantBytes LiteralBytes(Compiler& c, const OperandValue& literal) {
  // The number is read only after the fit check passes, since a badly written literal may not have
  // one. Three bytes is the widest operand the templates handle.
  if (LiteralFitsBytes(c, literal, 3)) return ConstantBytesOf(*literal.number);
  return ConstantBytesOf(0);
}

// The test of a bit against the literal 0 or 1; false for any other literal.
bool WriteBitLiteral(Compiler& c, const std::string& bit, const OperandValue& literal) {
  const std::optional<int64_t>& value = literal.number;
  if (!value || *value > 1) return false;
  // The skip is taken on the opposite value: against 0 the next instruction is skipped when the
  // bit is set, so it runs when the bit is 0.
  EmitBitOp(c, *value == 0 ? BitOp::SkipIfSet : BitOp::SkipIfClear, bit);
  return true;
}

// Equality of two bits by relative jumps. With left clear, the first goto reaches the last test of
// right, which skips if right is set. With left set, a clear right jumps past the caller's
// instruction, and a set right jumps onto it. The distances need each bit test to be one
// instruction, and the caller's as well.
void WriteBitPair(Compiler& c, const std::string& left, const std::string& right) {
  EmitBitOp(c, BitOp::SkipIfSet, left);
  c.out.Line("        goto    $+4");
  EmitBitOp(c, BitOp::SkipIfSet, right);
  c.out.Line("        goto    $+4");
  c.out.Line("        goto    $+2");
  EmitBitOp(c, BitOp::SkipIfSet, right);
}

// Returns false, with nothing written, when the table has no row for the pair; the caller turns
// that into an exception.
bool WriteRow(Compiler& c, Kind lk, Kind rk, const OperandValue& leftValue, const OperandValue& rightValue) {
  const Row* row = std::find_if(std::begin(kRows), std::end(kRows),
                                [&](const Row& r) { return r.left == lk && r.right == rk; });
  if (row == std::end(kRows)) return false;
  // One set of bytes is enough, as no row has a literal on both sides.
  ConstantBytes k;
  if (lk == Kind::Literal) k = LiteralBytes(c, leftValue);
  if (rk == Kind::Literal) k = LiteralBytes(c, rightValue);
  const std::string& left = leftValue.name;
  const std::string& right = rightValue.name;
  const std::string& a = row->turn ? right : left;
  const std::string& b = row->turn ? left : right;
  // Read once, so that the jumps and the label they target carry the same number throughout the
  // template.
  const std::string n = std::to_string(c.records.LabelCounter);
  bool label = false;
  for (std::string_view line : *row->lines) {
    label = label || line.find("<n>") != std::string_view::npos;
    c.out.Line(Fill(line, a, b, k, n));
  }
  // The number is used up only if the template defined a label; skipping this step would let a
  // later label repeat it.
  if (label) ++c.records.LabelCounter;
  return true;
}

// The byte texts of an operand: its registers' bytes, a literal's bytes;
// empty past its width.
std::vector<std::string> OperandBytes(Compiler& c, const OperandValue& v) {
  // Low byte first, and always three entries for a literal; the caller trims them to the width it
  // tests.
  if (v.IsConstant()) {
    const ConstantBytes k = LiteralBytes(c, v);
    return {k.low, k.high, k.upper};
  }
  std::vector<std::string> bytes = {v.name};
  for (int k = 1; k < v.bytes; ++k) bytes.push_back(v.name + "+" + std::to_string(k));
  return bytes;
}

}  // namespace

// Every byte is examined whatever the earlier ones held, so the path up to the final skip doesn't
// depend on the values. The scratch register must not be part of either operand, because it is
// cleared before they are read.
void EmitEvenCompareForNext(Compiler& c, const OperandValue& left, const OperandValue& right,
                            const std::string& scratch) {
  const Kind lk = CompareKindOf(left);
  const Kind rk = CompareKindOf(right);
  // Two literals go along with the bits, and EmitCompareForNext throws for them.
  if (lk == Kind::Bit || rk == Kind::Bit || (lk == Kind::Literal && rk == Kind::Literal)) {
    EmitCompareForNext(c, left, right, "=");
    return;
  }
  // The register on the left: a literal's byte is moved, a register's XORed.
  const bool turn = lk == Kind::Literal;
  const OperandValue& reg = turn ? right : left;
  const OperandValue& other = turn ? left : right;
  const std::vector<std::string> a = OperandBytes(c, reg);
  // Copied rather than const because a literal's bytes are resized below. At least two are kept,
  // so a byte register against .300 still meets the high byte 1 and comes out different.
  std::vector<std::string> b = OperandBytes(c, other);
  // A literal is tested to the register's width, as the test above does.
  if (other.IsConstant()) b.resize(std::max<std::size_t>(a.size(), 2));
  c.out.Line("        clrf    " + scratch);
  for (std::size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
    // W := the two bytes' difference; a byte past one operand's width is 0.
    if (k >= b.size()) {
      // The other operand counts as 0 here, so the byte itself is the difference.
      c.out.Line("        movf    " + a[k] + ",0");
    } else {
      c.out.Line((other.IsConstant() ? "        movlw   " : "        movf    ") + b[k] + (other.IsConstant() ? "" : ",0"));
      if (k < a.size()) c.out.Line("        xorwf   " + a[k] + ",0");
    }
    // Gathers any differing bit. A word 0x0105 against a byte 5 gives 0 for the low byte and 1 for
    // the high, leaving scratch at 1.
    c.out.Line("        iorwf   " + scratch + ",1");
  }
  // Z comes from the last iorwf, whose result is the whole of scratch, so it is set only if no
  // byte differed.
  c.out.Line("        skpnz");
}

// Only "=" is supported; the operand kinds then choose the form of the test.
void EmitCompareForNext(Compiler& c, const OperandValue& left, const OperandValue& right, const std::string& op) {
  const Kind lk = CompareKindOf(left);
  const Kind rk = CompareKindOf(right);
  bool written = false;
  if (op == "=" && !(lk == Kind::Literal && rk == Kind::Literal)) {
    if (lk == Kind::Bit && rk == Kind::Bit) {
      WriteBitPair(c, left.name, right.name);
      written = true;
    } else if (lk == Kind::Bit || rk == Kind::Bit) {
      // A bit can be paired only with another bit or a literal 0 or 1; beside a byte, word or
      // long, written stays false.
      if (rk == Kind::Literal) written = WriteBitLiteral(c, left.name, right);
      else if (lk == Kind::Literal) written = WriteBitLiteral(c, right.name, left);
    } else {
      written = WriteRow(c, lk, rk, left, right);
    }
  }
  // Stops generation instead of letting a loop go out without its test, for another operator, two
  // literals or a pair no form covers.
  if (!written) throw GeneratorDefect("no test of the loop's limit for these operands");
}

}  // namespace veldrano::compiler
