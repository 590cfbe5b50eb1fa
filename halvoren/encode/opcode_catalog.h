#pragma once
// What the statement splitter and the dispatcher need of the selected core's
// instruction and special-mnemonic tables.
#include <string_view>

#include "halvoren/encode/extended_mode.h"

namespace halvoren {

class OpcodeCatalog {
 public:
  virtual ~OpcodeCatalog() = default;
  // 1-based row of an instruction of the selected core, its name in any
  // case (extended-only rows count while the extended mode is on), 0 when
  // absent; `flagByte` gets the row's operand rule (0 required, 1 none, 2 optional).
  virtual int FindInstruction(std::string_view name, ExtendedMode extended, int& flagByte) const = 0;
  // 1-based row of a special mnemonic, its name in any case, 0 when absent.
  virtual int FindSpecial(std::string_view name, bool& operandRequired) const = 0;
};

// No core selected, or a core without instructions.
class EmptyCatalog : public OpcodeCatalog {
 public:
  int FindInstruction(std::string_view, ExtendedMode, int&) const override { return 0; }
  int FindSpecial(std::string_view, bool&) const override { return 0; }
};

}  // namespace halvoren
