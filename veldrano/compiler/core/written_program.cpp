#include "veldrano/compiler/core/written_program.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "halvoren/encode/operand_parsers.h"
#include "halvoren/reading/program_reading.h"
#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/assembled_statement.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/cycle_count.h"
#include "veldrano/compiler/core/written_program_queries.h"
#include "veldrano/compiler/core/written_program_tracked.h"

namespace veldrano::compiler {
namespace {

// Macros that use macros nest no deeper than this.
constexpr int kMacroDepth = 8;

// The nodes of all the macros' expansions together. A program that expands
// to more fits no chip's program memory; a call past it has no known flow.
constexpr std::size_t kExpandedLimit = std::size_t{1} << 16;

// The end of a macro's definition, in the first column or not.
bool EndsMacro(const AsmStatement& s) {
  return s.mnemonic == "ENDM" || (s.mnemonic.empty() && vb::UCase(s.label) == "ENDM");
}

// A label without a colon before no naming directive: a macro of a file
// the reader does not read would be called there.
bool MayNameUnreadMacro(const std::string& line, const AsmStatement& s) {
  if (!IsCodeLabel(s)) return false;
  const std::size_t at = line.find(s.label);
  return at != std::string::npos && (at + s.label.size() >= line.size() || line[at + s.label.size()] != ':');
}

// That line read as the call: its first word the macro, the rest its arguments.
AsmStatement UnreadMacroCall(const std::string& line, const AsmStatement& s) {
  return ParseAsmStatement("\t" + line.substr(line.find(s.label)));
}

bool IsCodeLine(std::string_view line) {
  if (line.empty() || (line[0] != ' ' && line[0] != '\t')) return false;
  const std::string_view code = TrimBlanks(line);
  return !code.empty() && code[0] != ';';
}

// A macro's body line with its parameters given: each word that names a
// parameter, outside the comment, stands for its argument.
std::string WithArguments(const std::string& line, const std::vector<std::string>& parameters,
                          const std::vector<std::string>& args) {
  if (parameters.empty()) return line;
  const std::size_t end = AsmCodeEnd(line);
  std::string out;
  std::size_t i = 0;
  while (i < end) {
    if (!IsWordCharacter(line[i])) {
      out += line[i++];
      continue;
    }
    std::size_t j = i;
    while (j < end && IsWordCharacter(line[j])) ++j;
    const std::string word = line.substr(i, j - i);
    const auto found = std::find(parameters.begin(), parameters.end(), vb::UCase(word));
    if (found == parameters.end()) {
      out += word;
    } else {
      const std::size_t k = static_cast<std::size_t>(found - parameters.begin());
      out += k < args.size() ? std::string(TrimBlanks(args[k])) : std::string();
    }
    i = j;
  }
  return out + line.substr(end);
}

// A line that uses a macro whose definition the reader has not read (one
// of a file the program includes): its first word is no instruction,
// directive or macro of the program, and the word after it is none either,
// so the line is no label before a statement.
bool UsesUnreadMacro(const AsmStatement& s, CoreWidth core, const MacroNameTest& isMacro) {
  if (s.label.empty() || s.mnemonic.empty()) return false;
  const char first = s.mnemonic.front();
  if (!std::isalpha(static_cast<unsigned char>(first)) && first != '_') return false;
  return !IsOpcodeWord(core, vb::UCase(s.mnemonic), isMacro);
}

}  // namespace

WrittenProgram::WrittenProgram(const std::vector<std::string>& lines, CoreWidth core, RegisterMapView map,
                               std::vector<long> origins, AssemblerLayout layout)
    : core_(core), map_(std::move(map)), layout_(std::move(layout)), lines_(lines), origins_(std::move(origins)) {
  ReadDefinitions(layout_.includedMacros, nullptr);
  statements_.reserve(lines.size());
  ReadDefinitions(lines, &statements_);
  TakeAssemblerReading();
  // Banks 2 and 3 of a 14-bit chip, which the IRP bit selects for the
  // file pointer, where the map has them (STATUS stands in every bank).
  highBanks_ = core_ == CoreWidth::Bits14 && map_.nameAt && !map_.nameAt(0x103).empty();
  BuildNodes();
  ReadWrites();
}

// The macro definitions of `lines`, and with `statements` the program's own
// lines: each read as the assembler reads it, its labels, and what only names.
void WrittenProgram::ReadDefinitions(const std::vector<std::string>& lines, std::vector<AsmStatement>* statements) {
  if (statements) {
    namesOnly_.assign(lines.size(), 0);
    unread_.assign(lines.size(), 0);
  }
  std::string macro;
  bool inCblock = false;
  bool unreadFile = false;  // the user included a file the reader does not see
  for (std::size_t i = 0; i < lines.size(); ++i) {
    AsmStatement s =
        AssembledStatement(lines[i], core_, [this](const std::string& name) { return macros_.contains(name); });
    if (statements && macro.empty() && layout_.userText && layout_.userText(i)) {
      if (s.mnemonic == "INCLUDE" || s.mnemonic == "#INCLUDE") {
        unreadFile = true;
      } else if (unreadFile && MayNameUnreadMacro(lines[i], s)) {
        s = UnreadMacroCall(lines[i], s);
        unread_[i] = 1;
      }
    }
    if (statements) statements->push_back(s);
    if (!macro.empty()) {
      if (statements) namesOnly_[i] = 1;
      if (EndsMacro(s)) {
        macro.clear();
      } else {
        if (!s.mnemonic.empty()) macros_[macro].push_back(s);
        if (IsCodeLine(lines[i])) macroText_[macro].push_back(lines[i]);
        macroLines_[macro].push_back(lines[i]);
      }
      continue;
    }
    if (s.mnemonic == "CBLOCK") inCblock = true;
    if (inCblock && statements) namesOnly_[i] = 1;
    if (s.mnemonic == "ENDC") inCblock = false;
    if (s.label.empty()) continue;
    if (s.mnemonic == "MACRO") {
      if (statements) namesOnly_[i] = 1;
      macro = vb::UCase(s.label);
      macros_[macro].clear();
      macroText_[macro].clear();
      macroLines_[macro].clear();
      std::vector<std::string>& parameters = macroParameters_[macro];
      parameters.clear();
      for (const std::string& p : s.operands)
        if (!TrimBlanks(p).empty()) parameters.push_back(vb::UCase(TrimBlanks(p)));
    } else if (statements) {
      labels_.emplace(vb::UCase(s.label), i);
      exactLabels_.emplace(std::string(TrimBlanks(s.label)), i);
    }
  }
}

namespace {

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Each program line the assembler reads as one instruction of its own is
// taken as the assembler reads it: its #defines put in (an instruction, a
// register, a register and bit), and a file operand that names no register
// of the map but one the assembler's symbols resolve (EQU, SET) named by the
// register at that address.
void WrittenProgram::TakeAssemblerReading() {
  if (map_.processor.empty() || !layout_.userText) return;
  bool userLines = false;
  for (std::size_t i = 0; i < lines_.size() && !userLines; ++i) userLines = layout_.userText(i);
  if (!userLines) return;
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += '\n';
  }
  const halvoren::reading::ProgramReading reading =
      halvoren::reading::ReadProgram(text, {map_.processor, map_.path});
  const auto isMacro = [this](const std::string& name) { return macros_.contains(name); };
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // The user's own lines: the compiler's code names what the map knows.
    if (namesOnly_[i] || !layout_.userText || !layout_.userText(i)) continue;
    const auto [first, last] = reading.LineStatements(i);
    if (last - first != 1) continue;
    const halvoren::reading::ReadStatement& r = reading.statements[first];
    if (r.macroDepth != 0 || r.fileNumber != 0 || !r.instruction) continue;
    AsmStatement& s = statements_[i];
    std::string operand = r.operand;
    const halvoren::reading::InstructionOperands& ops = r.operands;
    // A name the map does not know, resolved by the assembler.
    const std::string_view fileText = TrimBlanks(halvoren::encode::SplitFirstOperand(operand).first);
    const bool plainName = !fileText.empty() && std::all_of(fileText.begin(), fileText.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    }) && !std::isdigit(static_cast<unsigned char>(fileText.front()));
    if (ops.file && !ops.unknown && plainName && map_.addressOf && map_.nameAt && !map_.addressOf(fileText)) {
      const std::string name = map_.nameAt(*ops.file);
      if (!name.empty()) {
        const auto split = halvoren::encode::SplitFirstOperand(operand);
        operand = name + (split.hadComma ? "," + std::string(split.rest) : std::string());
      }
    }
    std::string written;
    for (std::size_t k = 0; k < s.operands.size(); ++k) written += (k ? "," : "") + s.operands[k];
    // The same instruction as written (`tblrd*+` is the assembler's `tblrd *+`).
    if (vb::UCase(WithoutBlanks(s.mnemonic + written)) == vb::UCase(WithoutBlanks(r.opcode + operand))) continue;
    AsmStatement read = AssembledStatement(AsmInstruction(r.opcode, operand), core_, isMacro);
    read.label = s.label;
    read.comment = s.comment;
    s = std::move(read);
  }
}

