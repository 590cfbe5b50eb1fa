// Checks of the character-LCD statements.
#include <string>

#include "veldrano/compiler/driver/statement_checkers.h"

namespace veldrano::compiler {
namespace {

// Only the value 1 counts as used, not every nonzero value.
bool LcdUsed(StatementCheck& k) { return k.model().LcdSettings.Cek5[4] == 1; }

}  // namespace

void CheckLcdEnabled(StatementCheck& k) {
  if (!LcdUsed(k)) k.TextOnly(59);
}

void CheckLcdRotate(StatementCheck& k) {
  // A missing LCD does not end the check, so the direction is judged as well.
  if (!LcdUsed(k)) k.TextOnly(59);
  if (!k.IsShiftDirection(2)) k.TokenFirst(k.Tok(2), 54);
}

}  // namespace veldrano::compiler
