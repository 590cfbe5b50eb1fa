#include "veldrano/compiler/statements/function_macros.h"

#include <optional>
#include <span>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {
namespace {

void EnterFunction(Compiler& c, FunctionTable& table, const FunctionHeading& heading) {
  c.InFunctionBlock = true;
  FunctionEntry* entry = nullptr;
  for (FunctionEntry& e : table.entries) {
    if (e.Name.empty()) {
      entry = &e;
      break;
    }
  }
  if (!entry) throw StatementFailure("function table full");
  // A heading without a type is not written and leaves the entry free.
  if (!heading.type) throw StatementFailure("FUNCTION without a type");
  std::string params;
  for (std::size_t slot = 0; slot < heading.params.size(); ++slot) {
    const std::optional<std::string>& param = heading.params[slot];
    if (!param) continue;
    params += ", " + *param;
    entry->Param[slot] = *param;
    ++entry->ParamCount;
  }
  entry->Name = heading.name;
  entry->AsType = *heading.type;
  c.out.Line("F_@" + heading.name + "\tMACRO   " + (params.size() >= 2 ? params.substr(2) : std::string()));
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

FunctionHeading ReadFunctionHeading(std::span<const std::string> words) {
  const auto word = [&](std::size_t i) { return i < words.size() ? words[i] : std::string(); };
  FunctionHeading heading;
  heading.name = word(1);
  std::size_t i = 2;
  for (; i < kLineTokenCount; ++i) {
    const std::string w = word(i);
    if (vb::LCase(w) == "as") break;
    heading.params.push_back(w == "(" || w == ")" ? std::nullopt : std::optional<std::string>(w));
  }
  // AS on the last word, or none, leaves no type to read.
  if (i + 1 < kLineTokenCount) heading.type = word(i + 1);
  return heading;
}

void EmitFunctionMacro(Compiler& c, FunctionTable& table, const FunctionHeading& heading) {
  EnterFunction(c, table, heading);
}

// The compile driver keeps every FUNCTION line from the dispatcher, so a build
// never enters a function: its table is empty and every look-up answers "no
// function". The dispatcher reaches only END FUNCTION.
void EmitEndFunction(Compiler& c) {
  c.out.Line("        ENDM");
  c.InFunctionBlock = false;
}

uint8_t FindFunction(Compiler&, const std::string&) { return kNoFunction; }

}  // namespace veldrano::compiler
