#pragma once
// Small operand helpers shared by the directives: ON/OFF words and the
// section names that ORG makes in object mode.
#include <string>
#include <string_view>

#include "halvoren/run/assembler_state.h"
#include "halvoren/diag/diagnostics.h"

namespace halvoren {

// 1 for "ON", 0 for "OFF" (exact); anything else gives 1 and Error[129].
int ParseOnOff(std::string_view text, Diagnostics& diag);

// ".org_" and the run's ORG serial (then increased), cut to 32 characters.
std::string NextOrgSectionName(AssemblerState& state);

}  // namespace halvoren
