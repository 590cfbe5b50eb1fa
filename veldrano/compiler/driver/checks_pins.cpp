// Checks of CURSOR, ROTATE, REVERSE, INPUT, TOGGLE, PULSEIN, PULSEOUT and the
// seven-segment display.
#include <string>

#include "veldrano/compiler/driver/statement_checkers.h"

namespace veldrano::compiler {
namespace {

// A level or a switch: 0 or 1 in any number form.
bool ZeroOrOne(StatementCheck& k, int i) { return k.Number(i).value_or(2) <= 1; }

}  // namespace

void CheckCursor(StatementCheck& k) {
  if (!ZeroOrOne(k, 1) || !ZeroOrOne(k, 2)) k.TextOnly(64);
}

void CheckRotate(StatementCheck& k) {
  if (!k.IsShiftDirection(2)) k.TokenFirst(k.Tok(2), 54);
}

// The keypad's rows, columns and return code are set up.
void CheckInput(StatementCheck& k) {
  const auto& lines = k.model().KeypadSettings.Cek6;
  bool first = false, second = false;
  for (int i = 0; i < 4; ++i) first = first || lines[static_cast<std::size_t>(i)] != 0;
  for (int i = 4; i < 8; ++i) second = second || lines[static_cast<std::size_t>(i)] != 0;
  if (!first) k.TextOnly(25);
  if (!second) k.TextOnly(25);
  if (k.model().KeypadSettings.CommRet[16].empty()) k.TextOnly(75);
}

// The level of PULSEIN and PULSEOUT.
void CheckPulse(StatementCheck& k) {
  if (!ZeroOrOne(k, 2)) k.TextOnly(9);
}

void CheckDisplay(StatementCheck& k) {
  if (k.model().DisplaySettings.DispEnable == 0) k.TokenFirst(k.Tok(0), 19);
}

}  // namespace veldrano::compiler
