/*
 * Runs waiting events first, so that an abort they request is seen at once.
 */
#include "veldrano/compiler/core/stop_check.h"

#include "veldrano/compiler/core/compiler_state.h"

namespace veldrano::compiler {

void LookAtStop(Compiler& c) {
  c.io.progress.ProcessEvents();
  if (c.AbortRequested()) throw CompileStopped{};
}

}  // namespace veldrano::compiler
