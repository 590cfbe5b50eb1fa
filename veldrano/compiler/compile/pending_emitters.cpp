// Stand-ins of the emitters and library writers that are not written yet. A
// statement emitter refuses its statement with a counted error naming the
// line, so that a program using it never builds as if it had compiled; the
// others accept theirs and emit nothing. An emitter that gets its own file
// takes its line out of here.
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/peripherals/mssp.h"
#include "veldrano/compiler/peripherals/peripheral_emitters.h"
#include "veldrano/compiler/skeleton/init_libraries.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/compiler/usb/hid_statement.h"

namespace veldrano::compiler {
namespace {

void NotAvailableYet(Compiler& c) { AddError(c, c.CurrentLine, c.Token(0) + " not available yet"); }

}  // namespace

// USB HID.
void TranslateHidStatement(Compiler& c) { NotAvailableYet(c); }

}  // namespace veldrano::compiler
