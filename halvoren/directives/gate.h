#pragma once
// The conditional-assembly gate: open when every open IF level holds, or once
// END was seen; closed inside an IF refused for its depth.
#include "halvoren/run/assembler_state.h"

namespace halvoren {

inline bool GateOpen(const AssemblerState& s) {
  if (s.EndSeen) return true;
  if (s.IfDepth > kMaxIfDepth) return false;
  for (int d = 1; d <= s.IfDepth; ++d)
    if (!s.IfActive[d]) return false;
  return true;
}

}  // namespace halvoren
