#pragma once
// The instruction-line layout of the generated program: eight blanks, the
// mnemonic padded to eight columns, the operands (no padding without any).
#include <string>
#include <string_view>

namespace veldrano::compiler {

inline std::string AsmInstruction(std::string_view mnemonic, std::string_view operands) {
  std::string line(8, ' ');
  line += mnemonic;
  if (operands.empty()) return line;
  if (mnemonic.size() < 8) line.append(8 - mnemonic.size(), ' ');
  line += operands;
  return line;
}

}  // namespace veldrano::compiler
