// Statements whose text passes almost unchanged into the program: ASM lines,
// user labels, GOTO, CALL and RETURN.
#include "veldrano/compiler/statements/labels_jumps.h"

#include <string>
#include <unordered_map>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/statements/statement_emitters.h"

namespace veldrano::compiler {
namespace {

constexpr const char* kIndent = "        ";
constexpr const char* kUserLabelPrefix = "LABEL_";

// The name a label line of the generated program defines: the text in
// column 1 up to a blank, tab or colon; empty for other lines.
std::string DefinedLabel(const std::string& line) {
  if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == ';' || line[0] == '#') return {};
  return line.substr(0, line.find_first_of(" \t:;"));
}

// What a source line contributes to the user-label family.
struct UserLabelUse {
  std::string name;   // the name after "LABEL_"
  bool defines = false;
};

bool UseOfLine(const std::string& line, UserLabelUse& use) {
  if (line.empty() || line[0] == '\'' || vb::UCase(line).rfind("ASM", 0) == 0) return false;
  std::vector<std::string> tokens(kLineTokenCount);
  TokenizeStatementLine(line, tokens);
  const std::string word = vb::LCase(tokens[0]);
  if (word == "goto" || word == "call") {
    if (tokens[1].empty()) return false;
    use = {tokens[1], false};
    return true;
  }
  if (!tokens[0].empty() && tokens[0].back() == ':') {
    const std::size_t colon = line.find(':');
    use = {line.substr(0, colon), true};
    return true;
  }
  return false;
}

}  // namespace

void EmitAsmLine(Compiler& c) {
  const std::string& line = c.SourceLine(c.CurrentLine);
  const std::size_t at = vb::UCase(line).find("ASM");
  if (at == std::string::npos) throw StatementFailure("ASM line without ASM");
  SplitAsmStatement(at + 4 <= line.size() ? line.substr(at + 4) : std::string(), c.LineTokens());
  const std::string& mnemonic = c.Token(1);
  const std::string& operands = c.Token(2);
  if (mnemonic.empty()) c.out.Line(kIndent + operands);
  else c.out.Line(kIndent + mnemonic + (mnemonic.size() >= 4 ? "\t" : "\t\t") + operands);
}

void EmitCall(Compiler& c) { c.out.Line(std::string(kIndent) + "call    " + kUserLabelPrefix + c.Token(1)); }

void EmitGoto(Compiler& c) { c.out.Line(std::string(kIndent) + "goto    " + kUserLabelPrefix + c.Token(1)); }

void EmitReturn(Compiler& c) { c.out.Line(std::string(kIndent) + "return  "); }

std::string SourceLabel(const std::string& line) { return line.substr(0, line.find(':')); }

void EmitLabel(Compiler& c) {
  const std::string& line = c.SourceLine(c.CurrentLine);
  const std::size_t colon = line.find(':');
  const std::string name = SourceLabel(line);
  // The statement keeps the label's name: an assignment after it ("x: = 5") assigns to it.
  c.Token(0) = name;
  c.out.Line(kUserLabelPrefix + name);
  // A statement after the label is not compiled (an assignment is, by the
  // dispatcher); say so instead of dropping it quietly.
  const std::string rest = colon == std::string::npos ? std::string() : vb::Trim(line.substr(colon + 1));
  if (!rest.empty() && rest[0] != '\'' && rest[0] != ';' && c.Token(1) != "=") {
    AddMessage(c, c.CurrentLine, rest + " : ignored after the label " + name);
  }
}

void ReportLabelClashes(Compiler& c, long lineCount) {
  // How often the generated program defines each label.
  std::unordered_map<std::string, int> defined;
  const LineBuffer& program = c.out.buffer();
  for (std::size_t i = 0; i < program.Count(); ++i) {
    const std::string label = DefinedLabel(program.Get(i));
    if (!label.empty()) ++defined[label];
  }
  // Labels that the source's label lines define.
  std::unordered_map<std::string, int> byUser;
  std::vector<std::pair<long, UserLabelUse>> uses;
  for (long i = 0; i < lineCount; ++i) {
    UserLabelUse use;
    if (!UseOfLine(vb::Trim(c.EditorLine(i)), use)) continue;
    if (use.defines) ++byUser[kUserLabelPrefix + use.name];
    uses.emplace_back(i, use);
  }
  const long savedLine = c.CurrentLine;
  for (const auto& [line, use] : uses) {
    const std::string label = kUserLabelPrefix + use.name;
    const auto it = defined.find(label);
    if (it == defined.end() || it->second <= byUser[label]) continue;
    c.CurrentLine = line;
    AddError(c, line, use.name + " : " + label + " is a label of the compiler");
  }
  c.CurrentLine = savedLine;
}

}  // namespace veldrano::compiler
