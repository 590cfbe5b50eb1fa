#include "veldrano/compiler/driver/dim_statement.h"

namespace veldrano::compiler {

// RAM allocation comes with its own change; until then a DIM declares nothing.
void CompileDim(Compiler&) {}

}  // namespace veldrano::compiler