Flow WrittenProgram::FlowOf(std::size_t line) const {
  const std::optional<InstructionKind> kind = KindOf(core_, statements_[line].mnemonic);
  if (!kind && IsMacroCall(line) && MacroEndsInSkip(macroText_, statements_[line].mnemonic, core_)) return Flow::Skip;
  return kind ? kind->flow : Flow::Next;
}

std::optional<std::size_t> WrittenProgram::Label(std::string_view name) const {
  // Labels that differ in case alone are two: the one written as named first.
  if (const auto exact = exactLabels_.find(std::string(TrimBlanks(name))); exact != exactLabels_.end())
    return exact->second;
  const auto found = labels_.find(vb::UCase(TrimBlanks(name)));
  if (found == labels_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::size_t> WrittenProgram::Target(std::size_t line) const {
  const AsmStatement& s = statements_[line];
  if (s.operands.empty()) return std::nullopt;
  return Label(s.operands.front());
}

bool WrittenProgram::IsMacroCall(std::size_t line) const {
  if (unread_[line]) return true;
  return !statements_[line].mnemonic.empty() && macros_.contains(statements_[line].mnemonic);
}

void WrittenProgram::AddMacroCalls(const std::string& macro, std::vector<std::size_t>& out,
                                  std::set<std::string>& seen) const {
  const auto found = macros_.find(macro);
  // Each macro's calls once, however often the others use it.
  if (found == macros_.end() || !seen.insert(macro).second) return;
  for (const AsmStatement& s : found->second) {
    if (macros_.contains(s.mnemonic)) {
      AddMacroCalls(s.mnemonic, out, seen);
      continue;
    }
    const std::optional<InstructionKind> kind = KindOf(core_, s.mnemonic);
    if (!kind || kind->flow != Flow::Call || s.operands.empty()) continue;
    if (const std::optional<std::size_t> target = Label(s.operands.front())) out.push_back(*target);
  }
}

std::vector<std::size_t> WrittenProgram::CallsInMacro(std::size_t line) const {
  std::vector<std::size_t> out;
  if (!IsMacroCall(line) || line >= lineNode_.size() || lineNode_[line] == std::string::npos) return out;
  for (std::size_t n = lineNode_[line] + 1; n < lineEnd_[line]; ++n) {
    const std::optional<InstructionKind> kind = KindOf(core_, nodes_[n].s.mnemonic);
    if (!kind || kind->flow != Flow::Call) continue;
    bool wild = false;
    // A routine of the body's own is the line's.
    const std::optional<std::size_t> target = NodeTarget(n, wild);
    if (target && (*target < lineNode_[line] || *target >= lineEnd_[line])) out.push_back(nodes_[*target].line);
  }
  // A macro whose body the reader does not expand: the calls it names.
  if (out.empty()) {
    std::set<std::string> seen;
    AddMacroCalls(statements_[line].mnemonic, out, seen);
  }
  return out;
}

std::vector<std::size_t> WrittenProgram::JumpsOutOfMacro(std::size_t line) const {
  std::vector<std::size_t> out;
  if (!IsMacroCall(line) || line >= lineNode_.size() || lineNode_[line] == std::string::npos) return out;
  for (std::size_t n = lineNode_[line] + 1; n < lineEnd_[line]; ++n) {
    const std::optional<InstructionKind> kind = KindOf(core_, nodes_[n].s.mnemonic);
    if (!kind || (kind->flow != Flow::Jump && kind->flow != Flow::Branch)) continue;
    bool wild = false;
    const std::optional<std::size_t> target = NodeTarget(n, wild);
    if (target && (*target < lineNode_[line] || *target >= lineEnd_[line])) out.push_back(nodes_[*target].line);
  }
  return out;
}

std::vector<ExpandedLine> WrittenProgram::ExpandedFlow(std::size_t line) const {
  std::vector<ExpandedLine> out;
  if (!IsMacroCall(line) || line >= lineNode_.size() || lineNode_[line] == std::string::npos) return out;
  const std::size_t first = lineNode_[line] + 1;
  for (std::size_t n = first; n < lineEnd_[line]; ++n) {
    if (nodes_[n].tooDeep) return {};
    ExpandedLine e{nodes_[n].s, nodes_[n].invokes, std::nullopt, std::nullopt};
    const std::optional<InstructionKind> kind = KindOf(core_, e.s.mnemonic);
    if (!e.invokes && kind && (kind->flow == Flow::Jump || kind->flow == Flow::Branch || kind->flow == Flow::Call)) {
      bool wild = false;
      if (const std::optional<std::size_t> target = NodeTarget(n, wild)) {
        if (*target >= first && *target < lineEnd_[line]) e.inBody = *target - first;
        else e.outLine = nodes_[*target].line;
      }
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<AsmStatement> WrittenProgram::Expansion(std::size_t line) const {
  std::vector<AsmStatement> out;
  if (!IsMacroCall(line) || line >= lineNode_.size() || lineNode_[line] == std::string::npos) return out;
  for (std::size_t n = lineNode_[line] + 1; n < lineEnd_[line]; ++n) {
    if (nodes_[n].tooDeep) return {};
    if (!nodes_[n].invokes && (!nodes_[n].s.mnemonic.empty() || !nodes_[n].s.label.empty()))
      out.push_back(nodes_[n].s);
  }
  return out;
}

void WrittenProgram::AddReached(std::size_t from, std::set<std::size_t>& seen) const {
  std::vector<std::size_t> todo = {from};
  while (!todo.empty()) {
    const std::size_t line = todo.back();
    todo.pop_back();
    if (line >= Size() || !seen.insert(line).second) continue;
    for (const std::size_t called : CallsInMacro(line)) todo.push_back(called);
    for (const std::size_t to : JumpsOutOfMacro(line)) todo.push_back(to);
    if (statements_[line].mnemonic == "END") continue;
    const Flow flow = FlowOf(line);
    const std::optional<std::size_t> target = Target(line);
    if (flow != Flow::Return && (flow != Flow::Jump || !target)) todo.push_back(line + 1);
    if ((flow == Flow::Jump || flow == Flow::Branch || flow == Flow::Call) && target) todo.push_back(*target);
    // A skip goes on past the instruction it skips too.
    if (flow == Flow::Skip) {
      std::size_t skipped = line + 1;
      while (skipped < Size() && statements_[skipped].mnemonic.empty()) ++skipped;
      todo.push_back(skipped + 1);
    }
  }
}

std::set<std::size_t> WrittenProgram::ReachedFrom(std::size_t from) const {
  std::set<std::size_t> seen;
  AddReached(from, seen);
  return seen;
}

bool WrittenProgram::WritesUnknown(std::size_t line) const {
  for (const LineWrite& w : writes_[line])
    if (w.unknown) return true;
  return false;
}

void WrittenProgram::AddWrittenNames(std::size_t line, std::set<std::string>& out) const {
  for (const LineWrite& w : writes_[line])
    if (!w.name.empty()) out.insert(w.name);
}

void WrittenProgram::AddWrittenBits(std::size_t line, std::set<DataPlace>& out) const {
  for (const LineWrite& w : writes_[line]) {
    if (w.kind == WriteKind::None || w.kind == WriteKind::Whole || w.address < 0 || w.bit < 0) continue;
    if (!w.anyBank) {
      out.insert({w.address, w.bit});
      continue;
    }
    // An address in a bank not known: the place in each of the four.
    for (long bank = 0; bank < 4; ++bank) out.insert({OwnAddress(bank * 0x80 + (w.address & 0x7F)), w.bit});
  }
}

std::set<std::string> WrittenProgram::WrittenNames(const std::set<std::size_t>& lines) const {
  std::set<std::string> out;
  for (const std::size_t line : lines)
    if (line < Size()) AddWrittenNames(line, out);
  return out;
}

std::optional<long> WrittenProgram::AddressOf(std::string_view name) const {
  if (!map_.addressOf || name.empty()) return std::nullopt;
  return map_.addressOf(name);
}

std::optional<DataPlace> WrittenProgram::BitOf(std::string_view name) const {
  if (!map_.bitOf || name.empty()) return std::nullopt;
  return map_.bitOf(name);
}

std::string WrittenProgram::NameAt(long address) const {
  if (map_.nameAt) {
    if (std::string name = map_.nameAt(address); !name.empty()) return vb::UCase(name);
  }
  // Without a map, the special registers every bank reaches.
  return SpecialRegisterAt(core_, address);
}

void WrittenProgram::BuildNodes() {
  lineNode_.assign(Size(), std::string::npos);
  lineEnd_.assign(Size(), 0);
  nodes_.reserve(Size());
  bool inMacro = false;
  bool inCblock = false;
  const MacroNameTest isMacro = [this](const std::string& name) { return macros_.contains(name); };
  for (std::size_t i = 0; i < Size(); ++i) {
    const AsmStatement& s = statements_[i];
    if (inMacro) {
      if (EndsMacro(s)) inMacro = false;
      continue;
    }
    if (s.mnemonic == "MACRO") {
      inMacro = true;
      continue;
    }
    if (s.mnemonic == "CBLOCK") inCblock = true;
    if (s.mnemonic == "ENDC") inCblock = false;
    lineNode_[i] = nodes_.size();
    nodes_.push_back({s, i, -1, false, false});
    if (unread_[i]) {
      // A macro whose body the reader does not see: nothing of it is known.
      nodes_.back().invokes = true;
      nodes_.back().tooDeep = true;
    } else if (IsMacroCall(i)) {
      nodes_.back().invokes = true;
      Expand(i, s.mnemonic, s.operands, -1, 0);
    } else if (!inCblock && UsesUnreadMacro(s, core_, isMacro)) {
      // Its body is not known: taken at its worst, as one nested too deep.
      nodes_.back().invokes = true;
      nodes_.back().tooDeep = true;
    }
    lineEnd_[i] = nodes_.size();
  }
}

void WrittenProgram::Expand(std::size_t line, const std::string& macro, const std::vector<std::string>& args,
                            int parent, int depth) {
  // Too deep, or past the nodes the reader expands in all: a call of no
  // known flow.
  if (depth >= kMacroDepth || expanded_ + Measure(macro, args, depth).nodes > kExpandedLimit) {
    nodes_.back().tooDeep = true;
    return;
  }
  const std::size_t invoker = nodes_.size() - 1;
  const int scope = static_cast<int>(scopes_.size());
  scopes_.push_back({parent, {}});
  const bool decided = WalkBody(macro, args, [&](const AsmStatement& s) {
    if (!s.label.empty()) scopes_[scope].labels.emplace(vb::UCase(s.label), nodes_.size());
    nodes_.push_back({s, line, scope, false, false});
    ++expanded_;
    if (!s.mnemonic.empty() && macros_.contains(s.mnemonic)) {
      nodes_.back().invokes = true;
      Expand(line, s.mnemonic, s.operands, scope, depth + 1);
    }
  });
  if (!decided) nodes_[invoker].tooDeep = true;
}

// The statements a call of `macro` with `args` runs, in order: the body with
// the parameters given, each IF's branch taken by its condition, up to
// EXITM. False, after the statements before it, where the reader cannot
// tell which run: an IF it cannot decide, a WHILE loop.
bool WrittenProgram::WalkBody(const std::string& macro, const std::vector<std::string>& args,
                              const std::function<void(const AsmStatement&)>& each) const {
  const std::vector<std::string>& parameters = macroParameters_.at(macro);
  std::vector<Conditional> conditions;
  const auto active = [&conditions] { return conditions.empty() || conditions.back().active; };
  for (const std::string& text : macroLines_.at(macro)) {
    const AsmStatement s = AssembledStatement(WithArguments(text, parameters, args), core_,
                                              [this](const std::string& name) { return macros_.contains(name); });
    if (s.mnemonic == "IF" || s.mnemonic == "IFDEF" || s.mnemonic == "IFNDEF") {
      std::optional<bool> taken;
      if (active()) taken = ConditionHolds(s);
      if (active() && !taken) return false;
      conditions.push_back({active() && *taken, active() && !*taken});
      continue;
    }
    if (s.mnemonic == "ELSE") {
      if (!conditions.empty()) {
        conditions.back().active = conditions.back().elseActive;
        conditions.back().elseActive = false;
      }
      continue;
    }
    if (s.mnemonic == "ENDIF") {
      if (!conditions.empty()) conditions.pop_back();
      continue;
    }
    if (!active()) continue;
    if (s.mnemonic == "WHILE") return false;
    if (s.mnemonic == "EXITM") break;
    if (s.mnemonic == "LOCAL" || (s.label.empty() && s.mnemonic.empty())) continue;
    each(s);
  }
  return true;
}

// Whether an IF, IFDEF or IFNDEF line's condition holds: a value, or two
// compared (== != < <= > >=), the names by the map; nullopt when the reader
// cannot tell.
std::optional<bool> WrittenProgram::ConditionHolds(const AsmStatement& s) const {
  std::string text;
  for (std::size_t k = 0; k < s.operands.size(); ++k) text += (k ? "," : "") + s.operands[k];
  if (s.mnemonic != "IF") {
    const bool defined = AddressOf(TrimBlanks(text)).has_value() || macros_.contains(vb::UCase(TrimBlanks(text)));
    // A name the map does not have may be defined elsewhere.
    if (!defined) return std::nullopt;
    return s.mnemonic == "IFDEF";
  }
  if (text.find("&&") != std::string::npos || text.find("||") != std::string::npos) return std::nullopt;
  static constexpr std::string_view kCompare[] = {"==", "!=", "<=", ">=", "<", ">"};
  for (const std::string_view op : kCompare) {
    std::size_t at = text.find(op);
    // < and > are not the shifts << and >>.
    while (at != std::string::npos && op.size() == 1 &&
           ((at + 1 < text.size() && text[at + 1] == op[0]) || (at > 0 && text[at - 1] == op[0])))
      at = text.find(op, at + 2);
    if (at == std::string::npos) continue;
    const std::optional<long> a = OperandValue(text.substr(0, at));
    const std::optional<long> b = OperandValue(text.substr(at + op.size()));
    if (!a || !b) return std::nullopt;
    if (op == "==") return *a == *b;
    if (op == "!=") return *a != *b;
    if (op == "<=") return *a <= *b;
    if (op == ">=") return *a >= *b;
    if (op == "<") return *a < *b;
    return *a > *b;
  }
  if (text.find('!') != std::string::npos || text.find('=') != std::string::npos) return std::nullopt;
  const std::optional<long> v = OperandValue(text);
  if (!v) return std::nullopt;
  return *v != 0;
}

// The next node that holds an instruction or a macro's instruction.
std::size_t WrittenProgram::NextInstruction(std::size_t node) const {
  std::size_t n = node + 1;
  while (n < nodes_.size() && (nodes_[n].invokes || !KindOf(core_, nodes_[n].s.mnemonic))) ++n;
  return n;
}

// `$`, `$+n` or `$-n`: the instruction that many program words (bytes on
// the 18 series) from this one; nullopt when a line between has no size the
// reader knows.
std::optional<std::size_t> WrittenProgram::RelativeTarget(std::size_t node, std::string_view operand) const {
  std::string text;
  for (const char ch : operand)
    if (ch != ' ' && ch != '\t') text += ch;
  if (text.empty() || text[0] != '$') return std::nullopt;
  long offset = 0;
  if (text.size() > 1) {
    if (text[1] != '+' && text[1] != '-') return std::nullopt;
    const std::optional<long> n = AssemblerNumber(text.substr(2));
    if (!n) return std::nullopt;
    offset = text[1] == '+' ? *n : -*n;
  }
  const long unit = core_ == CoreWidth::Bits16 ? 2 : 1;
  const auto words = [this, unit](std::size_t n) -> std::optional<long> {
    const std::optional<long> w = NodeWords(n);
    if (!w) return std::nullopt;
    return *w * unit;
  };
  std::size_t n = node;
  if (offset >= 0) {
    while (offset > 0) {
      const std::optional<long> w = words(n);
      if (!w || n + 1 >= nodes_.size()) return std::nullopt;
      offset -= *w;
      ++n;
    }
    if (offset != 0) return std::nullopt;
    while (n < nodes_.size() && words(n) == 0L) ++n;
    if (n >= nodes_.size()) return std::nullopt;
    return n;
  }
  while (offset < 0) {
    if (n == 0) return std::nullopt;
    --n;
    const std::optional<long> w = words(n);
    if (!w) return std::nullopt;
    offset += *w;
  }
  if (offset != 0) return std::nullopt;
  return n;
}

// The node a jump, branch or call goes to: a label of its macro's body (or
// of the bodies around it), of the program, or `$` and a distance. `wild`
// says the target cannot be placed.
std::optional<std::size_t> WrittenProgram::NodeTarget(std::size_t node, bool& wild) const {
  const AsmStatement& s = nodes_[node].s;
  if (s.operands.empty()) {
    wild = true;
    return std::nullopt;
  }
  const std::string name = vb::UCase(TrimBlanks(s.operands.front()));
  for (int scope = nodes_[node].scope; scope >= 0; scope = scopes_[scope].parent)
    if (const auto found = scopes_[scope].labels.find(name); found != scopes_[scope].labels.end())
      return found->second;
  if (const auto found = labels_.find(name); found != labels_.end() && lineNode_[found->second] != std::string::npos)
    return lineNode_[found->second];
  if (const std::optional<std::size_t> relative = RelativeTarget(node, name)) return relative;
  wild = true;
  return std::nullopt;
}

// What W, the pointers and the banks hold is found over the program's flow:
// a label meets every way into it (a fall from the line above, the jumps,
// branches, skips and calls to it); a call forgets, since the routine may
// change anything; the interrupt vectors (ORG), a jump the reader cannot
// place and a computed jump start from nothing known.
void WrittenProgram::ReadWrites() {
  writes_.assign(Size(), {});
  pointers_.assign(Size(), {});
  const std::size_t count = nodes_.size();
  std::vector<std::optional<Tracked>> in(count);
  std::vector<std::size_t> labelled;
  for (std::size_t n = 0; n < count; ++n)
    if (!nodes_[n].s.label.empty()) labelled.push_back(n);
  const auto origin = [this](std::size_t line) { return line < origins_.size() ? origins_[line] : -1L; };
  std::vector<std::size_t> todo;
  std::vector<char> queued(count, 0);
  // Lines reached from the start and the vectors; what no way reaches does
  // not flow into them.
  std::vector<char> live;
  const auto send = [&](std::size_t from, std::size_t to, const Tracked& state) {
    if (to >= count || (!live.empty() && live[to])) return;
    Tracked arriving = state;
    // What the compiler's code leaves is not carried into a statement's lines.
    if (!origins_.empty() && origin(nodes_[to].line) >= 0 && origin(nodes_[from].line) < 0)
      arriving = Tracked::Handed(core_);
    if (in[to]) {
      Tracked met = *in[to];
      met.Meet(arriving);
      if (met == *in[to]) return;
      in[to] = met;
    } else {
      in[to] = arriving;
    }
    if (!queued[to]) {
      queued[to] = 1;
      todo.push_back(to);
    }
  };
  const auto start = [&](std::size_t n) {
    in[n] = Tracked::Handed(core_);
    if (!queued[n]) {
      queued[n] = 1;
      todo.push_back(n);
    }
  };
  // A computed jump of the compiler's code lands in its own tables, which
  // leave IRP clear; one of a statement's line knows nothing.
  bool wildSent[2] = {false, false};
  const auto wildJump = [&](std::size_t from) {
    const bool statement = origin(nodes_[from].line) >= 0;
    if (wildSent[statement]) return;
    wildSent[statement] = true;
    for (const std::size_t n : labelled) send(from, n, statement ? Tracked{} : Tracked::Handed(core_));
  };
  if (count > 0) start(0);
  for (std::size_t n = 0; n < count; ++n)
    if (nodes_[n].s.mnemonic == "ORG") start(n);
  const auto flowFrom = [&](std::size_t n, const Tracked& out, bool wild) {
    const AsmStatement& s = nodes_[n].s;
    if (wild) wildJump(n);
    if (s.mnemonic == "END") return;
    if (nodes_[n].invokes || s.mnemonic.empty()) {
      if (nodes_[n].tooDeep) wildJump(n);
      send(n, n + 1, out);
      return;
    }
    const std::optional<InstructionKind> kind = KindOf(core_, s.mnemonic);
    if (!kind) {
      send(n, n + 1, out);
      return;
    }
    bool unplaced = false;
    const bool targeted = kind->flow == Flow::Jump || kind->flow == Flow::Branch || kind->flow == Flow::Call;
    const std::optional<std::size_t> target = targeted ? NodeTarget(n, unplaced) : std::nullopt;
    switch (kind->flow) {
      case Flow::Next:
        send(n, n + 1, out);
        break;
      case Flow::Skip:
        send(n, n + 1, out);
        send(n, NextInstruction(NextInstruction(n)), out);
        break;
      case Flow::Branch:
        send(n, n + 1, out);
        if (target) send(n, *target, out);
        else wildJump(n);
        break;
      case Flow::Jump:
        if (target) send(n, *target, out);
        else wildJump(n);
        break;
      case Flow::Call:
        if (target) send(n, *target, out);
        send(n, n + 1, Tracked{});
        break;
      case Flow::Return:
        break;
    }
  };
  const auto settle = [&] {
    while (!todo.empty()) {
      const std::size_t n = todo.back();
      todo.pop_back();
      queued[n] = 0;
      Tracked state = *in[n];
      bool wild = false;
      Step(nodes_[n].s, state, nullptr, nullptr, wild);
      flowFrom(n, state, wild);
    }
  };
  settle();
  // Lines no way reaches (a table a computed jump enters) are read from the
  // first of them on, as the compiler's code hands them over.
  live.assign(count, 0);
  for (std::size_t n = 0; n < count; ++n) live[n] = in[n] ? 1 : 0;
  for (std::size_t n = 0; n < count; ++n) {
    if (in[n]) continue;
    start(n);
    settle();
  }
  // The writes, from what is known before each instruction.
  for (std::size_t n = 0; n < count; ++n) {
    if (nodes_[n].invokes && !nodes_[n].tooDeep) continue;
    Tracked state = in[n].value_or(Tracked::Handed(core_));
    bool wild = false;
    std::vector<LineWrite>& writes = writes_[nodes_[n].line];
    if (nodes_[n].tooDeep) {
      LineWrite w;
      w.kind = WriteKind::Whole;
      w.unknown = true;
      writes.push_back(w);
      continue;
    }
    Step(nodes_[n].s, state, &writes, &pointers_[nodes_[n].line], wild);
  }
}
bool WrittenProgram::MaySet(std::size_t line, const DataPlace& place) const { return Sets(line, place, true); }

bool WrittenProgram::MaySetWherePlaced(std::size_t line, const DataPlace& place) const {
  return Sets(line, place, false);
}

bool WrittenProgram::Sets(std::size_t line, const DataPlace& place, bool unplaced) const {
  const long byteAddress = place.address;
  for (const LineWrite& w : writes_[line]) {
    if (w.unknown && !unplaced) continue;
    // A write the reader cannot place may be the place's.
    if (!w.unknown) {
      if (w.address < 0) continue;
      if (w.anyBank ? (w.address & 0x7F) != (byteAddress & 0x7F) : w.address != byteAddress) continue;
    }
    switch (w.kind) {
      case WriteKind::Whole:
        if (!w.value || place.bit < 0 || ((*w.value >> place.bit) & 1) != 0) return true;
        break;
      case WriteKind::BitSet:
      case WriteKind::BitToggle:
        if (w.bit < 0 || place.bit < 0 || w.bit == place.bit) return true;
        break;
      default:
        break;
    }
  }
  for (const PointerLoad& p : pointers_[line]) {
    if (p.address >= 0 && p.address == byteAddress) return true;
    if (p.address < 0 && p.low >= 0 && p.low == (byteAddress & 0xFF)) return true;
  }
  return false;
}

}  // namespace veldrano::compiler
