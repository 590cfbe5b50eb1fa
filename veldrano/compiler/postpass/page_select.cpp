// Fourth post-pass: "PAGESEL <target>" before every CALL, RCALL and GOTO on
// devices with more than one program page.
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

ProgramLines PageSelected(Compiler& c, const ProgramLines& lines, bool quiet) {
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
