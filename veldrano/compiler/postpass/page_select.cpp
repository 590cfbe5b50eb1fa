// Fourth post-pass: "PAGESEL <target>" before every CALL, RCALL and GOTO on
// devices with more than one program page.
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/stop_check.h"
#include "veldrano/compiler/core/read_written_program.h"
#include "veldrano/compiler/core/written_program_queries.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/compiler/postpass/pass_frame.h"
#include "veldrano/compiler/postpass/post_passes.h"
#include "veldrano/compiler/postpass/stretch_passes.h"
#include "veldrano/compiler/postpass/skip_chain.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// A jump or call as the assembler reads it: its mnemonic as written, its
// target with the comment left out (a relative target without blanks: "$ +2"
// is "$+2"), and its comment. No mnemonic for any other line.
struct JumpLine {
  std::string mnemonic;
  std::string target;
  std::string comment;
};

// The jumps and calls that the page bits steer: GOTO and CALL, not the long
// forms that select their page themselves. The jumps of the interrupt
// vectors to their handlers stay as they are.
// `line` is the statement's text, whose mnemonic keeps its case as written.
std::optional<JumpLine> PagedJump(const AsmStatement& statement, std::string_view line) {
  if (!statement.label.empty()) return {};
  const std::optional<InstructionKind> kind = KindOf(CoreWidth::Bits14, statement.mnemonic);
  if (!kind || kind->layout != OperandLayout::Address || SelectsOwnPage(CoreWidth::Bits14, statement.mnemonic))
    return {};
  if (kind->flow != Flow::Jump && kind->flow != Flow::Call) return {};
  const std::size_t start = line.find_first_not_of(" \t");
  JumpLine jump{std::string(line.substr(start, statement.mnemonic.size())),
                statement.operands.empty() ? std::string() : statement.operands[0], statement.comment};
  if (!jump.target.empty() && jump.target[0] == '$')
    std::erase_if(jump.target, [](char ch) { return ch == ' ' || ch == '\t'; });
  if (kind->flow == Flow::Jump && (jump.target == "High_Int" || jump.target == "Low_Int")) return {};
  return jump;
}

// A label alone on its line, by the assembler's rule (the compiler's own
// LABELn lines are such).
bool LabelAlone(const AsmStatement& s) { return IsCodeLabel(s) && s.mnemonic.empty(); }

// The target of the jump that a label guarded by a skip stands on (at the
// first line below it that is not stepped over): the label lies between the
// skips and the jump, so a jump to it would pass over the page selection
// placed above the skips. Empty for any other line.
std::string GuardedJumpTarget(const AsmStatement& statement, const std::string& line) {
  const std::optional<JumpLine> jump = PagedJump(statement, line);
  if (!jump || KindOf(jump->mnemonic)->flow != Flow::Jump || jump->target.empty() || jump->target[0] == '$') return {};
  return jump->target;
}

// Each bypassed label's final target: a target that is itself bypassed
// leads on. Each label is walked once; on a ring of labels (jumps that only
// jump on round it) each keeps the label before it on the ring.
void FollowBypasses(std::map<std::string, std::string>& bypass) {
  std::map<std::string, int> state;  // 1 on the walk now, 2 resolved
  std::vector<std::string> path;
  for (auto& entry : bypass) {
    if (state[entry.first] != 0) continue;
    path.clear();
    std::string at = entry.first;
    while (true) {
      path.push_back(at);
      state[at] = 1;
      const std::string next = bypass[at];
      const auto found = bypass.find(next);
      if (found == bypass.end()) {
        for (const std::string& label : path) bypass[label] = next;
        break;
      }
      if (state[next] == 2) {
        const std::string final = found->second;
        for (const std::string& label : path) bypass[label] = final;
        break;
      }
      if (state[next] == 1) {
        // A ring from `next` to the end of the path.
        const auto ring = std::find(path.begin(), path.end(), next);
        std::string before = path.back();
        for (auto it = ring; it != path.end(); ++it) {
          const std::string self = *it;
          bypass[self] = before;
          before = self;
        }
        for (auto it = path.begin(); it != ring; ++it) bypass[*it] = bypass[next];
        break;
      }
      at = next;
    }
    for (const std::string& label : path) state[label] = 2;
  }
}

