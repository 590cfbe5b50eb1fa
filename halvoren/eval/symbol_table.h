#pragma once
// The symbol table: labels, constants, variables, define and macro names,
// locals, externals and sections, with the redefinition rules of each kind
// and the purges between passes.
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "halvoren/run/assembler_state.h"
#include "halvoren/diag/diagnostics.h"
#include "halvoren/eval/eval_context.h"
#include "halvoren/eval/name_index.h"
#include "halvoren/eval/stable_vector.h"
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

// A name and its node, copied out in byte order for the symbol listings.
struct SortedSymbol {
  std::string_view name;
  SymbolNode node;
};

class SymbolTable {
 public:
  // Definitions and uses of names go to `streams` as references; in object
  // mode, labels, externals, sections and GLOBAL names as labels.
  SymbolTable(AssemblerState& state, Diagnostics& diag, const EvalContext& context, OutputStreamer& streams);

  bool IsLegalSymbolName(std::string_view text, bool strict) const;

  // Look-up with the macro-local forms; a name found in a local form is
  // rewritten to view the stored form (valid until a purge or removal).
  SymbolNode* FindSymbol(std::string_view& name);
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
    entries_.clear();
    index_.Clear();
    live_ = 0;
    ForgetLocalBases();
    sortedValid_ = false;
  }

  // Renames a macro caller's local names inside an argument text.
  void RenameCallerLocals(std::string& text);

  std::size_t Size() const { return live_; }
  // Names in byte order with their nodes as they are now, for the symbol
  // listings; the list is kept until a name comes or goes.
  const std::vector<SortedSymbol>& Sorted() const;

 private:
  // A stored symbol: its node, its name (cut to the name limit) and the
  // name's hash. A removed entry stays until the next purge.
  struct Entry {
    SymbolNode node;
    std::uint32_t hash = 0;
    std::uint8_t size = 0;
    bool removed = false;
    std::array<char, kNameLimit> name;
    std::string_view Name() const { return {name.data(), size}; }
  };

  // Entry number of a (cut) name, or -1.
  std::int32_t Lookup(std::string_view name, std::uint32_t hash) const;
  std::int32_t Lookup(std::string_view name) const;
  std::int32_t LookupLocalForm(std::string_view name, int expansion);
  // FindSymbol on a cut name and its hash: the entry number, or -1.
  std::int32_t FindEntry(std::string_view& name, std::uint32_t hash);
  SymbolNode& Insert(std::string_view name, std::uint32_t hash);
  // Keeps the entries `keep` accepts and indexes them anew.
  template <class Keep>
  void Compact(Keep keep);
  // Stored names of the local form ("_", an expansion number, the name) are
  // counted by the name they end in: a look-up probes the local forms only of
  // a name that has some (or of a name long enough to be cut).
  static bool IsLocalForm(std::string_view name) {
    return name.size() >= 2 && name[0] == '_' && IsDigit(static_cast<unsigned char>(name[1]));
  }
  static std::string_view LocalFormBase(std::string_view name);
  bool MayHaveLocalForms(std::string_view name) const;
  void NoteLocalForm(std::string_view name, int change);
  void ForgetLocalBases() {
    localBases_.clear();
    baseLengths_ = 0;
    baseFirstChars_.reset();
  }

  AssemblerState& state_;
  Diagnostics& diag_;
  const EvalContext& context_;
  OutputStreamer& streams_;
  StableVector<Entry> entries_;
  NameIndex index_;
  std::size_t live_ = 0;
  mutable std::vector<SortedSymbol> sorted_;
  mutable std::string sortedNames_;  // the names `sorted_` views
  mutable bool sortedValid_ = false;
  std::string scratch_;
  std::unordered_map<std::string, int, StringHash, std::equal_to<>> localBases_;
  // Lengths and first characters the bases have had: most names match
  // neither and skip the look-up.
  std::uint64_t baseLengths_ = 0;
  std::bitset<256> baseFirstChars_;
};

}  // namespace halvoren
