// The checks of what an emitter can build from the operands as read: the
// same rules the emitters follow, asked before any line is written.
#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/compiler/glcd/glcd_bitmaps.h"
#include "veldrano/compiler/peripherals/lcd_library.h"
#include "veldrano/compiler/statements/operand_arguments.h"
#include "veldrano/compiler/statements/seven_segment_display.h"
#include "veldrano/compiler/statements/timing_statements.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {

void CheckDisplayBuilds(StatementCheck& k) {
  const DisplayForm form = k.Upper(0) == "DISPLAYEX" ? DisplayForm::Hex : DisplayForm::Segments;
  if (const std::optional<std::string> refused = DisplayRefusal(k.compiler(), DisplayStatementRead(k.compiler(), form)))
    k.Post(*refused);
}

// LOADBMP's picture is read here, once: the emitter takes the table made of it.
void CheckGlcdBuilds(StatementCheck& k) {
  if (k.Upper(1) != "LOADBMP") return;
  Compiler& c = k.compiler();
  c.checked.bitmap = {};
  std::variant<BitmapLine, std::string> plan =
      PlanLoadBmp(c, OperandName(c, 2), OperandNumberOr(c, 3, 0), OperandNumberOr(c, 4, 0));
  if (const auto* refused = std::get_if<std::string>(&plan)) return k.Post(*refused);
  c.checked.bitmap = std::move(std::get<BitmapLine>(plan));
}

void CheckKeypadBuilds(StatementCheck& k) {
  if (const std::optional<std::string> refused = KeypadInputRefusal(k.compiler())) k.Post(*refused);
}

void CheckLocateBuilds(StatementCheck& k) {
  Compiler& c = k.compiler();
  const std::optional<std::string> refused =
      LcdLocateRefusal(c.model, OperandNumber(c, 1).value_or(0), OperandNumber(c, 2).value_or(0));
  if (refused) k.Post(*refused);
}

void CheckSoundBuilds(StatementCheck& k) {
  Compiler& c = k.compiler();
  if (const std::optional<int> text = SoundRefusal(c, OperandName(c, 1), OperandNumber(c, 2), OperandNumber(c, 3)))
    k.TextOnly(*text);
}

}  // namespace veldrano::compiler
