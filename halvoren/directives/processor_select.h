#pragma once
// Processor selection: looks a designation up in the device table and copies
// the device's facts into the state; defines "__" + designation.
#include <functional>
#include <string>

#include "halvoren/run/assembler_state.h"
#include "halvoren/diag/diagnostics.h"
#include "halvoren/eval/symbol_table.h"

namespace halvoren {

class ProcessorSelector {
 public:
  ProcessorSelector(AssemblerState& state, Diagnostics& diag, SymbolTable& symbols);

  // Called with the core code after a selection: instruction tables,
  // AddressUnit and AccessHighStart.
  std::function<void(Core core)> selectCoreTables;
  // The debug file's processor name (first 8 characters).
  std::function<void(const std::string& name)> setProcessorName;

  // 1 selected, 0 no such device, -1 a processor of another core is selected.
  // `name` is rewritten to its normalised form.
  int Select(std::string& name);

 private:
  AssemblerState& state_;
  Diagnostics& diag_;
  SymbolTable& symbols_;
};

}  // namespace halvoren
