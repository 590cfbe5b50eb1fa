#pragma once
// Processor selection: looks a designation up in the device table and copies
// the device's facts into the state; defines "__" + designation.
#include <string>

#include "halvoren/run/assembler_state.h"
#include "halvoren/diag/diagnostics.h"
#include "halvoren/eval/symbol_table.h"
#include "halvoren/output/program_image.h"

namespace halvoren {

// Takes a selected core: instruction tables, AddressUnit and AccessHighStart,
// and the object writer's processor facts.
class CoreSelection {
 public:
  virtual ~CoreSelection() = default;
  virtual void SelectCore(Core core) = 0;
};

class ProcessorSelector {
 public:
  // `image` receives the debug file's processor name (first 8 characters).
  ProcessorSelector(AssemblerState& state, Diagnostics& diag, SymbolTable& symbols, ProgramImage& image,
                    CoreSelection& cores);

  // 1 selected, 0 no such device, -1 a processor of another core is selected.
  // `name` is rewritten to its normalised form.
  int Select(std::string& name);

 private:
  AssemblerState& state_;
  Diagnostics& diag_;
  SymbolTable& symbols_;
  ProgramImage& image_;
  CoreSelection& cores_;
};

}  // namespace halvoren
