// Checks of the character-LCD statements.
#include <string>

#include "veldrano/compiler/driver/statement_checkers.h"

namespace veldrano::compiler {
namespace {

bool LcdUsed(StatementCheck& k) { return k.model().LcdSettings.Cek5[4] == 1; }

}  // namespace

void CheckLcdEnabled(StatementCheck& k) {
  if (!LcdUsed(k)) k.TextOnly(59);
}

void CheckLcdPrint(StatementCheck& k) {
  if (!LcdUsed(k)) k.TextOnly(59);
  const std::string word = k.Upper(0);
  if (word == "LOCATE") {
    const double line = k.Lenient(1);
    if (line < 0 || line > 4) k.TokenFirst(k.Tok(1), 60);
    const double column = k.Lenient(2);
    if (column < 0 || column > 255) k.TokenFirst(k.Tok(2), 61);
  } else if (word == "PRINT") {
    CheckItemList(k, 1);
  } else if (word == "ROTATE") {
    const std::string direction = k.Upper(2);
    if (direction != "LEFT" && direction != "RIGHT" && direction != "0" && direction != "1")
      k.TokenFirst(k.Tok(2), 54);
  }
}

}  // namespace veldrano::compiler
