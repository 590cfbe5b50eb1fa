// The character-LCD statements: each loads W and calls a driver routine; the
// first of a build writes the routines, jumped over, in front of its lines.
#include <string>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/operand_values.h"
#include "veldrano/compiler/peripherals/lcd_library.h"
#include "veldrano/compiler/statements/project_include.h"
#include "veldrano/compiler/statements/item_lists.h"
#include "veldrano/compiler/statements/operand_arguments.h"

namespace veldrano::compiler {
namespace {

// LibraryEmittedFlags entries, set once written in the build.
constexpr std::size_t kLibraryWritten = 5;
constexpr std::size_t kFirstResetWritten = 6;

void Line(Compiler& c, const char* mnemonic, const std::string& operands) {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

// The statement emitters call this before writing their own lines, because those lines call the
// labels written here. When the delays do not fit, the flag stays false and the emitters still
// write their lines.
void EmitLibraryOnce(Compiler& c) {
  bool& written = c.records.LibraryEmittedFlags[kLibraryWritten];
  // Waits no delay can make are the project check's error: no library then.
  if (written || !LcdDelaysFit(c)) return;
  written = true;
  // Program flow jumps over the routines; without it the first statement would run into
  // LABEL_LCDreset without a call.
  Line(c, "goto", "LABELlcd");
  EmitLcdResetRoutine(c);
  EmitLcdComRoutine(c);
  EmitLcdCommRoutine(c);
  EmitLcdBusyRoutine(c);
  EmitLcdLocRoutine(c);
  EmitLcdPrintRoutine(c);
  c.out.Line("LABELlcd");
  ++c.records.LabelCounter;
}

// One display-control byte through LABEL_LCDCom and its second nibble.
void EmitDisplayControl(Compiler& c, int64_t value) {
  Line(c, "movlw", AsmNumber(value, AsmForm::Decimal));
  Line(c, "call", "LABEL_LCDCom");
  EmitLcdNibbleTail(c, "LABEL_LCDCom1");
}

void EmitCharacter(Compiler& c) {
  Line(c, "call", "LABEL_LCDprint");
  EmitLcdNibbleTail(c, "LABEL_LCDprint1");
}

// The characters from a table, first to last, counted down in TABREG.
bool EmitString(Compiler& c, const std::string& keyword, const std::string& item) {
  const std::string characters = StringCharacters(item);
  // An empty string counts as printed. A count of 0 in TABREG would run the loop 256 times, since
  // DECFSZ wraps to 255 first.
  if (characters.empty()) return true;
  if (!StringFitsCounter(c, characters)) return false;
  // The number is read before the table is added. With LabelCounter 7 the table is LABEL_7 and the
  // loop LABELl_8, and the counter is then set to 8, where the next string's table begins.
  const int32_t table = c.records.LabelCounter;
  std::string data = item;
  AddDataTable(c, data, std::string(), false, keyword + " " + item);
  const std::string loop = "LABELl_" + std::to_string(table + 1);
  Line(c, "movlw", AsmNumber(characters.size(), AsmForm::Decimal));
  Line(c, "movwf", "TABREG");
  Line(c, "nop", "");
  c.out.Line(loop);
  Line(c, "Get@Tab", "LABEL_" + std::to_string(table) + " , TABREG");
  Line(c, "nop", "");
  c.records.LabelCounter = table + 1;
  EmitCharacter(c);
  Line(c, "DECFSZ", "TABREG,1");
  Line(c, "goto", loop);
  return true;
}

// The statement words and what each writes from its operands.
struct LcdStatement {
  const char* word;
  void (*emit)(Compiler&);
};
// Operand 0 is the statement word itself, so arguments start at 1; ON and OFF do not read theirs.
const LcdStatement kStatements[] = {
    {"PRINT", [](Compiler& c) { EmitLcdPrint(c, OperandName(c, 0), ListItems(c, 1)); }},
    {"LOCATE", [](Compiler& c) { EmitLcdLocate(c, OperandNumberOr(c, 1, 0), OperandNumberOr(c, 2, 0)); }},
    {"CURSOR", [](Compiler& c) { EmitLcdCursor(c, OperandNumberOr(c, 1, 0) != 0, OperandNumberOr(c, 2, 0) != 0); }},
    {"CLS", [](Compiler& c) { EmitLcdClear(c); }},
    {"ON", [](Compiler& c) { EmitLcdDisplay(c, true); }},
    {"OFF", [](Compiler& c) { EmitLcdDisplay(c, false); }},
    {"ROTATE",
     [](Compiler& c) { EmitLcdShift(c, vb::UCase(OperandName(c, 1)) == "LCD", OperandChoice(c, 2, kShiftWords)); }},
    {"RESET", [](Compiler& c) { EmitLcdReset(c); }},
};

// Clear display, and the wait it needs.
void EmitClearCommand(Compiler& c) {
  Line(c, "movlw", ".1");
  Line(c, "call", "LABEL_LCDComm");
  EmitLcdLongCommandWait(c);
}

}  // namespace

void EmitLcdStatement(Compiler& c) {
  const std::string word = vb::UCase(OperandName(c, 0));
  for (const LcdStatement& s : kStatements)
    if (word == s.word) s.emit(c);
}

void EmitLcdPrint(Compiler& c, const std::string& keyword, const std::vector<OperandValue>& items) {
  for (const OperandValue& item : items) {
    // Inside the loop, so a PRINT without items writes no library.
    EmitLibraryOnce(c);
    switch (KindOf(item)) {
      case ItemKind::Constant:
        Line(c, "movlw", ConstantItemOperand(item));
        EmitCharacter(c);
        break;
      case ItemKind::String:
        // A string too long for the counter ends the statement; the items before it stay written.
        if (!EmitString(c, keyword, item.name)) return;
        break;
      case ItemKind::Variable:
        // The bytes come highest first, so a long x prints x+2, x+1, x, with the character call
        // after each load.
        EmitVariableItemBytes(c, item.name, [&c] { EmitCharacter(c); });
        break;
    }
  }
}

void EmitLcdLocate(Compiler& c, int64_t line, int64_t column) {
  EmitLibraryOnce(c);
  const int64_t address = ComputeLcdLocateAddress(c, line, column);
  Line(c, "movlw", AsmNumber(address, AsmForm::Decimal));
  Line(c, "call", "LABEL_LCDloc");
}

void EmitLcdCursor(Compiler& c, bool cursor, bool blink) {
  EmitLibraryOnce(c);
  // 12 is display on without cursor or blink, so CURSOR 1,0 sends 14 and also switches the display
  // on. The value is not kept: a later ON sends the project's DisplayOn again.
  EmitDisplayControl(c, 12 + (cursor ? 2 : 0) + (blink ? 1 : 0));
}

void EmitLcdClear(Compiler& c) {
  EmitLibraryOnce(c);
  EmitClearCommand(c);
}

void EmitLcdDisplay(Compiler& c, bool on) {
  EmitLibraryOnce(c);
  EmitDisplayControl(c, on ? c.lcd.commands.DisplayOn : c.lcd.commands.DisplayOff);
}

// A direction that is neither kShiftLeft nor 0, or none at all, writes no shift. LABEL_LCDComm
// sends both nibbles itself on a 4-bit bus, so no nibble tail follows.
void EmitLcdShift(Compiler& c, bool display, std::optional<int64_t> direction) {
  EmitLibraryOnce(c);
  std::optional<int64_t> shift;
  if (direction == kShiftLeft) shift = display ? kLcdShiftDisplayLeft : kLcdShiftCursorLeft;
  if (direction == 0) shift = display ? kLcdShiftDisplayRight : kLcdShiftCursorRight;
  if (!shift) return;
  Line(c, "movlw", AsmNumber(*shift, AsmForm::Bits));
  Line(c, "call", "LABEL_LCDComm");
}

void EmitLcdReset(Compiler& c) {
  EmitLibraryOnce(c);
  Line(c, "call", "LABEL_LCDreset");
  // This flag follows the order in which statements are compiled, not the order in which the
  // program runs them.
  bool& first = c.records.LibraryEmittedFlags[kFirstResetWritten];
  if (first) return;
  EmitClearCommand(c);
  Line(c, "call", "LABEL_LCDreset");
  first = true;
}

}  // namespace veldrano::compiler
