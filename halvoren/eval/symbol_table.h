#pragma once
// The symbol table: labels, constants, variables, define and macro names,
// locals, externals and sections, with the redefinition rules of each kind
// and the purges between passes.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "halvoren/run/assembler_state.h"
#include "halvoren/diag/diagnostics.h"
#include "halvoren/eval/eval_context.h"
#include "halvoren/output/output_streamer.h"

namespace halvoren {

// Symbol type codes.
namespace sym {
inline constexpr int kLabel = 46;
inline constexpr int kConstant = 47;
inline constexpr int kDefineWithParams = 62;
inline constexpr int kMacro = 63;
inline constexpr int kDefine = 64;
inline constexpr int kLocal = 137;
inline constexpr int kAbsent = 138;
inline constexpr int kVariable = 139;
inline constexpr int kExternal = 140;
inline constexpr int kGlobal = 141;
inline constexpr int kSection = 142;
}  // namespace sym

struct SymbolNode {
  int type = 0;
  std::int32_t value = 0;
  std::int32_t section = 0;
  std::int32_t objectIndex = -1;
};

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

class SymbolTable {
 public:
  // Definitions and uses of names go to `streams` as references; in object
  // mode, labels, externals, sections and GLOBAL names as labels.
  SymbolTable(AssemblerState& state, Diagnostics& diag, const EvalContext& context, OutputStreamer& streams);

  bool IsLegalSymbolName(std::string_view text, bool strict) const;

  // Look-up with the macro-local forms; `name` is rewritten to the stored form.
  SymbolNode* FindSymbol(std::string& name);
  SymbolNode* FindSymbolExact(std::string_view name);

  void DefineSymbol(std::string_view name, int type, std::int32_t value);
  void DefineLabelHere(std::string_view name);

  std::int32_t SymbolValue(std::string_view name);
  int SymbolType(std::string_view name);
  bool SymbolDefined(std::string_view name);
  void RemoveSymbol(std::string_view name);

  void PurgeForSecondPass();
  void PurgeLocalNames();
  void Clear() { table_.clear(); }

  // Renames a macro caller's local names inside an argument text.
  void RenameCallerLocals(std::string& text);

  std::size_t Size() const { return table_.size(); }
  // Names in byte order, for the symbol listings.
  std::vector<std::pair<std::string, SymbolNode>> Sorted() const;

 private:
  SymbolNode* FindLocalForm(std::string_view name, int expansion, std::string& out);

  AssemblerState& state_;
  Diagnostics& diag_;
  const EvalContext& context_;
  OutputStreamer& streams_;
  std::unordered_map<std::string, SymbolNode, StringHash, std::equal_to<>> table_;
  std::string scratch_;
};

}  // namespace halvoren
