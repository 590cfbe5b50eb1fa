/*
 * Reads ON/OFF words and builds section names for ORG.
 */
#include "halvoren/directives/operand_words.h"

namespace halvoren {

int ParseOnOff(std::string_view text, Diagnostics& diag) {
  if (text == "ON") return 1;
  if (text == "OFF") return 0;
  diag.Report(129, "\"ON\" or \"OFF\", got \"" + std::string(text) + "\"");
  return 1;
}

std::string NextOrgSectionName(AssemblerState& state) {
  // Serial 4 gives ".org_4" and leaves 5 for the next call.
  std::string name = ".org_" + std::to_string(state.OrgSectionSerial++);
  if (name.size() > kNameLimit) name.resize(kNameLimit);
  return name;
}

}  // namespace halvoren
