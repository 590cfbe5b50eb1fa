#pragma once
// The constant instruction and special-mnemonic tables of each core.
#include <span>

#include "halvoren/encode/instruction_set.h"

namespace halvoren::encode {

std::span<const InstructionDef> Instructions12();
std::span<const InstructionDef> Instructions14();
std::span<const InstructionDef> Instructions17(Core core);  // Qor17a or Qor17b
std::span<const InstructionDef> Instructions18();
std::span<const SpecialMnemonicDef> Specials12();
std::span<const SpecialMnemonicDef> Specials14();

}  // namespace halvoren::encode
