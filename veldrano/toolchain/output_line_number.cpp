#include "veldrano/toolchain/output_line_number.h"

#include "veldrano/base/runtime_text.h"

namespace veldrano::ui {

namespace {

int16_t AsLineNumber(double value) {
  const auto number = vb::CInt(value);
  if (!number) throw LineNumberError(6, "Overflow");
  return *number;
}

}  // namespace

std::optional<int16_t> CompilerLineNumber(const std::string& line) {
  const long dash = vb::InStr(line, "-");
  if (dash == 0) return std::nullopt;
  return AsLineNumber(vb::Val(vb::Left(line, dash)));
}

int16_t CompilerLineNumber(long number) { return AsLineNumber(static_cast<double>(number)); }

std::optional<int16_t> AssemblerLineNumber(const std::string& line) {
  const std::string lower = vb::LCase(line);
  const long p = vb::InStr(lower, ".asm");
  if (p == 0) return std::nullopt;
  const long c = vb::InStr(lower, ":");
  if (c - 1 < 0) throw LineNumberError(5, "Invalid procedure call or argument");
  return AsLineNumber(vb::Val(vb::Mid(line, p + 4, c - 1)));
}

}  // namespace veldrano::ui
