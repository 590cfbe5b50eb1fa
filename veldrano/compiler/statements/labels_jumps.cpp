// Statements whose text passes almost unchanged into the program: ASM lines,
// user labels, GOTO, CALL and RETURN.
#include "veldrano/compiler/statements/labels_jumps.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_lines.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/generated_names.h"
#include "veldrano/compiler/core/label_lines.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/statements/dim_statement.h"
#include "veldrano/compiler/statements/statement_emitters.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr const char* kIndent = "        ";
constexpr const char* kUserLabelPrefix = "LABEL_";
constexpr int kNotUnique = 38;

// What a source line contributes to the user-label family, or the name it declares.
enum class NameUse { Jump, Label, Dim };
struct UserLabelUse {
  std::string name;   // the name after "LABEL_"; for a DIM the declared name
  NameUse kind = NameUse::Jump;
};

// The line's first word, blanks and tabs before it aside.
std::string FirstWord(const std::string& line) {
  const std::size_t from = line.find_first_not_of(" \t");
  if (from == std::string::npos) return {};
  const std::size_t to = line.find_first_of(" \t;", from);
  return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

bool UseOfLine(const std::string& line, UserLabelUse& use) {
  if (line.empty() || line[0] == '\'' || IsAsmLine(line)) return false;
  std::vector<std::string> tokens(kLineTokenCount);
  TokenizeStatementLine(line, tokens);
  const std::string word = vb::LCase(tokens[0]);
  if (word == "goto" || word == "call") {
    if (tokens[1].empty()) return false;
    use = {tokens[1], NameUse::Jump};
    return true;
  }
  if (word == "dim") {
    const std::string name = tokens[1].substr(0, tokens[1].find('('));
    if (name.empty()) return false;
    use = {name, NameUse::Dim};
    return true;
  }
  if (!tokens[0].empty() && tokens[0].back() == ':') {
    const std::size_t colon = line.find(':');
    use = {line.substr(0, colon), NameUse::Label};
    return true;
  }
  return false;
}

// The label GOTO and CALL name, as the check read it.
std::string JumpLabel(Compiler& c) {
  const OperandValue* label = c.operands.At(1);
  if (!label) throw StatementFailure("no label read");
  return kUserLabelPrefix + label->name;
}

}  // namespace

void EmitAsmLine(Compiler& c) {
  const std::string& line = c.SourceLine(c.CurrentLine);
  const std::optional<std::string_view> found = AsmStatementText(line);
  if (!found) throw StatementFailure("ASM line without ASM");
  const std::string text(*found);
  LineTokenList words(kLineTokenCount);
  SplitAsmStatement(text, words);
  const std::string& mnemonic = words[1];
  const std::string& operands = words[2];
  std::string asmLine = mnemonic.empty() ? kIndent + operands
                                         : kIndent + mnemonic + (mnemonic.size() >= 4 ? "\t" : "\t\t") + operands;
  // The statement's comment goes on as the assembler's.
  if (const std::size_t comment = AsmCommentStart(text); comment != std::string::npos)
    asmLine += " ;" + text.substr(comment + 1);
  c.asmOrigins.MarkUserText(c.io.asmText.Count());
  c.out.Line(asmLine);
}

void EmitCall(Compiler& c) { c.out.Line(std::string(kIndent) + "call    " + JumpLabel(c)); }

void EmitGoto(Compiler& c) { c.out.Line(std::string(kIndent) + "goto    " + JumpLabel(c)); }

void EmitReturn(Compiler& c) { c.out.Line(std::string(kIndent) + "return  "); }

std::string SourceLabel(const std::string& line) { return line.substr(0, line.find(':')); }

void EmitLabel(Compiler& c) {
  const std::string& line = c.SourceLine(c.CurrentLine);
  const std::string name = SourceLabel(line);
  c.out.Line(kUserLabelPrefix + name);
  // Another statement after the label is not compiled; say so instead of
  // dropping it quietly.
  const std::string rest = AfterLabel(line);
  if (!rest.empty() && rest[0] != '\'' && rest[0] != ';' && StatementAfterLabel(line).empty()) {
    AddMessage(c, c.CurrentLine, rest + " : ignored after the label " + name);
  }
}

void ReportLabelClashes(Compiler& c, long lineCount) {
  // How often the generated program defines each name, and which names it
  // defines outside its variable blocks (labels, EQUs, macros).
  std::unordered_map<std::string, int> defined;
  std::unordered_set<std::string> inCode;
  const LineBuffer& program = c.out.buffer();
  bool inBlock = false;
  for (std::size_t i = 0; i < program.Count(); ++i) {
    const std::string& line = program.Get(i);
    // The directives as whole words: a variable endcount ends no block.
    const std::string word = vb::UCase(FirstWord(line));
    if (word == "CBLOCK") inBlock = true;
    if (word == "ENDC") inBlock = false;
    const std::string name = DefinedName(line);
    if (name.empty()) continue;
    ++defined[name];
    if (!inBlock) inCode.insert(name);
  }
  // Labels that the source's label lines define.
  std::unordered_map<std::string, int> byUser;
  std::vector<std::pair<long, UserLabelUse>> uses;
  for (long i = 0; i < lineCount; ++i) {
    UserLabelUse use;
    if (!UseOfLine(vb::Trim(c.EditorLine(i)), use)) continue;
    // A FUNCTION's labels and jumps are left out with its lines.
    if (use.kind != NameUse::Dim && c.SourceLineInFunction(i)) continue;
    if (use.kind == NameUse::Label) ++byUser[kUserLabelPrefix + use.name];
    uses.emplace_back(i, use);
  }
  const long savedLine = c.CurrentLine;
  std::unordered_set<std::string> labelled;
  for (const auto& [line, use] : uses) {
    c.CurrentLine = line;
    // A label defined again, or alike in the characters the assembler reads
    // of its name: the later line is refused.
    if (use.kind == NameUse::Label &&
        !labelled.insert((kUserLabelPrefix + use.name).substr(0, kAssemblerNameLength)).second) {
      AddError(c, line, use.name + ":" + LoadText(kNotUnique));
      continue;
    }
    if (use.kind == NameUse::Dim) {
      // A variable lives in a block; the same name outside it is the compiler's.
      // The families of generated names are refused by the DIM's check already.
      if (inCode.contains(use.name) && !InGeneratedNameFamily(use.name)) AddError(c, line, use.name + LoadText(58));
      continue;
    }
    // A jump to a name that no label line or SUB defines is refused by its check.
    if (!c.SourceDefinesLabel(use.name)) continue;
    const std::string label = kUserLabelPrefix + use.name;
    const auto it = defined.find(label);
    if (it == defined.end() || it->second <= byUser[label]) continue;
    // The label's line is the one error; the jumps to it add none.
    if (use.kind == NameUse::Jump && byUser[label] > 0) continue;
    AddError(c, line, use.name + " : " + label + LoadText(151));
  }
  c.CurrentLine = savedLine;
}

}  // namespace veldrano::compiler
