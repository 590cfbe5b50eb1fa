// Stand-ins of the skeleton's later sections: the register initialisation
// and the peripheral start-up. The main block keeps only its frame, so the
// program jumps to a defined label.
#include "veldrano/compiler/driver/compiler_state.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"

namespace veldrano::compiler {

void WriteMainBlock(Compiler& c) {
  c.out.Line(kMainMarkerLine);
  c.out.Line("LABELmain");
  WritePeripheralInit(c);
}

void WritePeripheralInit(Compiler&) {}

}  // namespace veldrano::compiler
