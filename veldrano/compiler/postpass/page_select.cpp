// Fourth post-pass: "PAGESEL <target>" before every CALL, RCALL and GOTO on
// devices with more than one program page.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/postpass/pass_frame.h"
#include "veldrano/compiler/postpass/post_passes.h"
#include "veldrano/compiler/postpass/skip_chain.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

// The mnemonic is matched as a whole word, so that a label or variable such as
// "calls" is no call. The jumps of the interrupt vectors to their handlers stay
// as they are.
bool IsPagedJump(const std::string& mnemonic, const std::string& target) {
  const std::string upper = vb::UCase(mnemonic);
  if (upper == "CALL" || upper == "RCALL") return true;
  return upper == "GOTO" && target != "High_Int" && target != "Low_Int";
}

// A line the walks for skips step over: blank, a comment or a label.
bool SteppedOver(const std::string& first) { return first.empty() || first[0] == ';' || IsLabelToken(first); }

// The target of the jump that a label guarded by a skip stands on (at the
// first line below it that is not stepped over): the label lies between the
// skips and the jump, so a jump to it would pass over the page selection
// placed above the skips. Empty for any other line.
std::string GuardedJumpTarget(const std::string& line, std::vector<std::string>& tokens) {
  TokenizeAsmLine(line, tokens);
  const std::string& first = tokens[0];
  const std::string& target = tokens[1];
  if (vb::UCase(first) != "GOTO" || !IsPagedJump(first, target) || target.empty() || target[0] == '$') return {};
  return target;
}

// Jumps to a label guarded by a skip go straight to the guarded jump's target,
// with that target's page; the label, then unused, is dropped. The skips stay
// followed by the one jump they guard. Labels stacked on one line are looked
// at in one walk each way, not each on its own.
ProgramLines WithGuardedLabelsBypassed(const ProgramLines& lines) {
  std::map<std::string, std::string> bypass;
  std::vector<std::string> tokens;
  std::vector<std::string> first(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) first[i] = FirstAsmToken(lines[i]);
  const std::vector<char> skipAbove = SkipsAbove(lines);
  std::vector<std::size_t> nextCode(lines.size() + 1, lines.size());
  for (std::size_t i = lines.size(); i-- > 0;) nextCode[i] = SteppedOver(first[i]) ? nextCode[i + 1] : i;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& label = first[i];
    if (!IsLabelToken(label) || !skipAbove[i]) continue;
    const std::size_t code = nextCode[i + 1];
    if (code >= lines.size()) continue;
    std::string target = GuardedJumpTarget(lines[code], tokens);
    if (!target.empty() && target != label) bypass[label] = std::move(target);
  }
  if (bypass.empty()) return lines;
  // A target that is itself bypassed leads on, at most once round every label.
  for (auto& [label, target] : bypass) {
    for (std::size_t hops = 0; hops < bypass.size(); ++hops) {
      const auto next = bypass.find(target);
      if (next == bypass.end() || next->second == label) break;
      target = next->second;
    }
  }

  ProgramLines out = lines;
  std::set<std::string> stillUsed;
  for (std::string& line : out) {
    TokenizeAsmLine(line, tokens);
    const auto found = bypass.find(tokens[1]);
    if (vb::UCase(tokens[0]) == "GOTO" && found != bypass.end()) {
      const std::size_t operand = line.find(found->first, line.find_first_not_of(" \t") + tokens[0].size());
      line.replace(operand, found->first.size(), found->second);
      continue;
    }
    for (std::size_t k = IsLabelToken(tokens[0]) ? 1 : 0; k < tokens.size(); ++k) {
      if (bypass.count(tokens[k]) != 0) stillUsed.insert(tokens[k]);
    }
  }
  std::erase_if(out, [&](const std::string& line) {
    const std::string label = FirstAsmToken(line);
    return IsLabelToken(label) && bypass.count(label) != 0 && stillUsed.count(label) == 0;
  });
  return out;
}

ProgramLines PageSelected(Compiler& c, const ProgramLines& source, bool quiet) {
  const ProgramLines lines = WithGuardedLabelsBypassed(source);
  const int pageSelectWords = c.model.device.PageSelectInstructions;
  PassProgress progress(c, LoadText(502));
  ProgramLines out;
  out.reserve(lines.size() + lines.size() / 4);
  std::vector<std::string> tokens;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (c.AbortRequested()) {
      out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
      break;
    }
    if (!quiet)
      progress.CountThenReport(static_cast<long>(out.size()), static_cast<long>(out.size() + lines.size() - i));
    TokenizeAsmLine(lines[i], tokens);
    const std::string mnemonic = tokens[0];
    std::string target = tokens[1];
    if (!IsPagedJump(mnemonic, target)) {
      out.push_back(lines[i]);
      continue;
    }
    if (!target.empty() && target[0] == '$') target += tokens[2];

    const long p = static_cast<long>(out.size());
    std::string jumpLine = lines[i];
    long at = p;
    if (PrecededBySkip(out, p)) {
      at = SkipChainTop(out, p);
      long chainLines = 0;
      for (long j = p - 1; j >= at; --j) {
        const std::string& text = out[static_cast<std::size_t>(j)];
        if (!text.empty() && text[0] != ';') ++chainLines;
      }
      if (target == "$-1") target = "$+" + std::to_string(chainLines);
      else if (target == "$+1") target = "$+" + std::to_string(chainLines + 2);
    } else if (target == "$-1") {
      // The jump now steps back over the PAGESEL's words as well.
      jumpLine = "        " + mnemonic + "\t$-" + std::to_string(1 + pageSelectWords);
    } else if (target == "$+1") {
      target = "$+2";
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
