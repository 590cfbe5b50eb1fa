#include "veldrano/compiler/statements/usart_send_items.h"

#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/expr/typed_moves.h"
#include "veldrano/compiler/skeleton/project_include.h"

namespace veldrano::compiler {
namespace {

// TABREG counts the characters of a string down in one byte.
constexpr std::size_t kLongestString = 255;

const std::string kSendCall = AsmInstruction("CALL", "LABEL_USART_Send");

bool IsQuote(char ch) { return ch == '"'; }

// The characters a string item sends: the text inside its double quotes; an
// item that does not end in a quote keeps its opening quote.
std::string StringCharacters(const std::string& item) {
  if (!item.empty() && IsQuote(item.front()) && IsQuote(item.back()))
    return item.size() >= 2 ? item.substr(1, item.size() - 2) : std::string();
  return item;
}

void EmitStringItem(Compiler& c, const UsartSendStatement& s, const std::string& item, const UsartSendForm& form) {
  const std::string characters = StringCharacters(item);
  if (characters.empty()) return;
  if (characters.size() > kLongestString) {
    AddError(c, c.CurrentLine, "String longer than 255 characters");
    return;
  }
  std::string data = item;
  AddDataTable(c, data, std::string(), 0,
               s.keyword + " " + (form.tableHeadingNamesItem ? item : s.subKeyword));
  const std::string table = "LABEL_" + std::to_string(c.records.LabelCounter);
  ++c.records.LabelCounter;
  c.out.Line(AsmInstruction("movlw", "." + std::to_string(characters.size())));
  c.out.Line(AsmInstruction("movwf", "TABREG"));
  c.out.Line(AsmInstruction("nop", ""));
  c.out.Line(AsmInstruction("Get@Tab", table + " , TABREG"));
  for (int i = 0; i < form.nopsAfterTableRead; ++i) c.out.Line(AsmInstruction("nop", ""));
  c.out.Line(AsmInstruction("movwf", form.sendRegister));
  c.out.Line(AsmInstruction("call", "LABEL_USART_Send"));
  c.out.Line(AsmInstruction("DECFSZ", "TABREG,1"));
  // Back to the first nop: the table is read again on every pass.
  c.out.Line(AsmInstruction("GOTO", "$-" + std::to_string(4 + form.nopsAfterTableRead)));
}

// The bytes of a variable, most significant first.
void EmitVariableItem(Compiler& c, const std::string& item, const UsartSendForm& form) {
  SymbolLookupContext lookup = c.Lookup();
  const bool isLong = IsLongVariable(lookup, item) == -1;
  const bool isWord = IsWordVariable(lookup, item) == -1;
  if (isLong) {
    EmitMove(c, form.sendRegister, item, "2");
    c.out.Line(kSendCall);
  }
  if (isWord || isLong) {
    EmitMove(c, form.sendRegister, item, "1");
    c.out.Line(kSendCall);
  }
  EmitMove(c, form.sendRegister, item, "0");
  c.out.Line(kSendCall);
}

}  // namespace

UsartSendStatement ReadUsartSend(const std::vector<std::string>& tokens) {
  UsartSendStatement s;
  auto token = [&tokens](std::size_t i) { return i < tokens.size() ? tokens[i] : std::string(); };
  s.keyword = token(0);
  s.subKeyword = token(1);
  for (std::size_t i = 2; !token(i).empty(); i += 2) {
    s.items.push_back(token(i));
    if (token(i + 1) != "&") break;
  }
  return s;
}

UsartItemKind ClassifyUsartItem(const std::string& item) {
  if (item.empty()) return UsartItemKind::Variable;
  const bool quoted = IsQuote(item.front());
  if (!quoted && IsLiteralConstant(item) != -1) return UsartItemKind::Variable;
  return !quoted && !IsQuote(item.back()) ? UsartItemKind::Constant : UsartItemKind::String;
}

void EmitUsartSendItems(Compiler& c, const UsartSendStatement& s, const UsartSendForm& form) {
  for (const std::string& item : s.items) {
    switch (ClassifyUsartItem(item)) {
      case UsartItemKind::Constant:
        EmitMove(c, form.sendRegister, item, "0");
        c.out.Line(form.constantCall);
        break;
      case UsartItemKind::String:
        EmitStringItem(c, s, item, form);
        break;
      case UsartItemKind::Variable:
        EmitVariableItem(c, item, form);
        break;
    }
  }
}

}  // namespace veldrano::compiler
