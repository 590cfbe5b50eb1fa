/*
 * Turns assembler source lines into a list of code items that carry their size in words, their
 * address and whether a label leads to them. ReadProgramItems loads the included macros first and
 * then makes one pass over the program, in which Parse cuts up a line and Size measures it. A
 * macro call is measured from its stored body, whose lines go through Size again, so Size and
 * CountMacro call each other. One Reader holds the definitions, the finished counts and the macros
 * under count. A macro has to be defined before the line that calls it for its body to be counted.
 */
#include "veldrano/compiler/verify/program_items.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace veldrano::compiler {
namespace {

// Counts stop here: no program memory holds more words, and sums of them
// stay far from the limits of the types.
constexpr long kWordLimit = 1L << 24;

long CappedSum(long a, long b) { return std::min(a + b, kWordLimit); }

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return u;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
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

// Items of more than one word on the 18-series core.
const std::unordered_set<std::string>& DoubleWords16() {
  static const std::unordered_set<std::string> set = {"GOTO", "CALL", "MOVFF", "LFSR", "MOVSF", "MOVSS"};
  return set;
}

// Branch pseudo-instructions of the 14-bit core: a skip and a goto.
const std::unordered_set<std::string>& PseudoBranches14() {
  static const std::unordered_set<std::string> set = {"BC", "BNC", "BZ", "BNZ", "BDC", "BNDC"};
  return set;
}

// Operands split at commas outside quotes.
std::vector<std::string> SplitOperands(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false;
  for (char ch : text) {
    if (ch == '"') quoted = !quoted;
    if (ch == ',' && !quoted) {
      out.emplace_back(Trim(current));
      current.clear();
    } else {
      current += ch;
    }
  }
  // Blank text gives no operands, but a comma keeps a place after it: "buf," gives "buf" and an
  // empty second operand, so positions match the source.
  if (!Trim(current).empty() || !out.empty()) out.emplace_back(Trim(current));
  return out;
}

// Code text without its comment (a ';' outside quotes).
std::string_view CodeOf(std::string_view line) {
  bool quoted = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] == '"') quoted = !quoted;
    if (line[k] == ';' && !quoted) return line.substr(0, k);
  }
  return line;
}

struct Parsed {
  std::string label;
  std::string mnemonic;  // upper case
  std::vector<std::string> operands;
};

// Splits by column: "loop: movf x,W" gives the label "loop", the mnemonic "MOVF" and the operands
// "x" and "W". A blank or comment-only line leaves all three parts empty, which callers test
// through the mnemonic.
Parsed Parse(std::string_view line) {
  Parsed p;
  std::string_view code = CodeOf(line);
  if (Trim(code).empty()) return p;
  std::size_t k = 0;
  auto word = [&]() {
    while (k < code.size() && (code[k] == ' ' || code[k] == '\t')) ++k;
    const std::size_t start = k;
    while (k < code.size() && code[k] != ' ' && code[k] != '\t') ++k;
    return code.substr(start, k - start);
  };
  // Text in the first column is a label, except after '#': "#define" there must arrive as a
  // mnemonic to be found among the quiet directives.
  if (code[0] != ' ' && code[0] != '\t' && code[0] != '#') {
    std::string_view label = word();
    if (!label.empty() && label.back() == ':') label.remove_suffix(1);
    p.label = std::string(label);
  }
  p.mnemonic = Upper(word());
  p.operands = SplitOperands(Trim(code.substr(std::min(k, code.size()))));
  return p;
}

// Reads 0x1F, H'1F', 1Fh, D'31', .31 and 31 all as 31. Signs, expressions and symbol names give no
// value.
std::optional<long> NumberOf(std::string_view text) {
  std::string t = Upper(Trim(text));
  int base = 10;
  if (t.rfind("0X", 0) == 0) {
    base = 16;
    t = t.substr(2);
  } else if (t.size() > 3 && (t[0] == 'H' || t[0] == 'D') && t[1] == '\'' && t.back() == '\'') {
    base = t[0] == 'H' ? 16 : 10;
    // The cut drops two characters in front and the closing quote: H'1F' has five characters, so
    // two remain.
    t = t.substr(2, t.size() - 3);
  } else if (!t.empty() && t[0] == '.') {
    t = t.substr(1);
  } else if (!t.empty() && t.back() == 'H') {
    base = 16;
    t.pop_back();
  }
  if (t.empty()) return std::nullopt;
  long v = 0;
  for (char ch : t) {
    // 99 exceeds both bases, so a character that is no digit fails the same test as a hex letter
    // in a decimal number.
    const int d = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : (ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : 99);
    if (d >= base) return std::nullopt;
    v = v * base + d;
    // Testing after each digit keeps the next multiplication small, so a digit string of any
    // length ends here instead of overflowing.
    if (v > kAddressLimit) return std::nullopt;  // past every program memory
  }
  return v;
}

