#pragma once
// The instruction tables and encoders of the selected core, behind the
// catalog the splitter searches.
#include <cstdint>
#include <memory>
#include <string_view>
#include <string>

#include "halvoren/encode/opcode_catalog.h"

namespace halvoren {

struct AssemblerState;
class Diagnostics;
class MemoryMaps;
class StatementHost;
namespace encode {
class EncodeContext;
}

class InstructionBackend : public OpcodeCatalog {
 public:
  // The encoders work on the state, report through `diag`, check addresses in
  // `maps` and evaluate and emit through `host`.
  static std::unique_ptr<InstructionBackend> Create(AssemblerState& state, Diagnostics& diag, MemoryMaps& maps,
                                                    StatementHost& host);
  // Selects the tables of a core; false when the core has none.
  virtual bool SelectCore(Core core) = 0;
  virtual void ClearCore() = 0;
  virtual void Encode(int row, const std::string& operands) = 0;
  virtual void EncodeSpecial(int row, const std::string& operands) = 0;
  // Base word of an instruction of the selected core, -1 when it has none.
  virtual std::int32_t InstructionOpcode(std::string_view upperMnemonic) const = 0;
  // The context the encoders work through.
  virtual encode::EncodeContext& Context() = 0;
};

}  // namespace halvoren
