/*
 * Finds a marker in a compiler or assembler message and converts the number beside it. Without the
 * marker the result is nullopt; a number that cannot be taken throws LineNumberError.
 */
#include "veldrano/toolchain/output_line_number.h"

#include "veldrano/base/runtime_text.h"

namespace veldrano::ui {

namespace {

// A source can be longer than 32,767 lines: the number is taken in 32 bits.
int32_t AsLineNumber(double value) {
  const auto number = vb::CLng(value);
  if (!number) throw LineNumberError(6, "Overflow");
  return *number;
}

}  // namespace

std::optional<int32_t> CompilerLineNumber(const std::string& line) {
  const long dash = vb::InStr(line, "-");
  if (dash == 0) return std::nullopt;
  // The cut includes the dash, where Val stops reading: "12 - text" gives "12 -" and so 12.
  return AsLineNumber(vb::Val(vb::Left(line, dash)));
}

int32_t CompilerLineNumber(long number) { return AsLineNumber(static_cast<double>(number)); }

std::optional<int32_t> AssemblerLineNumber(const std::string& line) {
  const std::string lower = vb::LCase(line);
  const long p = vb::InStr(lower, ".asm");
  if (p == 0) return std::nullopt;
  const long c = vb::InStr(lower, ":");
  if (c - 1 < 0) throw LineNumberError(5, "Invalid procedure call or argument");
  // The last argument is a length, counted from the start of the line, so the cut may run past the
  // number; Val stops at the colon. In "/p/DEMO.ASM 57 : text" it reads " 57 : text" and gives 57.
  return AsLineNumber(vb::Val(vb::Mid(line, p + 4, c - 1)));
}

}  // namespace veldrano::ui
