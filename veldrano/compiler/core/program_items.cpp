#include "veldrano/compiler/core/program_items.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/assembled_statement.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/device_family.h"
#include "veldrano/compiler/core/instruction_table.h"

namespace veldrano::compiler {
namespace {

// Counts stop here: no program memory holds more words, and sums of them
// stay far from the limits of the types.
constexpr long kWordLimit = 1L << 24;

// The instruction starts kept of one macro's expansion.
constexpr std::size_t kStartsLimit = 4096;

long CappedSum(long a, long b) { return std::min(a + b, kWordLimit); }

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return u;
}

// Directives that place no code.
const std::unordered_set<std::string>& QuietDirectives() {
  static const std::unordered_set<std::string> set = {
      "LIST",  "NOLIST", "ERRORLEVEL", "__CONFIG", "CONFIG", "__IDLOCS", "__BADRAM", "__MAXRAM", "EQU",
      "SET",   "LOCAL",  "END",        "INCLUDE",  "RADIX",  "PROCESSOR", "VARIABLE", "CONSTANT", "MESSG",
      "ERROR", "TITLE",  "SUBTITLE",   "SPACE",    "EXPAND", "NOEXPAND", "RES",      "CBLOCK",   "ENDC",
      "IF",    "ELSE",   "ENDIF",      "IFDEF",    "IFNDEF", "#DEFINE",  "#INCLUDE", "#UNDEFINE", "=",
      "EXITM", "ENDM",   "UDATA",      "IDATA",    "CODE",   "__FUSES"};
  return set;
}

// Words of a data directive: one per element, one per character of a string.
int DataWords(const std::vector<std::string>& operands) {
  int words = 0;
  for (const std::string& op : operands) {
    if (op.size() >= 2 && op.front() == '"' && op.back() == '"') words += static_cast<int>(op.size()) - 2;
    else ++words;
  }
  return words;
}

class Reader {
 public:
  explicit Reader(const ProgramTarget& t) : t_(t) {}

  // The definitions only, of lines that place no code.
  void ReadMacros(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const AsmStatement p = Statement(lines[i]);
      if (p.mnemonic == "MACRO" && !p.label.empty()) i = ReadMacro(lines, i, p.label);
    }
  }

