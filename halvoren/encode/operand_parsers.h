#pragma once
// Operand splitting and the small operand parsers the encoders share.
#include <cstdint>
#include <string>
#include <string_view>

#include "halvoren/encode/encode_context.h"

namespace halvoren::encode {

// Views into the split text.
struct OperandSplit {
  std::string_view first;  // text up to the first comma, trimmed
  std::string_view rest;   // text after that comma, leading blanks removed
  bool hadComma = false;
};

// Quotes and parentheses are not respected.
OperandSplit SplitFirstOperand(std::string_view text);
// Blanks and tabs removed at both ends.
std::string_view TrimBlanks(std::string_view text);
// One leading "#" removed (literal operands such as MOVLW #10).
std::string_view StripHash(std::string_view text);

// Destination d: empty 1 (Message[305] except on QOR18), "W" 0, "F" 1,
// else an expression checked 0..1 with Warning[202].
int32_t ParseDestination(EncodeContext& ctx, std::string_view text);
// QOR18 access bank membership of a file address.
bool IsAccessBankAddress(const EncodeContext& ctx, int32_t address);
// QOR18 access bit a; Error[171] in extended mode for a = 0 below 0x60.
int32_t ParseAccessBit(EncodeContext& ctx, std::string_view text, int32_t address, bool relocated);
// Optional 0/1 operand (CALL and RETURN fast bit): empty 0.
int32_t ParseOptionalBit(EncodeContext& ctx, std::string_view text);

}  // namespace halvoren::encode
