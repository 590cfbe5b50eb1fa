#include "veldrano/compiler/checks/handler_routines.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_lines.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/core/read_written_program.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/compiler/statements/block_stacks.h"

namespace veldrano::compiler {
namespace {

// An assembler name of a BASIC label: LABEL_name.
constexpr std::string_view kBasicLabel = "LABEL_";

// What a line outside the handlers does to the flow.
struct FlowLine {
  bool outside = false;  // in no SUB and no FUNCTION
  std::string label;     // the label it defines, as written
  std::string jump;      // the label it CALLs or GOTOs
  std::vector<std::string> macroJumps;  // the labels the program's macro it uses calls or jumps to
  bool ends = false;     // no line after it runs from it (GOTO, RETURN)
};

// The words after THEN of a one-line IF; the words themselves otherwise.
std::vector<std::string> RunWords(const std::vector<std::string>& t, bool& conditional) {
  conditional = false;
  if (t.empty() || vb::UCase(t[0]) != "IF") return t;
  for (std::size_t k = 1; k + 1 < t.size(); ++k)
    if (vb::UCase(t[k]) == "THEN") {
      conditional = true;
      return {t.begin() + static_cast<std::ptrdiff_t>(k + 1), t.end()};
    }
  return {};
}

// The label a CALL or GOTO among `words` names: a BASIC one, or an
// assembler call or goto of a BASIC label (LABEL_name).
std::string JumpOf(const std::vector<std::string>& words, bool& isGoto, bool& isReturn) {
  isGoto = isReturn = false;
  if (words.empty()) return {};
  const std::string w0 = vb::UCase(words[0]);
  if (w0 == "RETURN") isReturn = true;
  if ((w0 == "CALL" || w0 == "GOTO") && words.size() > 1) {
    isGoto = w0 == "GOTO";
    return words[1];
  }
  if (w0 == "ASM" && words.size() > 2 && words[2].starts_with(kBasicLabel)) {
    const std::string op = vb::UCase(words[1]);
    if (op == "CALL" || op == "GOTO") {
      isGoto = op == "GOTO";
      return words[2].substr(kBasicLabel.size());
    }
  }
  return {};
}

// The ASM lines as the written program reads them (the macros expanded,
// their parameters given, the macros they use in turn): the BASIC labels
// each use of one of the program's macros calls or jumps to, and the lines
// of a macro's definition, which run only where it is used.
struct AsmReading {
  std::vector<std::vector<std::string>> macroJumps;
  std::vector<char> inDefinition;
};

AsmReading ReadAsmLines(Compiler& c, long count) {
  std::vector<std::string> text(static_cast<std::size_t>(count));
  bool any = false;
  for (long i = 0; i < count; ++i) {
    const std::string line = c.SourceLine(i);
    c.DropSourceLines();
    if (!IsAsmLine(line)) continue;
    text[static_cast<std::size_t>(i)] = std::string(AsmLineText(line));
    any = true;
  }
  AsmReading out{std::vector<std::vector<std::string>>(text.size()), std::vector<char>(text.size(), 0)};
  if (!any) return out;
  const CoreWidth core = IsQor18Device(c.model.DeviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14;
  const std::shared_ptr<const WrittenProgram> reading = ReadWrittenProgram(text, WrittenProgramInputs{.core = core});
  const WrittenProgram& program = *reading;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.inDefinition[i] = !text[i].empty() && program.NamesOnly(i);
    if (!program.IsMacroCall(i)) continue;
    for (const AsmStatement& s : program.Expansion(i)) {
      const std::optional<InstructionKind> kind = KindOf(core, s.mnemonic);
      if (!kind || (kind->flow != Flow::Call && kind->flow != Flow::Jump && kind->flow != Flow::Branch)) continue;
      if (!s.operands.empty() && s.operands[0].starts_with(kBasicLabel))
        out.macroJumps[i].push_back(s.operands[0].substr(kBasicLabel.size()));
    }
  }
  return out;
}

// An assembler line that writes PCL: a computed jump into the lines after it.
bool WritesPcl(const std::vector<std::string>& words) {
  if (words.size() < 3 || vb::UCase(words[0]) != "ASM") return false;
  const std::string op = vb::UCase(words[1]);
  const std::string to = vb::UCase(words[2]);
  if (op == "MOVWF") return to == "PCL";
  const bool toFile = to.starts_with("PCL,") && to != "PCL,W" && to != "PCL,0";
  return (op == "ADDWF" || op == "ADDWFC" || op == "SUBWF" || op == "IORWF" || op == "XORWF") &&
         (toFile || (to == "PCL" && words.size() > 3 && vb::UCase(words[3]) != "W" && words[3] != "0"));
}

}  // namespace

std::vector<LineSides> SidesOfLines(Compiler& c) {
  const long count = c.EditorLineCount();
  std::vector<FlowLine> flow(static_cast<std::size_t>(std::max(0L, count)));
  std::map<std::string, std::vector<std::string>> roots;  // handler: the labels it jumps to
  std::map<std::string, std::size_t> labels;
  std::string inSub;
  int subDepth = 0;
  int blockDepth = 0;  // the IF, FOR, DO and SELECT blocks open outside the handlers
  bool inFunction = false;
  bool jumpTable = false;  // the GOTO lines after an assembler write of PCL: each may run
  const AsmReading asmLines = ReadAsmLines(c, count);
  for (long i = 0; i < count; ++i) {
    LineTokenList t(kLineTokenCount);
    SplitLine(c.SourceLine(i), t);
    c.DropSourceLines();
    const auto [w0, w1] = MeantLineWords(t);
    const bool endSub = w0 == "END" && w1 == "SUB";
    if (inFunction) {
      if ((endSub && subDepth > 0) || (w0 == "END" && w1 == "FUNCTION")) inFunction = false;
      if (endSub && subDepth > 0 && --subDepth == 0) inSub.clear();
      continue;
    }
    if (w0 == "FUNCTION") {
      inFunction = true;
      continue;
    }
    if (w0 == "SUB") {
      if (++subDepth == 1) inSub = "SUB " + t[1];
      continue;
    }
    if (endSub && subDepth > 0) {
      if (--subDepth == 0) inSub.clear();
      continue;
    }
    // ON TIMER's statement runs in its handler, an IF there too.
    std::vector<std::string> written(t.begin(), t.end());
    std::string owner = inSub;
    if (written.size() > 3 && vb::UCase(written[0]) == "ON" && vb::UCase(written[1]) == "TIMER") {
      owner = "ON TIMER";
      written.erase(written.begin(), written.begin() + 3);
    }
    bool conditional = false, isGoto = false, isReturn = false;
    const std::vector<std::string> words = RunWords(written, conditional);
    // A line of a macro's definition jumps nowhere where it stands.
    const bool inDefinition = asmLines.inDefinition[static_cast<std::size_t>(i)] != 0;
    const std::string jump = inDefinition ? std::string() : JumpOf(words, isGoto, isReturn);
    const std::vector<std::string>& throughMacro = asmLines.macroJumps[static_cast<std::size_t>(i)];
    if (!owner.empty()) {
      // ON TIMER's statement may not be a GOTO: its check refuses it.
      if (!jump.empty() && !(isGoto && owner == "ON TIMER")) roots[owner].push_back(jump);
      roots[owner].insert(roots[owner].end(), throughMacro.begin(), throughMacro.end());
      if (subDepth > 0) continue;
    }
    FlowLine& line = flow[static_cast<std::size_t>(i)];
    if (owner.empty()) line.macroJumps = throughMacro;
    line.outside = true;
    const bool oneLineIf = w0 == "IF" && OneLineStatementAt(written) != 0;
    if (BlockOfWords(w0, w1) && !oneLineIf) blockDepth = std::max(0, blockDepth + (ClosesBlock(w0, w1) ? -1 : 1));
    const std::string_view label = LabelOfFirstWord(t[0]);
    if (!label.empty()) {
      line.label = std::string(label.substr(0, label.size() - 1));
      labels.emplace(line.label, static_cast<std::size_t>(i));
    }
    if (owner.empty()) line.jump = jump;
    // ON TIMER's statement leaves the main program going on after its line;
    // inside a block a jump ends one way through it, the others go on below.
    jumpTable = jumpTable && isGoto && !conditional;
    line.ends = owner.empty() && blockDepth == 0 && !jumpTable && !conditional && (isGoto || isReturn);
    jumpTable = jumpTable || WritesPcl(words);
  }

  // The lines each side reaches from where it starts.
  const auto reach = [&](std::deque<std::size_t> next) {
    std::vector<bool> seen(flow.size(), false);
    while (!next.empty()) {
      std::size_t i = next.front();
      next.pop_front();
      while (i < flow.size() && !flow[i].outside) ++i;
      if (i >= flow.size() || seen[i]) continue;
      seen[i] = true;
      if (!flow[i].jump.empty())
        if (const auto to = labels.find(flow[i].jump); to != labels.end()) next.push_back(to->second);
      for (const std::string& jump : flow[i].macroJumps)
        if (const auto to = labels.find(jump); to != labels.end()) next.push_back(to->second);
      if (!flow[i].ends) next.push_back(i + 1);
    }
    return seen;
  };
  std::vector<LineSides> sides(flow.size());
  const std::vector<bool> main = reach({0});
  for (std::size_t i = 0; i < flow.size(); ++i) sides[i].main = flow[i].outside && main[i];
  for (const auto& [handler, jumps] : roots) {
    std::deque<std::size_t> from;
    for (const std::string& jump : jumps)
      if (const auto to = labels.find(jump); to != labels.end()) from.push_back(to->second);
    const std::vector<bool> runs = reach(std::move(from));
    for (std::size_t i = 0; i < flow.size(); ++i)
      if (runs[i]) sides[i].handlers.push_back(handler);
  }
  for (std::size_t i = 0; i < flow.size(); ++i)
    if (flow[i].outside && sides[i].handlers.empty()) sides[i].main = true;
  return sides;
}

}  // namespace veldrano::compiler
