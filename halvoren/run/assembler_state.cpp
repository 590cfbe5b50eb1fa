/*
 * Builds the version text from its parts, leaving out an empty patch.
 */
#include "halvoren/run/assembler_state.h"

namespace halvoren {

std::string VersionText() {
  const std::string major = "5", minor = "14", patch;
  std::string text = major + "." + minor;
  if (!patch.empty()) text += "." + patch;
  return text;
}

}  // namespace halvoren
