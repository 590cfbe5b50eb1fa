#pragma once
// Splitting a statement into label, opcode and operand, and classifying the
// opcode (instruction, special mnemonic, directive, assignment, macro call),
// with the column warnings of the fixed format.
#include <string>
#include <string_view>

#include "halvoren/run/assembler_state.h"
#include "halvoren/diag/diagnostics.h"
#include "halvoren/encode/opcode_catalog.h"
#include "halvoren/source/macro_table.h"

namespace halvoren {

enum class StatementKind : unsigned char {
  None = 0, Directive = 1, Instruction = 2, Special = 3, Assignment = 4, MacroCall = 5
};

struct Statement {
  std::string label;
  std::string opcode;
  std::string operand;
  StatementKind kind = StatementKind::None;
  int index = 0;
};

class StatementSplitter {
 public:
  // `macros`: the defined macros, whose names are opcodes of macro calls.
  StatementSplitter(AssemblerState& state, Diagnostics& diag, const OpcodeCatalog*& catalog,
                    const MacroTable& macros);

  // False when an error was reported and the line produces nothing.
  bool Split(std::string_view code, Statement& out);

 private:
  enum class TokenResult { Taken, BadChar, End };
  TokenResult NextToken(std::string_view text, std::size_t& pos, std::string_view& token) const;
  // Whether the token is an opcode; fills the statement and may clear `accept`.
  bool ClassifyOpcode(std::string_view text, std::size_t start, std::size_t& pos,
                      std::string_view token, Statement& out, bool& accept);
  void TakeRest(std::string_view text, std::size_t& pos, Statement& out) const;

  AssemblerState& state_;
  Diagnostics& diag_;
  const OpcodeCatalog*& catalog_;
  const MacroTable& macros_;
};

}  // namespace halvoren