// The names a line uses: every word of its code, past a label in its first column.
void MarkUsed(const std::string& line, const std::map<std::string, std::string>& bypass,
              std::set<std::string>& used) {
  const std::string code = line.substr(0, AsmCodeEnd(line));
  std::size_t k = code.empty() || code[0] == ' ' || code[0] == '\t' ? 0 : code.find_first_of(" \t");
  while (k < code.size()) {
    if (!IsWordCharacter(code[k])) {
      ++k;
      continue;
    }
    const std::size_t start = k;
    while (k < code.size() && IsWordCharacter(code[k])) ++k;
    const std::string word = code.substr(start, k - start);
    if (bypass.count(word) != 0) used.insert(word);
  }
}

// Jumps to a label guarded by a skip go straight to the guarded jump's target,
// with that target's page; the label, then unused, is dropped. The skips stay
// followed by the one jump they guard.
ProgramLines WithGuardedLabelsBypassed(Compiler& c, const ProgramLines& lines) {
  std::map<std::string, std::string> bypass;
  const std::shared_ptr<const WrittenProgram> program = ReadWrittenProgram(c, lines);
  std::vector<AsmStatement> statements;
  statements.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) statements.push_back(program->At(i));
  const std::vector<char> skipAbove = SkipsAbove(statements);
  // The walks for skips step over lines without an instruction: blank, a
  // comment or a label alone.
  std::vector<std::size_t> nextCode(lines.size() + 1, lines.size());
  for (std::size_t i = lines.size(); i-- > 0;) nextCode[i] = statements[i].mnemonic.empty() ? nextCode[i + 1] : i;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& label = statements[i].label;
    if (!LabelAlone(statements[i]) || !skipAbove[i]) continue;
    const std::size_t code = nextCode[i + 1];
    if (code >= lines.size()) continue;
    std::string target = GuardedJumpTarget(statements[code], lines[code]);
    if (!target.empty() && target != label) bypass[label] = std::move(target);
  }
  if (bypass.empty()) return lines;
  FollowBypasses(bypass);

  ProgramLines out = lines;
  std::set<std::string> stillUsed;
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::string& line = out[i];
    const std::optional<JumpLine> jump = PagedJump(statements[i], line);
    const auto found = jump ? bypass.find(jump->target) : bypass.end();
    if (found != bypass.end() && KindOf(jump->mnemonic)->flow == Flow::Jump) {
      const std::size_t operand = line.find(found->first, line.find_first_not_of(" \t") + jump->mnemonic.size());
      line.replace(operand, found->first.size(), found->second);
      if (bypass.count(found->second) != 0) stillUsed.insert(found->second);  // on a ring
      continue;
    }
    MarkUsed(line, bypass, stillUsed);
  }
  // The lines kept one for one: a label alone that no line uses any more goes.
  ProgramLines kept;
  kept.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::string& label = statements[i].label;
    if (LabelAlone(statements[i]) && bypass.count(label) != 0 && stillUsed.count(label) == 0) continue;
    kept.push_back(std::move(out[i]));
  }
  return kept;
}

// The target of the first GOTO of a jump table that a line's write of PCL
// opens; nullopt for another line.
std::optional<std::string> TableTarget(const WrittenProgram& program, std::size_t line) {
  if (program.IsMacroCall(line) || !WritesPcl(program, line)) return std::nullopt;
  for (std::size_t k = line + 1; k < program.Size(); ++k) {
    const AsmStatement& s = program.At(k);
    if (s.mnemonic.empty() && !IsCodeLabel(s)) continue;
    if (!s.label.empty()) return std::nullopt;
    const std::optional<JumpLine> jump = PagedJump(s, program.Text(k));
    if (!jump || KindOf(jump->mnemonic)->flow != Flow::Jump || jump->target.empty() || jump->target[0] == '$')
      return std::nullopt;
    return jump->target;
  }
  return std::nullopt;
}

// The distance of a jump by an offset ("$-3"); nullopt for another target.
std::optional<long> RelativeDistance(const std::string& target) {
  if (target.size() < 3 || target[0] != '$' || (target[1] != '+' && target[1] != '-')) return std::nullopt;
  const std::optional<long> n = AssemblerNumber(target.substr(2));
  if (!n) return std::nullopt;
  return target[1] == '-' ? -*n : *n;
}

std::string Relative(long offset) {
  return std::string("$") + (offset < 0 ? "-" : "+") + AsmNumber(offset < 0 ? -offset : offset, AsmForm::Offset);
}

std::string WithComment(std::string line, const std::string& comment) {
  return comment.empty() ? line : line + " " + comment;
}

