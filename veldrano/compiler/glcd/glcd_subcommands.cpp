// The GLCD sub-command table. A sub-command of the driver library becomes a
// call of its routine, after a move into the routine's work register where it
// takes an operand; the others go to their generators.
#include "veldrano/compiler/glcd/glcd_subcommands.h"

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/glcd_fonts/font_registry.h"
#include "veldrano/compiler/glcd_fonts/glcd_text.h"
#include "veldrano/compiler/statements/item_lists.h"
#include "veldrano/compiler/statements/operand_arguments.h"

namespace veldrano::compiler {
namespace {

// Writes the bare call, without loading anything, so a routine that needs an operand must find it
// in its register already.
void Call(Compiler& c, const char* routine) { c.out.Line(AsmInstruction("call", routine)); }

// GLCDREG := operand, then the routine that takes it.
void CallWith(Compiler& c, const OperandValue& operand, const char* routine) {
  // The move comes first because the routine finds its operand in GLCDREG. Byte index 0 is passed
  // here, as in the loads of the straight lines, while the moves of LOCATE pass none.
  EmitMove(c, NamedOperand(c, "GLCDREG"), operand, 0);
  Call(c, routine);
}

// A coordinate past the screen.
constexpr int kPastTheScreen = 61;
// The font's number, as the check read it.
int FontNumber(Compiler& c) { return static_cast<int>(OperandNumberOr(c, 2, 0)); }
// A coordinate or byte: a literal by its value, else the variable.
OperandValue V(Compiler& c, int token) { return MoveOperandOf(c, ValueArgument(c, token)); }

std::span<const GlcdSubCommand> BuildSubCommands() {
  // The table is static because the caller gets a span into it, which must outlive the call. The
  // lookup upper-cases the statement's word before comparing, so a row spelled in lower case would
  // not be found. The count takes in tokens 0 and 1: CIRCLE has operands at 2, 3 and 4, hence 5.
  static const GlcdSubCommand commands[] = {
    {"CIRCLE", 5, [](Compiler& c) { EmitGlcdCircle(c, V(c, 2), V(c, 3), V(c, 4)); },
     {GlcdColumnAt(2), GlcdLineAt(3), ValueAt(4, kGlcdLastColumn)}},
    {"LINE", 6, [](Compiler& c) { EmitGlcdLine(c, V(c, 2), V(c, 3), V(c, 4), V(c, 5)); },
     {GlcdColumnAt(2), GlcdLineAt(3), GlcdColumnAt(4), GlcdLineAt(5)}},
    {"RECTANGLE", 6, [](Compiler& c) { EmitGlcdRectangle(c, V(c, 2), V(c, 3), V(c, 4), V(c, 5)); },
     {GlcdColumnAt(2), GlcdLineAt(3), GlcdColumnAt(4), GlcdLineAt(5)}},
    {"H_LINE", 5, [](Compiler& c) { EmitGlcdHLine(c, V(c, 2), V(c, 3), V(c, 4)); },
     {GlcdColumnAt(2), GlcdColumnAt(3), GlcdLineAt(4)}},
    {"V_LINE", 5, [](Compiler& c) { EmitGlcdVLine(c, V(c, 2), V(c, 3), V(c, 4)); },
     {GlcdColumnAt(2), GlcdLineAt(3), GlcdLineAt(4)}},
    {"LOADBMP", 5, [](Compiler& c) { EmitGlcdLoadBmp(c); }, {WordAt(2), WordAt(3), WordAt(4)}},
    {"LOADFONT", 6,
     [](Compiler& c) {
       // The fallback of -1 keeps an absent number apart from a given 0; FontNumber reads both as
       // 0.
       EmitGlcdLoadFont(c, OperandName(c, 2), OperandName(c, 3), OperandNumberOr(c, 4, -1), OperandNumberOr(c, 5, -1));
     },
     {WordAt(2), WordAt(3), WordAt(4), WordAt(5)}},
    {"SETFONT", 3, [](Compiler& c) { c.model.GlcdCurrentFont = FontNumber(c); }, {WordAt(2)}},
    {"PRINT", kLineTokenCount, [](Compiler& c) { EmitGlcdPrint(c, OperandName(c, 0), ListItems(c, 2)); },
     {ValuesFrom(2, 255)}},
    {"PRINTASC", kLineTokenCount, [](Compiler& c) { EmitGlcdPrintAsc(c, ListItems(c, 2)); },
     {ValuesFrom(2, 255)}},
    {"RESET", 2, [](Compiler& c) { Call(c, "LABEL_Glcd_Reset"); }},
    {"FILL", 3, [](Compiler& c) { CallWith(c, V(c, 2), "LABEL_Glcd_FILL"); }, {ValueAt(2, 255)}},
    {"STARTLINE", 3, [](Compiler& c) { CallWith(c, V(c, 2), "LABEL_Glcd_StartLine"); },
     {GlcdLineAt(2)}},
    {"READ", 3,
     [](Compiler& c) {
       // The routine leaves the byte it read in W, so the store has to follow at once, before
       // another instruction changes W.
       Call(c, "LABEL_Glcd_Read");
       c.out.Line(AsmInstruction("movwf", OperandName(c, 2)));
     },
     {WordAt(2)}},
    {"CLS", 2,
     [](Compiler& c) {
       // CLS is a FILL with zero, and GLCDREG must be cleared before the call that reads it.
       EmitClear(c, "GLCDREG");
       Call(c, "LABEL_Glcd_FILL");
     }},
    {"REVERSE", 2, [](Compiler& c) { Call(c, "LABEL_Glcd_Reverse"); }},
    {"LOCATE", 4,
     [](Compiler& c) {
       // LOCATE names the text line first and the column second, the reverse of the pixel
       // commands: LOCATE .2,.10 puts 2 in GLCDLIN and 10 in GLCDCOL.
       EmitMove(c, NamedOperand(c, "GLCDLIN"), V(c, 2));
       EmitMove(c, NamedOperand(c, "GLCDCOL"), V(c, 3));
       Call(c, "LABEL_Glcd_Locate");
     },
     {GlcdLineAt(2, kGlcdLastTextLine), GlcdColumnAt(3)}},
  };
  return commands;
}

}  // namespace

std::span<const GlcdSubCommand> GlcdSubCommands() { return BuildSubCommands(); }

// ValueAt sets the limit of 127; only the text for a value out of range is replaced, so 128 counts
// as past the screen.
Operand GlcdColumnAt(int token) {
  Operand o = ValueAt(token, kGlcdLastColumn);
  o.rangeText = kPastTheScreen;
  return o;
}

// The limit is the caller's: 8 is past the end for LOCATE, which passes 7, but within the 63 of
// STARTLINE.
Operand GlcdLineAt(int token, int64_t last) {
  Operand o = ValueAt(token, last);
  o.rangeText = kPastTheScreen;
  return o;
}

}  // namespace veldrano::compiler
