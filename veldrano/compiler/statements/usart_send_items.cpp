/*
 * Turns the item list of a SEND statement into assembly, in source order, for whichever USART the
 * form describes. Constants and variables become a move into the send register and a call for each
 * byte, while a string becomes a loop over a table added to the project. The called routine has to
 * be emitted by the caller, since nothing here writes it.
 */
#include "veldrano/compiler/statements/usart_send_items.h"

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/statements/item_lists.h"
#include "veldrano/compiler/statements/project_include.h"

namespace veldrano::compiler {
namespace {

const std::string kSendCall = AsmInstruction("CALL", "LABEL_USART_Send");

void EmitStringItem(Compiler& c, const UsartSendStatement& s, const std::string& item, const UsartSendForm& form) {
  const std::string characters = StringCharacters(item);
  // A zero count would wrap at the DECFSZ and run 256 passes, so an empty string emits nothing.
  // One too long for the one-byte counter is dropped too, before it takes a table or label.
  if (characters.empty() || !StringFitsCounter(c, characters)) return;
  std::string data = item;
  AddDataTable(c, data, std::string(), false,
               s.keyword + " " + (form.tableHeadingNamesItem ? item : s.subKeyword));
  // The table just added carries the counter's current number, so the counter moves on only after
  // the name is taken.
  const std::string table = "LABEL_" + std::to_string(c.records.LabelCounter);
  ++c.records.LabelCounter;
  // TABREG is both count and table index: for "Hi" it runs 2, 1, and the table is stored reversed
  // so that 'H' goes out first.
  c.out.Line(AsmInstruction("movlw", AsmNumber(characters.size(), AsmForm::Decimal)));
  c.out.Line(AsmInstruction("movwf", "TABREG"));
  c.out.Line(AsmInstruction("nop", ""));
  c.out.Line(AsmInstruction("Get@Tab", table + " , TABREG"));
  for (int i = 0; i < form.nopsAfterTableRead; ++i) c.out.Line(AsmInstruction("nop", ""));
  c.out.Line(AsmInstruction("movwf", form.sendRegister));
  c.out.Line(AsmInstruction("call", "LABEL_USART_Send"));
  c.out.Line(AsmInstruction("DECFSZ", "TABREG,1"));
  // Back to the first nop: the table is read again on every pass.
  c.out.Line(AsmInstruction("GOTO", "$-" + AsmNumber(4 + form.nopsAfterTableRead, AsmForm::Offset)));
}

// The bytes of a variable, most significant first.
void EmitVariableItem(Compiler& c, const std::string& item, const UsartSendForm& form) {
  SymbolLookupContext lookup = c.Lookup();
  const bool isLong = IsLongVariable(lookup, item);
  const bool isWord = IsWordVariable(lookup, item);
  // A long sends bytes 2, 1, 0, a word 1, 0 and anything else only byte 0.
  if (isLong) {
    EmitMove(c, NamedOperand(c, form.sendRegister), NamedOperand(c, item), 2);
    c.out.Line(kSendCall);
  }
  if (isWord || isLong) {
    EmitMove(c, NamedOperand(c, form.sendRegister), NamedOperand(c, item), 1);
    c.out.Line(kSendCall);
  }
  EmitMove(c, NamedOperand(c, form.sendRegister), NamedOperand(c, item), 0);
  c.out.Line(kSendCall);
}

}  // namespace

void EmitUsartSendItems(Compiler& c, const UsartSendStatement& s, const UsartSendForm& form) {
  for (const OperandValue& item : s.items) {
    switch (KindOf(item)) {
      case ItemKind::Constant:
        // A constant is always a single byte, its lowest.
        EmitMove(c, NamedOperand(c, form.sendRegister), ConstantItemValue(item), 0);
        c.out.Line(form.constantCall);
        break;
      case ItemKind::String:
        EmitStringItem(c, s, item.name, form);
        break;
      case ItemKind::Variable:
        EmitVariableItem(c, item.name, form);
        break;
    }
  }
}

}  // namespace veldrano::compiler
