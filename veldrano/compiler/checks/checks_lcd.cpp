// Checks of the character-LCD statements.
#include <string>

#include "veldrano/compiler/checks/statement_checkers.h"

namespace veldrano::compiler {
void CheckLcdRotate(StatementCheck& k) {
  if (!k.IsShiftDirection(2)) k.TokenFirst(k.Tok(2), 54);
}

}  // namespace veldrano::compiler
