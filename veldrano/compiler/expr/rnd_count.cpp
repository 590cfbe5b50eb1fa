// RND: a pseudo-random byte from timer 0.
#include <array>
#include <string>

#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/rnd_count.h"
#include "veldrano/compiler/expr/typed_moves.h"

namespace veldrano::compiler {
namespace {

constexpr const char* kRndScratch = "WREG1";

// The scramble on the first byte; "%" stands for the register.
constexpr std::array<const char*, 7> kRndScramble = {
    "        rlf     %,1", "        swapf   %,0", "        andlw   0xE0", "        rrf     %,1",
    "        addwf   %,0", "        addwf   %,0", "        addwf   %,0",
};

// The variable becomes 0x35 - W.
constexpr std::array<const char*, 2> kRndLast = {"        sublw   0x35", "        movwf   %"};
// The 12-bit core has no SUBLW: 0x35 - W is ~W + 0x36.
constexpr std::array<const char*, 4> kRndLastTwelveBit = {
    "        movwf   %", "        comf    %,1", "        movlw   0x36", "        addwf   %,1"};

std::string Fill(const char* pattern, const std::string& v) {
  std::string line(pattern);
  const std::size_t at = line.find('%');
  if (at != std::string::npos) line.replace(at, 1, v);
  return line;
}

}  // namespace

void EmitRnd(Compiler& c) {
  const OperandValue* target = c.operands.At(1);
  if (!target) throw StatementFailure("RND without its variable");
  const std::string variable = target->name;
  SymbolLookupContext lookup = c.Lookup();
  if (FindBitSymbol(lookup, "tmr0on", "") && c.model.TimerSettings[0].Enable == 0) EmitBitOp(c, BitOp::Set, "tmr0on");
  const std::string timer = FindRegisterSymbol(lookup, "TMR0L") ? "tmr0L" : "tmr0";
  // The scramble runs on the work register, in the first bank (the access
  // bank of the 18-series); the variable, an element or a byte in any bank,
  // is written once by a move, its further bytes cleared.
  const std::string scratch = kRndScratch;
  EmitMove(c, NamedOperand(c, scratch), NamedOperand(c, timer));
  EmitBitOp(c, BitOp::Clear, "c");
  for (const char* line : kRndScramble) c.out.Line(Fill(line, scratch));
  if (IsTwelveBitCore(c)) {
    for (const char* line : kRndLastTwelveBit) c.out.Line(Fill(line, scratch));
  } else {
    for (const char* line : kRndLast) c.out.Line(Fill(line, scratch));
  }
  EmitMove(c, NamedOperand(c, variable), NamedOperand(c, scratch));
}

}  // namespace veldrano::compiler