// Words of a data directive: one per element, one per character of a string.
int DataWords(const std::vector<std::string>& operands) {
  int words = 0;
  for (const std::string& op : operands) {
    // A string counts its characters without the two quotes: "AB" and 0 as operands give 2 + 1 = 3
    // words.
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
      const Parsed p = Parse(lines[i]);
      if (p.mnemonic == "MACRO" && !p.label.empty()) i = ReadMacro(lines, i, p.label);
    }
  }

  ProgramItems Read(const std::vector<std::string>& lines) {
    ProgramItems out;
    // Stays set across lines without code, so a label on a line of its own still marks the next
    // item.
    bool labelled = false;
    // Marks the first item of the program and the first one after an ORG, where a new stretch of
    // code begins.
    bool entry = true;
    bool inCblock = false;
    long address = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Parsed p = Parse(lines[i]);
      if (p.mnemonic == "MACRO" && !p.label.empty()) {
        i = ReadMacro(lines, i, p.label);
        continue;
      }
      if (p.mnemonic == "CBLOCK") inCblock = true;
      // Comes before the label handling, because names in the first column of a CBLOCK are
      // constants and would otherwise be recorded as code labels.
      if (inCblock) {
        if (p.mnemonic == "ENDC") inCblock = false;
        continue;
      }
      const bool constant = p.mnemonic == "EQU" || p.mnemonic == "SET" || p.mnemonic == "=";
      if (!p.label.empty() && !constant) {
        // The index is that of the next item to be added, so a label after the last item holds
        // items.size() and must be checked before use. A repeated label keeps its last place.
        out.labels[p.label] = out.items.size();
        out.labelAddress[p.label] = address;
        labelled = true;
      }
      if (p.mnemonic.empty() || QuietDirectives().count(p.mnemonic) != 0) continue;
      if (p.mnemonic == "ORG") {
        if (!p.operands.empty()) {
          // An ORG whose operand is no plain number leaves the address running on from the
          // previous item.
          if (const std::optional<long> v = NumberOf(p.operands[0])) address = *v;
        }
        entry = true;
        continue;
      }
      CodeItem item;
      item.line = i;
      item.mnemonic = p.mnemonic;
      item.operands = p.operands;
      // Size reads the mnemonic and the operands, so both have to be set before this call.
      Size(item);
      item.labelled = labelled;
      item.entry = entry;
      item.address = address;
      out.atAddress.emplace(address, out.items.size());
      // The wide core counts addresses in bytes: a two-word GOTO at 0x10 puts the next item at
      // 0x14, on the other core two words lead to 0x12. The cap keeps the sum from growing without
      // end.
      address = std::min(address + item.words * (Wide() ? 2L : 1L), kAddressLimit);
      labelled = false;
      entry = false;
      out.items.push_back(std::move(item));
    }
    return out;
  }

 private:
  bool Wide() const { return t_.core == CoreWidth::Bits16; }

  // The definition of macro `name` that starts at line i; returns the index
  // of its ENDM.
  std::size_t ReadMacro(const std::vector<std::string>& lines, std::size_t i, const std::string& name) {
    std::vector<std::string> body;
    std::size_t k = i + 1;
    for (; k < lines.size(); ++k) {
      const Parsed p = Parse(lines[k]);
      if (p.mnemonic == "ENDM") break;
      body.push_back(lines[k]);
    }
    // Stored in upper case because Parse gives mnemonics in upper case, which is how Size looks
    // them up.
    macros_[Upper(name)] = std::move(body);
    counted_.clear();  // a redefinition changes the counts of the macros that call it
    // Without an ENDM this is lines.size(), which also ends the caller's loop.
    return k;
  }

  void Size(CodeItem& item) {
    const std::string& m = item.mnemonic;
    // Macros are looked up first, so one named like an instruction is sized by its body.
    if (auto it = macros_.find(m); it != macros_.end()) {
      item.macro = true;
      const MacroCount count = CountMacro(it->first, it->second);
      item.words = static_cast<int>(count.words);
      item.instructions = static_cast<int>(count.instructions);
      return;
    }
    if (m.find('@') != std::string::npos) {  // a macro the check has not seen
      item.macro = true;
      item.words = item.instructions = 2;
      return;
    }
    item.words = InstructionWords(item);
    // Words and instructions differ where one instruction is long: GOTO on the wide core is 2
    // words and 1 instruction, while BZ on the 14-bit core is 2 of each.
    item.instructions = m == "BANKSEL" || m == "PAGESEL" || (!Wide() && PseudoBranches14().count(m) != 0)
                            ? item.words
                            : 1;
    if (m == "DT" || m == "DW" || m == "DATA" || m == "DE" || m == "DB") item.instructions = item.words;
  }

  int InstructionWords(const CodeItem& item) const {
    const std::string& m = item.mnemonic;
    if (m == "BANKSEL") return Wide() ? 1 : t_.bankSelectWords;
    if (m == "PAGESEL") return Wide() ? 0 : t_.pageSelectWords;
    if (m == "BANKISEL") return Wide() ? 0 : 1;
    if (m == "DT" || m == "DW" || m == "DATA" || m == "DE") return DataWords(item.operands);
    // DB packs two bytes into a word and rounds up: three bytes take (3 + 1) / 2 = 2 words.
    if (m == "DB") return (DataWords(item.operands) + 1) / 2;
    if (Wide()) return DoubleWords16().count(m) != 0 ? 2 : 1;
    if (PseudoBranches14().count(m) != 0) return 2;
    return 1;
  }

  struct MacroCount {
    long words = 0;
    long instructions = 0;
  };

  // The words and instructions of a macro's expansion, each macro counted
  // once. A macro that calls itself adds nothing for that call: it never
  // ends, and the assembler says so.
  MacroCount CountMacro(const std::string& name, const std::vector<std::string>& body) {
    if (auto it = counted_.find(name); it != counted_.end()) return it->second;
    // The insertion fails for a macro already being counted, which ends the recursion: FOO with
    // only FOO in its body comes to 0 words.
    if (!counting_.insert(name).second) return {};
    MacroCount total;
    for (const std::string& line : body) {
      const Parsed p = Parse(line);
      if (p.mnemonic.empty() || QuietDirectives().count(p.mnemonic) != 0) continue;
      CodeItem inner;
      inner.mnemonic = p.mnemonic;
      inner.operands = p.operands;
      Size(inner);
      // If each macro calls the one before it twice, the count doubles per level, and 24 levels
      // from one word already reach the cap.
      total.words = CappedSum(total.words, inner.words);
      total.instructions = CappedSum(total.instructions, inner.instructions);
    }
    counting_.erase(name);
    counted_[name] = total;
    return total;
  }

  // Held by reference, so the target must outlive the Reader.
  const ProgramTarget& t_;
  std::unordered_map<std::string, std::vector<std::string>> macros_;
  std::unordered_map<std::string, MacroCount> counted_;
  // The macros on the current call chain; a name leaves once its body is summed, so later calls
  // are counted normally.
  std::unordered_set<std::string> counting_;
};

}  // namespace

// Takes the leading name: "buf+1" gives "buf", while ".1" and "0x20" give an empty string because
// no name can start that way.
std::string OperandName(const std::string& operand) {
  std::size_t k = 0;
  while (k < operand.size() && (std::isalnum(static_cast<unsigned char>(operand[k])) || operand[k] == '_')) ++k;
  if (k == 0 || std::isdigit(static_cast<unsigned char>(operand[0]))) return {};
  return operand.substr(0, k);
}

ProgramItems ReadProgramItems(const std::vector<std::string>& lines, const ProgramTarget& target) {
  Reader reader(target);
  // Has to run before Read, so that a macro defined in the program replaces an included one of the
  // same name.
  reader.ReadMacros(target.includedMacros);
  return reader.Read(lines);
}

}  // namespace veldrano::compiler
