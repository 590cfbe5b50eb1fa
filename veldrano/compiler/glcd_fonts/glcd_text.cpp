#include "veldrano/compiler/glcd_fonts/glcd_text.h"

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/bit_instructions.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/glcd_fonts/builtin_fonts.h"
#include "veldrano/compiler/statements/project_include.h"
#include "veldrano/compiler/statements/item_lists.h"
#include "veldrano/compiler/statements/operand_arguments.h"

namespace veldrano::compiler {
namespace {

void Line(Compiler& c, const char* mnemonic, const std::string& operands) {
  c.out.Line(AsmInstruction(mnemonic, operands));
}

std::string Label(int32_t n) { return "LABEL_" + std::to_string(n); }

std::size_t CurrentFont(const Compiler& c) {
  const int16_t font = c.model.GlcdCurrentFont;
  if (font < 0 || font >= kGlcdFonts) throw StatementFailure("font number out of range");
  return static_cast<std::size_t>(font);
}

const std::string& FontName(const Compiler& c) { return c.model.FontIncludeFiles.Name[CurrentFont(c)]; }

// GLCDREG := code - 0x20, the character's row; a code outside the table
// becomes row 0, the first character. The rows of a loaded font are not
// known: only codes below the table are caught there.
void EmitRowIndex(Compiler& c, std::size_t font) {
  Line(c, "CLRF", "GLCDREG+1");
  Line(c, "movwf", "GLCDREG");
  Line(c, "movlw", "0x20");
  Line(c, "subwf", "GLCDREG,1");
  EmitBitOp(c, BitOp::SkipIfSet, "c");
  Line(c, "clrf", "GLCDREG");
  if (const BuiltInGlcdFont* f = FindBuiltInGlcdFont(static_cast<int>(font))) {
    Line(c, "movlw", AsmNumber(f->lastCode - f->firstCode + 1, AsmForm::Decimal));
    Line(c, "subwf", "GLCDREG,0");
    EmitBitOp(c, BitOp::SkipIfClear, "c");
    Line(c, "clrf", "GLCDREG");
  }
}

// LABEL_GLCD_<font name>: W holds the code; writes the font's columns and a
// blank one through LABEL_Data_Write. Jumped over where it stands.
void EmitCharacterRoutineOnce(Compiler& c) {
  const std::size_t font = CurrentFont(c);
  bool& written = c.records.GlcdPrintEmitted[font];
  if (written) return;
  written = true;
  const std::string& name = FontName(c);
  const int width = c.model.FontIncludeFiles.Width[font];
  const int32_t a = c.records.LabelCounter;
  Line(c, "goto", Label(a));
  c.records.LabelCounter = a + 1;
  c.out.Line("LABEL_GLCD_" + name);
  EmitRowIndex(c, font);
  // The row times the width: the row added width - 1 times (a one-column
  // font's offset is its row).
  if (width > 1) {
    Line(c, "movlw", AsmNumber(width - 1, AsmForm::Hex));
    Line(c, "movwf", "WREG1");
    EmitBitOp(c, BitOp::Clear, "c");
    Line(c, "movf", "GLCDREG,0");
    c.out.Line(Label(a + 1));
    Line(c, "ADDWF", "GLCDREG,1");
    EmitBitOp(c, BitOp::SkipIfClear, "c");
    Line(c, "INCF", "GLCDREG+1,1");
    Line(c, "decfsz", "WREG1,1");
    Line(c, "goto", Label(a + 1));
  }
  c.records.LabelCounter = a + 2;
  Line(c, "movlw", AsmNumber(width & 0xFF, AsmForm::Hex));
  Line(c, "movwf", "WREG1");
  const std::string columns = "LABEL_GlcdPrint_" + std::to_string(a + 2);
  c.out.Line(columns);
  Line(c, "CALL", "LABEL_GETByte_" + name);
  Line(c, "CALL", "LABEL_Data_Write");
  EmitInc(c, "GLCDREG");
  Line(c, "decfsz", "WREG1,1");
  Line(c, "goto", columns);
  Line(c, "clrw", "");
  Line(c, "CALL", "LABEL_Data_Write");
  Line(c, "return", "");
  c.records.LabelCounter = a + 3;
  c.out.Line("LABEL_GETByte_" + name);
  c.out.Line("        Gt@char " + name + ",GLCDREG+1,GLCDREG");
  c.out.Line(Label(a));
}

void EmitCharacterCall(Compiler& c) { Line(c, "call", "LABEL_GLCD_" + FontName(c)); }

// The characters from a retlw table, counted down in TABREG.
void EmitString(Compiler& c, const std::string& keyword, const std::string& item) {
  const std::string characters = StringCharacters(item);
  if (!StringFitsCounter(c, characters)) return;
  const int32_t table = c.records.LabelCounter;
  std::string data = item;
  AddDataTable(c, data, std::string(), false, keyword + " " + item);
  c.records.LabelCounter = table + 1;
  EmitCharacterRoutineOnce(c);
  Line(c, "movlw", AsmNumber(characters.size(), AsmForm::Decimal));
  Line(c, "movwf", "TABREG");
  Line(c, "nop", "");
  const int32_t m = c.records.LabelCounter + 1;
  c.records.LabelCounter = m;
  const std::string loop = "LABEL_Print_" + std::to_string(m);
  c.out.Line(loop);
  Line(c, "Get@Tab", Label(table) + " , TABREG");
  EmitCharacterCall(c);
  Line(c, "DECFSZ", "TABREG,1");
  Line(c, "goto", loop);
  c.records.LabelCounter = m + 1;
}

void EmitDataWrite(Compiler& c) { Line(c, "call", "LABEL_Data_Write"); }

}  // namespace

void EmitGlcdPrint(Compiler& c, const std::string& keyword, const std::vector<OperandValue>& items) {
  for (const OperandValue& item : items) {
    switch (KindOf(item)) {
      case ItemKind::String:
        EmitString(c, keyword, item.name);
        break;
      case ItemKind::Constant:
        Line(c, "movlw", ConstantItemOperand(item));
        EmitDataWrite(c);
        break;
      case ItemKind::Variable:
        EmitVariableItemBytes(c, item.name, [&c] { EmitDataWrite(c); });
        break;
    }
  }
}

void EmitGlcdPrintAsc(Compiler& c, const std::vector<OperandValue>& items) {
  for (const OperandValue& item : items) {
    ++c.records.LabelCounter;
    EmitCharacterRoutineOnce(c);
    ++c.records.LabelCounter;
    EmitLoadW(c, MoveOperandOf(c, item), 0);
    EmitCharacterCall(c);
  }
}

}  // namespace veldrano::compiler
