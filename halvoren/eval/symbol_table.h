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
#include "halvoren/source/text_utils.h"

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

// A name and its node as stored in the table.
struct SortedSymbol {
  const std::string& name;
  const SymbolNode& node;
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
  void Clear() {
    table_.clear();
    localBases_.clear();
    sortedValid_ = false;
  }

  // Renames a macro caller's local names inside an argument text.
  void RenameCallerLocals(std::string& text);

  std::size_t Size() const { return table_.size(); }
  // Names in byte order, for the symbol listings; the order is kept until a
  // name comes or goes.
  std::vector<SortedSymbol> Sorted() const;

 private:
  SymbolNode* FindLocalForm(std::string_view name, int expansion, std::string& out);
  // Stored names of the local form ("_", an expansion number, the name) are
  // counted by the name they end in: a look-up probes the local forms only of
  // a name that has some (or of a name long enough to be cut).
  static bool IsLocalForm(std::string_view name) {
    return name.size() >= 2 && name[0] == '_' && IsDigit(static_cast<unsigned char>(name[1]));
  }
  static std::string_view LocalFormBase(std::string_view name);
  bool MayHaveLocalForms(std::string_view name) const;
  void NoteLocalForm(std::string_view name, int change);

  AssemblerState& state_;
  Diagnostics& diag_;
  const EvalContext& context_;
  OutputStreamer& streams_;
  using Table = std::unordered_map<std::string, SymbolNode, StringHash, std::equal_to<>>;
  Table table_;
  mutable std::vector<const Table::value_type*> sorted_;
  mutable bool sortedValid_ = false;
  std::string scratch_;
  std::unordered_map<std::string, int, StringHash, std::equal_to<>> localBases_;
};

}  // namespace halvoren
