/*
 * Cuts operand text at its first comma and turns the small operands that follow an address into
 * numbers. An empty operand gets a default; other text is evaluated and then passed to
 * CheckRangeWarn, which masks a value outside 0..1 to its lowest bit, so callers receive 0 or 1.
 * The split results are views, so the operand text must outlive them.
 */
#include "halvoren/encode/operand_parsers.h"

#include "halvoren/encode/range_check.h"

namespace halvoren::encode {

namespace {
bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlankOrTab(text[b])) ++b;
  while (e > b && IsBlankOrTab(text[e - 1])) --e;
  return text.substr(b, e - b);
}

OperandSplit SplitFirstOperand(std::string_view text) {
  OperandSplit out;
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  const size_t comma = text.find(',', pos);
  const size_t end = comma == std::string_view::npos ? text.size() : comma;
  out.first = TrimBlanks(text.substr(pos, end - pos));
  if (comma != std::string_view::npos) {
    // Tells "x" from "x,": both leave rest empty, and only this flag shows that a comma was there.
    out.hadComma = true;
    pos = comma + 1;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    out.rest = text.substr(pos);
  }
  return out;
}

std::string_view StripHash(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  return text;
}

int32_t ParseDestination(EncodeContext& ctx, std::string_view text) {
  if (text.empty()) {
    if (ctx.CoreCode() != Core::Qor18) ctx.Report(305, {});
    return 1;
  }
  if (text.size() == 1) {
    // Checked before evaluation, so a lone W or F is the destination letter even if a symbol has
    // that name.
    const char c = text[0];
    if (c == 'W' || c == 'w') return 0;
    if (c == 'F' || c == 'f') return 1;
  }
  int32_t d = ctx.Evaluate(text, false);
  CheckRangeWarn(ctx, d, 0, 1);
  return d;
}

bool IsAccessBankAddress(const EncodeContext& ctx, int32_t address) {
  if (address >= ctx.AccessHighStart()) return true;
  return address <= ctx.AccessSplit() && !(ctx.Extended() == ExtendedMode::On && address < 0x60);
}

int32_t ParseAccessBit(EncodeContext& ctx, std::string_view text, int32_t address, bool relocated) {
  if (text.empty()) return IsAccessBankAddress(ctx, address) ? 0 : 1;
  int32_t a = ctx.Evaluate(text, false);
  CheckRangeWarn(ctx, a, 0, 1);
  // Reached only for a written operand. The low byte alone is compared, so address 0x120 with a =
  // 0 reports as well.
  if (ctx.Extended() == ExtendedMode::On && !relocated && a == 0 && (address & 0xFF) <= 0x5F) ctx.Report(171, {});
  return a;
}

int32_t ParseOptionalBit(EncodeContext& ctx, std::string_view text) {
  if (text.empty()) return 0;
  int32_t s = ctx.Evaluate(text, false);
  CheckRangeWarn(ctx, s, 0, 1);
  return s;
}

}  // namespace halvoren::encode
