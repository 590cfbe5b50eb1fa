#include "veldrano/compiler/driver/compiler_state.h"
#include "veldrano/compiler/driver/statement_dispatcher.h"
#include "veldrano/compiler/skeleton/skeleton_writer.h"

namespace veldrano::compiler {
namespace {

void CompileDimLine(Compiler& c, const std::string& name, const std::string& type) {
  auto& t = c.LineTokens();
  t.assign(kLineTokenCount, std::string());
  t[0] = "DIM";
  t[1] = name;
  t[2] = "AS";
  t[3] = type;
  CompileStatement(c);
}

}  // namespace

// Work registers at the program's widest width and the COUNT variables. The
// widening by project features comes with the full declarations.
void DeclareRuntimeRegisters(Compiler& c) {
  const FeatureUse& use = c.records.FeatureUse;
  const char* width = use.UsesLongVariables == -1 ? "LONG" : use.UsesWordVariables == -1 ? "WORD" : "BYTE";
  for (int n = 1; n <= 4; ++n) CompileDimLine(c, "WREG" + std::to_string(n), width);
  for (int n = 0; n < 4; ++n) {
    const CounterConfig& counter = c.model.CounterSettings[static_cast<std::size_t>(n)];
    if (counter.ENABLE != 1) continue;
    const char* type = counter.BIT == 2 ? "LONG" : counter.BIT == 1 ? "WORD" : "BYTE";
    CompileDimLine(c, "COUNT" + std::to_string(n), type);
    CompileDimLine(c, "CnT_" + std::to_string(n), "BIT");
    CompileDimLine(c, "CnT_Old" + std::to_string(n), "BIT");
  }
}

// The LCD pin declarations come with the LCD set-up.
void SetupLcdPins(Compiler&) {}
void EmitLcdStatement(Compiler&) {}
void EmitKeyboardInput(Compiler&) {}

}  // namespace veldrano::compiler