ProgramLines PageSelected(Compiler& c, const ProgramLines& source, bool quiet) {
  if (!quiet) LookAtStop(c);
  const CoreWidth core = IsQor18Device(c.model.DeviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14;
  const ProgramLines lines = WithGuardedLabelsBypassed(c, source);
  if (!quiet) LookAtStop(c);
  const int pageSelectWords = c.model.device.PageSelectInstructions;
  PassProgress progress(c, LoadText(502));
  ProgramLines out;
  out.reserve(lines.size() + lines.size() / 4);
  const std::shared_ptr<const WrittenProgram> reading = ReadWrittenProgram(c, lines);
  const WrittenProgram& program = *reading;
  const MacroNameTest isMacro = [&program](const std::string& name) { return program.Macros().contains(name); };
  bool inTable = false;  // in the GOTO lines of a jump table after a write of PCL
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (c.AbortRequested()) {
      out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
      break;
    }
    if (!quiet)
      progress.CountThenReport(static_cast<long>(out.size()), static_cast<long>(out.size() + lines.size() - i));
    // A jump after a label on its line (there: goto far) gets its selection
    // below the label, which keeps a line of its own.
    const AsmStatement& s = program.At(i);
    const bool labelled = IsCodeLabel(s) && !s.mnemonic.empty();
    const std::string line = labelled ? CodeAfterAsmLabel(lines[i], s) : lines[i];
    AsmStatement statement = s;
    if (labelled) statement.label.clear();
    const std::optional<JumpLine> jump = PagedJump(statement, line);
    // A jump table keeps one word an entry: its page is selected above the
    // write of PCL, its GOTO lines stay as they are.
    if (IsCodeLabel(s)) inTable = false;
    if (!s.mnemonic.empty()) {
      inTable = inTable && jump && KindOf(jump->mnemonic)->flow == Flow::Jump;
      if (inTable) {
        out.push_back(lines[i]);
        continue;
      }
      if (const std::optional<std::string> first = TableTarget(program, i)) {
        out.push_back("        PAGESEL " + *first);
        out.push_back(lines[i]);
        inTable = true;
        continue;
      }
    }
    if (!jump) {
      out.push_back(lines[i]);
      continue;
    }
    if (labelled) out.push_back(s.label + ":");
    std::string target = jump->target;
    const long p = static_cast<long>(out.size());
    std::string jumpLine = line;
    long at = p;
    if (PrecededBySkip(out, p, core, isMacro, &program.Macros())) {
      at = SkipChainTop(out, p, core, isMacro, &program.Macros());
      long chainLines = 0;
      for (long j = p - 1; j >= at; --j) {
        const std::string& text = out[static_cast<std::size_t>(j)];
        if (!text.empty() && text[0] != ';') ++chainLines;
      }
      if (target == "$-1") target = "$+" + AsmNumber(chainLines, AsmForm::Offset);
      else if (target == "$+1") target = "$+" + AsmNumber(chainLines + 2, AsmForm::Offset);
    } else if (target == "$-1") {
      // The jump now steps back over the PAGESEL's words as well.
      jumpLine = WithComment("        " + jump->mnemonic + "\t$-" + AsmNumber(1 + pageSelectWords, AsmForm::Offset),
                             jump->comment);
    } else if (target == "$+1") {
      target = "$+2";
    }
    // A longer jump by an offset (in a macro's body, as the assembler counts
    // it there): one back past the selection steps over its words too.
    if (const std::optional<long> d = RelativeDistance(jump->target); d && *d != 1 && *d != -1) {
      long chain = 0;
      for (long j = p - 1; j >= at; --j) chain += !out[static_cast<std::size_t>(j)].empty() && out[static_cast<std::size_t>(j)][0] != ';';
      const bool above = *d < -chain;
      const long jumpBy = above ? *d - pageSelectWords : *d;
      const long selectBy = above ? *d + chain : *d + chain + pageSelectWords;
      jumpLine = WithComment("        " + jump->mnemonic + "\t" + Relative(jumpBy), jump->comment);
      target = Relative(selectBy);
    }
    out.insert(out.begin() + at, "        PAGESEL " + target);
    out.push_back(std::move(jumpLine));
  }
  return out;
}

}  // namespace

ProgramLines WithPageSelects(Compiler& c, const ProgramLines& stretch) {
  if (c.model.device.PageSelectInstructions == 0) return stretch;
  return PageSelected(c, stretch, true);
}

void InsertPageSelects(Compiler& c) {
  if (c.model.device.PageSelectInstructions == 0) return;
  RunGuardedPass(c, "Page selection", [&c] { StoreProgramLines(c, PageSelected(c, TakeProgramLines(c), false)); });
}

}  // namespace veldrano::compiler
