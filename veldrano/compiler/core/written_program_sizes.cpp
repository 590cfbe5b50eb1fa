// What each line of the written program places in program memory, by one
// rule for every line and every line of a macro's expansion: an instruction
// by its words on the core, a selection directive by the chip's, a table by
// its elements.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "veldrano/compiler/core/assembled_statement.h"
#include "veldrano/compiler/core/written_program.h"

namespace veldrano::compiler {
namespace {

// Sums stop here: no program memory holds more words.
constexpr long kWordLimit = 1L << 24;

// The instruction starts kept of one macro's expansion.
constexpr std::size_t kStartsLimit = 4096;

// The assembler nests macros no deeper: a call deeper has no size known.
constexpr int kAssemblerDepth = 16;

// Node counts stop here, far past any chip's program memory.
constexpr std::size_t kNodeLimit = std::size_t{1} << 24;

bool IsTable(const std::string& m) { return m == "DT" || m == "DW" || m == "DATA" || m == "DE" || m == "DB"; }

// Directives that place code of a size the reader does not read, or move
// the address.
bool MovesAddress(const std::string& m) { return m == "ORG" || m == "FILL" || m == "DA" || m == "RES"; }

bool IsOctalDigit(char ch) { return ch >= '0' && ch <= '7'; }

// The characters a string's text stands for: an escape is one (\" \\ \n,
// \x and two hexadecimal digits, \ and three octal digits).
long StringCharacters(std::string_view text) {
  long count = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++count) {
    if (text[i] != '\\' || i + 1 >= text.size()) continue;
    const char ch = text[++i];
    const bool hex = ch == 'x' || ch == 'X';
    if (!hex && !IsOctalDigit(ch)) continue;
    for (int k = 0; k < 2 && i + 1 < text.size(); ++k) {
      const char next = text[i + 1];
      if (hex ? !std::isxdigit(static_cast<unsigned char>(next)) : !IsOctalDigit(next)) break;
      ++i;
    }
  }
  return count;
}

// The words of a table. DT, and DE but on the 18 series, take a word for
// each element and each character of a string; DB, and DE on the 18
// series, pack them two bytes a word; DW and DATA take a word for each
// element, and a string's characters with a closing 0 two a word, the 0
// left out where it would start a word.
long TableWords(const std::string& m, const std::vector<std::string>& operands, bool wide) {
  const bool packed = m == "DB" || (m == "DE" && wide);
  const bool words = m == "DW" || m == "DATA";
  long total = 0;
  for (const std::string& op : operands) {
    const bool quoted = op.size() >= 2 && op.front() == '"' && op.back() == '"';
    const long characters = quoted ? StringCharacters(std::string_view(op).substr(1, op.size() - 2)) : 0;
    total += !quoted ? 1 : words ? (characters + 1) / 2 : characters;
  }
  return packed ? (total + 1) / 2 : total;
}

bool IsSelection(CoreWidth core, const std::string& m) {
  const std::optional<InstructionKind> kind = KindOf(core, m);
  return kind && kind->form == RowForm::Selection;
}

}  // namespace

std::optional<long> WrittenProgram::StatementWords(const AsmStatement& s) const {
  const std::string& m = s.mnemonic;
  if (m.empty()) return 0;
  if (IsTable(m)) return TableWords(m, s.operands, core_ == CoreWidth::Bits16);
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

// One statement of a line or of a macro's expansion, after what `out` holds.
void WrittenProgram::AddPlaced(PlacedCode& out, const AsmStatement& s) const {
  const bool wide = core_ == CoreWidth::Bits16;
  const std::optional<long> words = StatementWords(s);
  if (!words) {
    out.known = false;
    // A call of one of the compiler's macros that no definition gives.
    if (s.mnemonic.find('@') != std::string::npos) out.words = std::min(out.words + layout_.unknownMacroWords, kWordLimit);
    return;
  }
  if (*words == 0) return;
  if (out.words > 0 && out.starts.size() < kStartsLimit) out.starts.push_back(out.words);
  // Each word of a selection directive or a table is an instruction; a
  // jump may land on each of a selection's or a DT's, and on each word of
  // what takes more than one on the 14-bit cores (BZ, LGOTO, NEGF), each
  // an instruction of its own.
  const bool eachWord = IsSelection(core_, s.mnemonic) || IsTable(s.mnemonic);
  if (IsSelection(core_, s.mnemonic) || s.mnemonic == "DT" || (!wide && !IsTable(s.mnemonic)))
    for (long k = 1; k < *words && out.starts.size() < kStartsLimit; ++k) out.starts.push_back(out.words + k);
  out.words = std::min(out.words + *words, kWordLimit);
  // A two-word instruction of the 18 series is one instruction.
  out.instructions = std::min(out.instructions + (eachWord || !wide ? *words : 1), kWordLimit);
}

const WrittenProgram::Measured& WrittenProgram::Measure(const std::string& macro, const std::vector<std::string>& args,
                                                        int depth) const {
  std::string key = std::to_string(depth) + '\n' + macro;
  for (const std::string& a : args) key += '\n' + a;
  if (const auto found = measured_.find(key); found != measured_.end()) return found->second;
  Measured out;
  if (depth >= kAssemblerDepth) {
    out.code.known = false;
  } else {
    const bool decided = WalkBody(macro, args, [&](const AsmStatement& s) {
      out.nodes = std::min(out.nodes + 1, kNodeLimit);
      if (s.mnemonic.empty() || !macros_.contains(s.mnemonic)) {
        AddPlaced(out.code, s);
        return;
      }
      const Measured& inner = Measure(s.mnemonic, s.operands, depth + 1);
      out.nodes = std::min(out.nodes + inner.nodes, kNodeLimit);
      PlacedCode& code = out.code;
      if (code.words > 0 && inner.code.words > 0 && code.starts.size() < kStartsLimit) code.starts.push_back(code.words);
      for (const long start : inner.code.starts)
        if (code.starts.size() < kStartsLimit) code.starts.push_back(code.words + start);
      code.words = std::min(code.words + inner.code.words, kWordLimit);
      code.instructions = std::min(code.instructions + inner.code.instructions, kWordLimit);
      code.known = code.known && inner.code.known;
    });
    out.code.known = out.code.known && decided;
  }
  return measured_.emplace(std::move(key), std::move(out)).first->second;
}

std::optional<PlacedCode> WrittenProgram::Placed(std::size_t line) const {
  if (line >= Size() || namesOnly_[line] || lineNode_[line] == std::string::npos) return std::nullopt;
  const AsmStatement& s = statements_[line];
  if (s.mnemonic.empty() || s.mnemonic == "ORG") return std::nullopt;
  const bool selection = IsSelection(core_, s.mnemonic);
  if (IsAssemblerDirective(s.mnemonic) && !selection && !IsTable(s.mnemonic) && !MovesAddress(s.mnemonic))
    return std::nullopt;
  PlacedCode out;
  if (unread_[line]) out.known = false;  // a macro of a file the reader does not read
  else if (macros_.contains(s.mnemonic)) out = Measure(s.mnemonic, s.operands, 0).code;
  else AddPlaced(out, s);
  return out;
}

}  // namespace veldrano::compiler
