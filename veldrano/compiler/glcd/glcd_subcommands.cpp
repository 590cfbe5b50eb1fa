// The GLCD sub-command table. A sub-command of the driver library becomes a
// call of its routine, after a move into the routine's work register where it
// takes an operand; the others go to their generators.
#include "veldrano/compiler/glcd/glcd_subcommands.h"

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/expr/inc_dec_clear.h"
#include "veldrano/compiler/expr/literal_constants.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/glcd/glcd_emitters.h"
#include "veldrano/compiler/glcd_fonts/font_registry.h"
#include "veldrano/compiler/glcd_fonts/glcd_text.h"
#include "veldrano/compiler/statements/item_lists.h"

namespace veldrano::compiler {
namespace {

void Call(Compiler& c, const char* routine) { c.out.Line(AsmInstruction("call", routine)); }

// GLCDREG := operand, then the routine that takes it.
void CallWith(Compiler& c, const std::string& operand, const char* routine) {
  EmitMove(c, "GLCDREG", operand, "0");
  Call(c, routine);
}

constexpr GlcdSubCommand kSubCommands[] = {
    {"circle", 5, [](Compiler& c, const GlcdTokens& t) { EmitGlcdCircle(c, t[2], t[3], t[4]); }},
    {"line", 6, [](Compiler& c, const GlcdTokens& t) { EmitGlcdLine(c, t[2], t[3], t[4], t[5]); }},
    {"rectangle", 6, [](Compiler& c, const GlcdTokens& t) { EmitGlcdRectangle(c, t[2], t[3], t[4], t[5]); }},
    {"h_line", 5, [](Compiler& c, const GlcdTokens& t) { EmitGlcdHLine(c, t[2], t[3], t[4]); }},
    {"v_line", 5, [](Compiler& c, const GlcdTokens& t) { EmitGlcdVLine(c, t[2], t[3], t[4]); }},
    {"loadbmp", 5, [](Compiler& c, const GlcdTokens&) { EmitGlcdLoadBmp(c); }},
    {"loadfont", 6, [](Compiler& c, const GlcdTokens& t) { EmitGlcdLoadFont(c, t[2], t[3], t[4], t[5]); }},
    {"setfont", 3, [](Compiler& c, const GlcdTokens& t) { c.model.GlcdCurrentFont = ParseLiteralValue(c, t[2]); }},
    {"print", kLineTokenCount, [](Compiler& c, const GlcdTokens& t) { EmitGlcdPrint(c, t[0], ReadJoinedItems(t, 2)); }},
    {"printasc", kLineTokenCount, [](Compiler& c, const GlcdTokens& t) { EmitGlcdPrintAsc(c, ReadJoinedItems(t, 2)); }},
    {"reset", 2, [](Compiler& c, const GlcdTokens&) { Call(c, "LABEL_Glcd_Reset"); }},
    {"fill", 3, [](Compiler& c, const GlcdTokens& t) { CallWith(c, t[2], "LABEL_Glcd_FILL"); }},
    {"startline", 3, [](Compiler& c, const GlcdTokens& t) { CallWith(c, t[2], "LABEL_Glcd_StartLine"); }},
    {"read", 3,
     [](Compiler& c, const GlcdTokens& t) {
       Call(c, "LABEL_Glcd_Read");
       c.out.Line(AsmInstruction("movwf", t[2]));
     }},
    {"cls", 2,
     [](Compiler& c, const GlcdTokens&) {
       EmitClear(c, "GLCDREG");
       Call(c, "LABEL_Glcd_FILL");
     }},
    {"reverse", 2, [](Compiler& c, const GlcdTokens&) { Call(c, "LABEL_Glcd_Reverse"); }},
    {"locate", 4,
     [](Compiler& c, const GlcdTokens& t) {
       EmitMove(c, "GLCDLIN", t[2], "");
       EmitMove(c, "GLCDCOL", t[3], "");
       Call(c, "LABEL_Glcd_Locate");
     }},
};

}  // namespace

std::span<const GlcdSubCommand> GlcdSubCommands() { return kSubCommands; }

}  // namespace veldrano::compiler
