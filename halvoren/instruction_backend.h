#pragma once
// The instruction tables and encoders of the selected core, behind the
// catalog the splitter searches.
#include <memory>
#include <string>

#include "opcode_catalog.h"

namespace halvoren {

class Assembler;

class InstructionBackend : public OpcodeCatalog {
 public:
  static std::unique_ptr<InstructionBackend> Create(Assembler& assembler);
  // Selects the tables of a core; false when the core has none.
  virtual bool SelectCore(int core) = 0;
  virtual void ClearCore() = 0;
  virtual void Encode(int row, const std::string& operands) = 0;
  virtual void EncodeSpecial(int row, const std::string& operands) = 0;
};

}  // namespace halvoren
