// Checks of CURSOR, ROTATE, REVERSE, INPUT, TOGGLE, PULSEIN, PULSEOUT and the
// seven-segment display.
#include <string>

#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/compiler/expr/cycle_time.h"
#include "veldrano/compiler/statements/operand_arguments.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// A level or a switch: 0 or 1 in any number form.
bool ZeroOrOne(StatementCheck& k, int i) { return k.Number(i).value_or(2) <= 1; }

}  // namespace

void CheckCursor(StatementCheck& k) {
  if (!ZeroOrOne(k, 1) || !ZeroOrOne(k, 2)) k.TextOnly(64);
}

void CheckRotate(StatementCheck& k) {
  // A direction in the variable's place and none after it: the variable is
  // missing, which the reading of its place says.
  if (k.Empty(2) && k.IsShiftDirection(1)) return;
  if (!k.IsShiftDirection(2)) return k.TokenFirst(k.Tok(2), 54);
  // A bit has no bytes to shift.
  if (k.IsBit(k.Tok(1))) {
    const std::optional<int64_t> n = k.Number(2);
    k.Post((n ? std::string(kShiftWords[static_cast<std::size_t>(*n)]) : k.Upper(2)) + LoadText(23));
  }
}

// The level of PULSEIN and PULSEOUT; a pass is timed in the oscillator's cycles.
void CheckPulse(StatementCheck& k) {
  if (!ZeroOrOne(k, 2)) k.TextOnly(9);
  if (!WholeHertz(std::string_view(k.model().OscillatorHz))) k.TokenFirst(k.Upper(0), 35);
}

}  // namespace veldrano::compiler
