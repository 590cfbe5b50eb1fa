// What each line of the written program places in program memory, by one
// rule for every line and every line of a macro's expansion: an instruction
// by its words on the core, a selection directive by the chip's, a table by
// its elements.
#include <algorithm>
#include <string>

#include "veldrano/compiler/core/assembled_statement.h"
#include "veldrano/compiler/core/written_program.h"

namespace veldrano::compiler {
namespace {

// Sums stop here: no program memory holds more words.
constexpr long kWordLimit = 1L << 24;

// The instruction starts kept of one macro's expansion.
constexpr std::size_t kStartsLimit = 4096;

bool IsTable(const std::string& m) { return m == "DT" || m == "DW" || m == "DATA" || m == "DE" || m == "DB"; }

// Directives that place code of a size the reader does not read, or move
// the address.
bool MovesAddress(const std::string& m) { return m == "ORG" || m == "FILL" || m == "DA" || m == "RES"; }

// One word for each element of a table, one for each character of a string.
long TableWords(const std::string& m, const std::vector<std::string>& operands) {
  long words = 0;
  for (const std::string& op : operands)
    words += op.size() >= 2 && op.front() == '"' && op.back() == '"' ? static_cast<long>(op.size()) - 2 : 1;
  return m == "DB" ? (words + 1) / 2 : words;
}

bool IsSelection(CoreWidth core, const std::string& m) {
  const std::optional<InstructionKind> kind = KindOf(core, m);
  return kind && kind->form == RowForm::Selection;
}

}  // namespace

std::optional<long> WrittenProgram::StatementWords(const AsmStatement& s) const {
  const std::string& m = s.mnemonic;
  if (m.empty()) return 0;
  if (IsTable(m)) return TableWords(m, s.operands);
  if (KindOf(core_, m)) {
    // A selection, or a long jump with its page's, takes the chip's words.
    if (!layout_.selection && (IsSelection(core_, m) || SelectsOwnPage(core_, m))) return std::nullopt;
    if (const std::optional<int> w = InstructionWords(core_, m, layout_.selection.value_or(SelectionWords{})))
      return *w;
    return std::nullopt;  // a macro of the program head not defined
  }
  if (IsAssemblerDirective(m)) return MovesAddress(m) ? std::nullopt : std::optional<long>(0);
  return std::nullopt;  // no opcode of the core, or a macro not defined
}

std::optional<long> WrittenProgram::NodeWords(std::size_t node) const {
  // A macro's call places nothing itself: its body's nodes follow it.
  if (nodes_[node].invokes) return nodes_[node].tooDeep ? std::nullopt : std::optional<long>(0);
  return StatementWords(nodes_[node].s);
}

std::optional<PlacedCode> WrittenProgram::Placed(std::size_t line) const {
  if (line >= Size() || namesOnly_[line] || lineNode_[line] == std::string::npos) return std::nullopt;
  const AsmStatement& s = statements_[line];
  if (s.mnemonic.empty() || s.mnemonic == "ORG") return std::nullopt;
  const bool selection = IsSelection(core_, s.mnemonic);
  if (IsAssemblerDirective(s.mnemonic) && !selection && !IsTable(s.mnemonic) && !MovesAddress(s.mnemonic))
    return std::nullopt;
  const bool wide = core_ == CoreWidth::Bits16;
  PlacedCode out;
  // Each node of the line: its own, or the instructions of its macro's expansion.
  const auto add = [&](std::size_t n) {
    if (nodes_[n].tooDeep) out.known = false;
    if (nodes_[n].invokes) return;
    const AsmStatement& at = nodes_[n].s;
    const std::optional<long> words = StatementWords(at);
    if (!words) {
      out.known = false;
      // A call of one of the compiler's macros that no definition gives.
      if (at.mnemonic.find('@') != std::string::npos)
        out.words = std::min(out.words + layout_.unknownMacroWords, kWordLimit);
      return;
    }
    if (*words == 0) return;
    if (out.words > 0 && out.starts.size() < kStartsLimit) out.starts.push_back(out.words);
    // Each word of a selection directive or a table is an instruction; a
    // jump may land on each of a selection's or a DT's.
    const bool eachWord = IsSelection(core_, at.mnemonic) || IsTable(at.mnemonic);
    if (IsSelection(core_, at.mnemonic) || at.mnemonic == "DT")
      for (long k = 1; k < *words && out.starts.size() < kStartsLimit; ++k) out.starts.push_back(out.words + k);
    out.words = std::min(out.words + *words, kWordLimit);
    // A two-word instruction of the 18 series is one instruction.
    out.instructions = std::min(out.instructions + (eachWord || !wide ? *words : 1), kWordLimit);
  };
  for (std::size_t n = lineNode_[line]; n < lineEnd_[line]; ++n) add(n);
  return out;
}

}  // namespace veldrano::compiler