  ProgramItems Read(const std::vector<std::string>& lines) {
    ProgramItems out;
    bool labelled = false;
    bool entry = true;
    bool inCblock = false;
    long address = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      TickNow(t_, i);
      const AsmStatement p = Statement(lines[i]);
      if (p.mnemonic == "MACRO" && !p.label.empty()) {
        i = ReadMacro(lines, i, p.label);
        continue;
      }
      if (p.mnemonic == "CBLOCK") inCblock = true;
      if (inCblock) {
        if (p.mnemonic == "ENDC") inCblock = false;
        continue;
      }
      const bool constant = p.mnemonic == "EQU" || p.mnemonic == "SET" || p.mnemonic == "=";
      if (!p.label.empty() && !constant) {
        out.labels[p.label] = out.items.size();
        out.labelAddress[p.label] = address;
        labelled = true;
      }
      if (p.mnemonic.empty() || QuietDirectives().count(p.mnemonic) != 0) continue;
      if (p.mnemonic == "ORG") {
        if (!p.operands.empty()) {
          if (const std::optional<long> v = AssemblerNumber(p.operands[0])) address = *v;
        }
        entry = true;
        continue;
      }
      CodeItem item;
      item.line = i;
      item.mnemonic = p.mnemonic;
      item.operands = p.operands;
      Size(item);
      item.labelled = labelled;
      item.entry = entry;
      item.address = address;
      out.atAddress.emplace(address, out.items.size());
      for (const long inner : item.innerStarts)
        out.insideAt.emplace(std::min(address + inner, kAddressLimit), InnerStart{out.items.size(), inner});
      address = std::min(address + item.words * (Wide() ? 2L : 1L), kAddressLimit);
      labelled = false;
      entry = false;
      out.items.push_back(std::move(item));
    }
    return out;
  }

 private:
  bool Wide() const { return t_.core == CoreWidth::Bits16; }

  // A line as the assembler reads it, with the macros defined so far.
  AsmStatement Statement(std::string_view line) const {
    return AssembledStatement(line, t_.core, [this](const std::string& name) { return macros_.contains(name); });
  }

  // The definition of macro `name` that starts at line i; returns the index
  // of its ENDM.
  std::size_t ReadMacro(const std::vector<std::string>& lines, std::size_t i, const std::string& name) {
    std::vector<std::string> body;
    std::size_t k = i + 1;
    for (; k < lines.size(); ++k) {
      const AsmStatement p = Statement(lines[k]);
      if (p.mnemonic == "ENDM") break;
      body.push_back(lines[k]);
    }
    macros_[Upper(name)] = std::move(body);
    counted_.clear();  // a redefinition changes the counts of the macros that call it
    return k;
  }

  void Size(CodeItem& item) {
    const std::string& m = item.mnemonic;
    if (auto it = macros_.find(m); it != macros_.end()) {
      item.macro = true;
      const MacroCount& count = CountMacro(it->first, it->second);
      item.words = static_cast<int>(count.words);
      item.instructions = static_cast<int>(count.instructions);
      for (const long start : count.starts) item.innerStarts.push_back(start * Unit());
      return;
    }
    if (m.find('@') != std::string::npos) {  // a macro the check has not seen
      item.macro = true;
      item.words = item.instructions = t_.unknownMacroWords;
      return;
    }
    item.words = Words(item);
    // A two-word instruction of the 18 series is one instruction; on the
    // other cores each word is one.
    item.instructions = Wide() ? (item.words > 0 ? 1 : 0) : item.words;
    if (m == "DT" || m == "DW" || m == "DATA" || m == "DE" || m == "DB") item.instructions = item.words;
    // Each word of a selection directive or of a table is an instruction.
    if (m == "BANKSEL" || m == "PAGESEL" || m == "PAGESELW" || m == "BANKISEL" || m == "DT")
      for (long k = 1; k < item.words; ++k) item.innerStarts.push_back(k * Unit());
  }

  long Unit() const { return Wide() ? 2L : 1L; }

  int Words(const CodeItem& item) const {
    const std::string& m = item.mnemonic;
    if (m == "DT" || m == "DW" || m == "DATA" || m == "DE") return DataWords(item.operands);
    if (m == "DB") return (DataWords(item.operands) + 1) / 2;
    const SelectionWords selection{Wide() ? 1 : t_.bankSelectWords, Wide() ? 0 : t_.pageSelectWords};
    return InstructionWords(t_.core, m, selection).value_or(1);
  }

  struct MacroCount {
    long words = 0;
    long instructions = 0;
    std::vector<long> starts;  // words from the expansion's start where its later instructions start
  };

  // The words and instructions of a macro's expansion, each macro counted
  // once. A macro that calls itself adds nothing for that call: it never
  // ends, and the assembler says so.
  const MacroCount& CountMacro(const std::string& name, const std::vector<std::string>& body) {
    static const MacroCount kNone;
    if (auto it = counted_.find(name); it != counted_.end()) return it->second;
    if (!counting_.insert(name).second) return kNone;
    MacroCount total;
    for (const std::string& line : body) {
      const AsmStatement p = Statement(line);
      if (p.mnemonic.empty() || QuietDirectives().count(p.mnemonic) != 0) continue;
      CodeItem inner;
      inner.mnemonic = p.mnemonic;
      inner.operands = p.operands;
      Size(inner);
      if (inner.words > 0 && total.words > 0 && total.starts.size() < kStartsLimit) total.starts.push_back(total.words);
      for (const long start : inner.innerStarts)
        if (total.starts.size() < kStartsLimit) total.starts.push_back(total.words + start / Unit());
      total.words = CappedSum(total.words, inner.words);
      total.instructions = CappedSum(total.instructions, inner.instructions);
    }
    counting_.erase(name);
    return counted_[name] = std::move(total);
  }

  const ProgramTarget& t_;
  std::unordered_map<std::string, std::vector<std::string>> macros_;
  std::unordered_map<std::string, MacroCount> counted_;
  std::unordered_set<std::string> counting_;
};

}  // namespace

std::string OperandName(const std::string& operand) {
  std::size_t k = 0;
  while (k < operand.size() && (std::isalnum(static_cast<unsigned char>(operand[k])) || operand[k] == '_')) ++k;
  if (k == 0 || std::isdigit(static_cast<unsigned char>(operand[0]))) return {};
  return operand.substr(0, k);
}

ProgramTarget AssemblerTarget(Compiler& c) {
  ProgramTarget target;
  target.deviceName = c.model.DeviceName;
  target.core = IsQor18Device(c.model.DeviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14;
  target.pageSelectWords = c.model.device.PageSelectInstructions;
  target.bankSelectWords = c.model.device.BankSelectInstructions;
  target.includedMacros = c.writtenArrayMacros;
  return target;
}

ProgramItems ReadProgramItems(const std::vector<std::string>& lines, const ProgramTarget& target) {
  Reader reader(target);
  reader.ReadMacros(target.includedMacros);
  return reader.Read(lines);
}

}  // namespace veldrano::compiler
