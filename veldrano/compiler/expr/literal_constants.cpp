#include "veldrano/compiler/expr/literal_constants.h"

#include <cmath>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/project/device/symbol_lookup.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// The largest decimal constant that is split at all (beyond, the statement fails).
constexpr int64_t kLargestDecimal = 2147483647;

// Spreads hexadecimal (or any) digits over the byte fields, two per byte.
bool SpreadDigits(const std::string& digits, const std::string& prefix, ConstantBytes& b) {
  const std::size_t n = digits.size();
  if (n == 0) {
    b.low = b.high = b.upper = "0X0";
    return true;
  }
  if (n <= 2) {
    b.low = prefix + digits;
    b.high = b.upper = "0X0";
  } else if (n <= 4) {
    b.low = prefix + digits.substr(n - 2);
    b.high = prefix + digits.substr(0, n - 2);
    b.upper = "0X0";
  } else if (n <= 6) {
    b.low = prefix + digits.substr(n - 2);
    b.high = prefix + digits.substr(n - 4, 2);
    b.upper = prefix + digits.substr(0, n - 4);
  } else {
    return false;
  }
  return true;
}

std::string DropLeadingZeros(std::string s) {
  std::size_t nz = s.find_first_not_of('0');
  return nz == std::string::npos ? std::string() : s.substr(nz);
}

std::string Binary(const std::string& digits) { return "B'" + digits + "'"; }

bool AllOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

}  // namespace

bool LiteralWellFormed(std::string_view t) {
  if (t.empty()) return false;
  if (t[0] == '.') return t.size() > 1 && AllOf(t.substr(1), "0123456789");
  if (t[0] == '\'') return t.size() >= 3 && t.back() == '\'';
  if (t.size() < 2) return false;
  const std::string head = vb::LCase(std::string(t.substr(0, 2)));
  if (head == "0x") return t.size() > 2 && AllOf(t.substr(2), "0123456789abcdefABCDEF");
  if (head == "b'") return t.size() >= 4 && t.back() == '\'' && AllOf(t.substr(2, t.size() - 3), "01");
  return false;
}

const char* CharacterAsNumber(char ch) {
  if (ch == '\'') return "0x27";
  if (ch == '\\') return "0x5C";
  return nullptr;
}

std::string AsmCharacter(char ch) {
  if (const char* number = CharacterAsNumber(ch)) return number;
  const auto code = static_cast<unsigned char>(ch);
  if (code < 0x20 || code >= 0x7F) return AsmDecimal(code);
  return std::string("'") + ch + "'";
}

LiteralSplit SplitConstantBytes(const std::string& literal, ConstantBytes& b) {
  b = ConstantBytes{};
  const std::string& t = literal;
  if (t.empty()) return LiteralSplit::Ok;
  if (IsLiteralConstant(t) && !LiteralWellFormed(t)) return LiteralSplit::NotValid;

  if (t[0] == '.') {
    const int64_t value = ReadLiteral(t).value;
    if (value > kLargestDecimal) return LiteralSplit::ConversionFailed;
    if (value > LargestInBytes(3)) {
      b.high = vb::Hex(value);  // what was read stays in the high field
      return LiteralSplit::NotValid;
    }
    b = ConstantBytesOf(value);
    return LiteralSplit::Ok;
  }

  if (t.front() == '\'' && t.back() == '\'') {
    if (t.size() == 1) return LiteralSplit::NotValid;
    std::string c = t.substr(1, t.size() - 2);
    switch (c.size()) {
      case 0: b.low = b.high = b.upper = "0X0"; break;
      case 1: b.low = AsmCharacter(c[0]); b.high = b.upper = "0X0"; break;
      case 2: b.low = AsmCharacter(c[1]); b.high = AsmCharacter(c[0]); b.upper = "0X0"; break;
      case 3: b.low = AsmCharacter(c[2]); b.high = AsmCharacter(c[1]); b.upper = AsmCharacter(c[0]); break;
      default: b.high = c; return LiteralSplit::NotValid;
    }
    return LiteralSplit::Ok;
  }

  if (t.size() >= 2 && vb::UCase(t.substr(0, 2)) == "B'" && t.back() == '\'') {
    if (t.size() <= 3) return LiteralSplit::NotValid;
    std::string d = DropLeadingZeros(t.substr(2, t.size() - 3));
    const std::size_t n = d.size();
    if (n == 0) {
      b.low = b.high = b.upper = "0X0";
    } else if (n <= 8) {
      b.low = Binary(d);
      b.high = b.upper = "0X0";
    } else if (n <= 16) {
      b.low = Binary(d.substr(n - 8));
      b.high = Binary(d.substr(0, n - 8));
      b.upper = "0X0";
    } else if (n <= 24) {
      b.low = Binary(d.substr(n - 8));
      b.high = Binary(d.substr(n - 16, 8));
      b.upper = Binary(d.substr(0, n - 16));
    } else {
      b.high = d;
      return LiteralSplit::NotValid;
    }
    return LiteralSplit::Ok;
  }

  if (t.size() >= 2 && vb::LCase(t.substr(0, 2)) == "0x") {
    std::string h = DropLeadingZeros(t.substr(2));
    if (!SpreadDigits(h, "0X", b)) {
      b.high = h;
      return LiteralSplit::NotValid;
    }
    return LiteralSplit::Ok;
  }
  return LiteralSplit::Ok;
}

ConstantBytes ConstantBytesOf(int64_t value) {
  ConstantBytes b;
  if (value == 0 || !SpreadDigits(vb::Hex(value), "0X", b)) b.low = b.high = b.upper = "0X0";
  return b;
}

int ConstantByteCount(const ConstantBytes& b) {
  if (b.upper != "0X0") return 3;
  return b.high != "0X0" ? 2 : 1;
}

bool IsZeroConstant(const ConstantBytes& b) { return b.low == "0X0" && b.high == "0X0" && b.upper == "0X0"; }

ConstantBytes SplitConstantBytes(Compiler& c, const std::string& literal) {
  ConstantBytes bytes;
  switch (SplitConstantBytes(literal, bytes)) {
    case LiteralSplit::Ok:
      break;
    case LiteralSplit::NotValid:
      AddError(c, c.CurrentLine, literal + LoadText(21));
      break;
    case LiteralSplit::ConversionFailed:
      throw StatementFailure("literal beyond 32 bits: " + literal);
  }
  return bytes;
}

bool LiteralFitsBytes(Compiler& c, const TokenLiteral& literal, int width) {
  const std::optional<int64_t> value = literal.Number();
  if (value && *value <= LargestInBytes(width)) return true;
  AddError(c, c.CurrentLine, literal.token + LoadText(21));
  return false;
}

}  // namespace veldrano::compiler
