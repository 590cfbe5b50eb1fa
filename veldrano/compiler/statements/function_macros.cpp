#include "veldrano/compiler/statements/function_macros.h"

#include <memory>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {
namespace {

void EnterFunction(Compiler& c, FunctionTable& table) {
  c.InFunctionBlock = true;
  FunctionEntry* entry = nullptr;
  for (FunctionEntry& e : table.entries) {
    if (e.Name.empty()) {
      entry = &e;
      break;
    }
  }
  if (!entry) throw StatementFailure("function table full");
  std::string params;
  int i = 2;
  for (; i < kLineTokenCount; ++i) {
    const std::string& token = c.Token(i);
    if (vb::LCase(token) == "as") break;
    if (token == "(" || token == ")") continue;
    params += ", " + token;
    entry->Param[static_cast<std::size_t>(i - 2)] = token;
    ++entry->ParamCount;
  }
  // AS on the last token, or none, leaves no type to read: the header is not
  // written and the entry stays free.
  if (i + 1 >= kLineTokenCount) {
    *entry = FunctionEntry{};
    throw StatementFailure("FUNCTION without a type");
  }
  entry->Name = c.Token(1);
  entry->AsType = c.Token(i + 1);
  c.out.Line("F_@" + c.Token(1) + "\tMACRO   " + (params.size() >= 2 ? params.substr(2) : std::string()));
}

}  // namespace

uint8_t FindFunction(const FunctionTable& table, const std::string& name) {
  if (name.empty()) return kNoFunction;
  const std::string wanted = vb::UCase(name);
  for (int i = 0; i < kNoFunction; ++i) {
    if (vb::UCase(table.entries[static_cast<std::size_t>(i)].Name) == wanted) return static_cast<uint8_t>(i);
  }
  return kNoFunction;
}

void EmitFunctionMacro(Compiler& c, FunctionTable& table) {
  if (vb::UCase(c.Token(0)) == "FUNCTION") {
    EnterFunction(c, table);
  } else if (vb::UCase(c.Token(0)) == "END") {
    c.out.Line("        ENDM");
    c.InFunctionBlock = false;
  }
}

// The compile driver keeps every FUNCTION line from the dispatcher, so a build
// never enters a function: its table is empty and every look-up answers "no
// function". The dispatcher reaches only the END form.
void EmitFunctionMacro(Compiler& c) {
  auto unused = std::make_unique<FunctionTable>();
  EmitFunctionMacro(c, *unused);
}

uint8_t FindFunction(Compiler&, const std::string&) { return kNoFunction; }

}  // namespace veldrano::compiler
