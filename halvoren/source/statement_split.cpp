/*
 * Splits one statement into label, opcode and operand and decides what kind of opcode it is. Split
 * offers the first token to ClassifyOpcode; if that does not know it, the token becomes the label
 * and the next one must be an assignment operator or a known opcode. NextToken and TakeRest
 * advance one shared position through the text, so each step starts where the one before stopped.
 * Errors go to the diagnostics and make Split return false, while warnings leave the line
 * accepted.
 */
#include "halvoren/source/statement_split.h"

#include "halvoren/directives/directive_table.h"
#include "halvoren/directives/gate.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {
namespace {

constexpr std::string_view kTwoCharAssign[] = {"+=", "++", "-=", "--", "*=", "/=",
                                               "%=", "&=", "|=", "^="};

bool IsAssignment(std::string_view token) {
  // The first character is enough, since NextToken lets through no other token that begins with
  // one of these.
  return !token.empty() && (token[0] == '=' || token[0] == '+' || token[0] == '-' || token[0] == '*' ||
                            token[0] == '/' || token[0] == '%' || token[0] == '&' || token[0] == '|' ||
                            token[0] == '^' || token[0] == '<' || token[0] == '>');
}

}  // namespace

// The catalog is held as a reference to the owner's pointer, so a catalog chosen later is seen
// here; while it is null, no name counts as an instruction or special mnemonic.
StatementSplitter::StatementSplitter(AssemblerState& state, Diagnostics& diag, const OpcodeCatalog*& catalog,
                                     const MacroTable& macros)
    : state_(state), diag_(diag), catalog_(catalog), macros_(macros) {}

// On BadChar the position stays on the offending character, where Split reads it for the message.
// A lone + or < is such a character: only whole assignment operators are taken.
StatementSplitter::TokenResult StatementSplitter::NextToken(std::string_view text, std::size_t& pos,
                                                            std::string_view& token) const {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos >= text.size()) return TokenResult::End;
  std::string_view rest = text.substr(pos);
  // No operator starts with a character that starts a name.
  if (IsIdentStart(static_cast<unsigned char>(rest[0]))) {
    std::size_t end = 1;
    while (end < rest.size() && IsIdentChar(static_cast<unsigned char>(rest[end]))) ++end;
    token = rest.substr(0, end);
    pos += end;
    return TokenResult::Taken;
  }
  if (rest[0] == '=') {
    token = rest.substr(0, 1);
    ++pos;
    return TokenResult::Taken;
  }
  for (auto op : kTwoCharAssign)
    if (rest.substr(0, 2) == op) {
      token = rest.substr(0, 2);
      pos += 2;
      return TokenResult::Taken;
    }
  if (rest.substr(0, 3) == "<<=" || rest.substr(0, 3) == ">>=") {
    token = rest.substr(0, 3);
    pos += 3;
    return TokenResult::Taken;
  }
  return TokenResult::BadChar;
}

void StatementSplitter::TakeRest(std::string_view text, std::size_t& pos, Statement& out) const {
  std::string_view rest = TrimBlanks(text.substr(pos));
  out.operand.assign(rest.substr(0, std::min(rest.size(), LineLimit(state_))));
  // With the position at the end, a later check for extraneous arguments finds nothing.
  pos = text.size();
}

// Returns true for a known opcode even when its argument is missing; `accept` is cleared then, so
// Split rejects the line rather than taking the opcode for a label. The order of the lookups
// matters: a macro with the name of an instruction is not reached.
bool StatementSplitter::ClassifyOpcode(std::string_view text, std::size_t start, std::size_t& pos,
                                       std::string_view token, Statement& out, bool& accept) {
  const std::string_view name = token.substr(0, std::min(token.size(), kNameLimit));
  const bool column1 = start == 0 && state_.FixedFormat == 1;
  auto extraneous = [&] {
    if (!TrimBlanks(text.substr(pos)).empty()) diag_.Report(211);
  };
  auto setOpcode = [&](StatementKind kind, int index) {
    out.opcode.assign(name);
    out.kind = kind;
    out.index = index;
  };

  int flagByte = 0;
  if (int row = catalog_ ? catalog_->FindInstruction(name, state_.Extended, flagByte) : 0) {
    if (column1) diag_.Report(203, token);
    setOpcode(StatementKind::Instruction, row);
    // A flag byte of 1 takes no operand, so text after it is extraneous, as in "CLRW 5"; 0 demands
    // one, as in "MOVLW"; other values leave it optional.
    if (flagByte != 1) {
      TakeRest(text, pos, out);
      if (out.operand.empty() && flagByte == 0) {
        diag_.Report(128);
        accept = false;
      }
    }
    extraneous();
    return true;
  }
  bool operandRequired = false;
  if (int row = catalog_ ? catalog_->FindSpecial(name, operandRequired) : 0) {
    if (column1) diag_.Report(204);
    setOpcode(StatementKind::Special, row);
    if (operandRequired) {
      TakeRest(text, pos, out);
      if (out.operand.empty()) {
        diag_.Report(128);
        accept = false;
      }
    }
    extraneous();
    return true;
  }
  if (int row = FindDirective(name)) {
    const DirectiveDef& def = DirectiveAt(row);
    if (column1 && token[0] != '#') diag_.Report(205);
    setOpcode(StatementKind::Directive, row);
    if (def.operandRule != OperandRule::None) {
      TakeRest(text, pos, out);
      if (out.operand.empty() && def.operandRule == OperandRule::Required) {
        diag_.Report(128);
        accept = false;
      }
    }
    extraneous();
    return true;
  }
  if (macros_.Find(name)) {
    if (column1) diag_.Report(206);
    setOpcode(StatementKind::MacroCall, 0);
    TakeRest(text, pos, out);
    return true;
  }
  return false;
}

bool StatementSplitter::Split(std::string_view code, Statement& out) {
  out.label.clear();
  out.opcode.clear();
  out.operand.clear();
  out.kind = StatementKind::None;
  out.index = 0;
  if (code.size() > LineLimit(state_)) code = code.substr(0, LineLimit(state_));
  bool accept = true;
  std::size_t pos = 0;
  std::string_view token;

  std::size_t start = pos;
  while (start < code.size() && code[start] == ' ') ++start;
  switch (NextToken(code, pos, token)) {
    case TokenResult::BadChar:
      diag_.Report(108, code.substr(pos, 1));
      return false;
    case TokenResult::End:
      return true;
    case TokenResult::Taken: break;
  }
  if (IsAssignment(token) && !IsIdentStart(static_cast<unsigned char>(token[0]))) {
    diag_.Report(111);
    return false;
  }
  if (ClassifyOpcode(code, start, pos, token, out, accept)) return accept;

  // The first token is a label.
  if (start != 0 && state_.FixedFormat == 1) diag_.Report(207, token);
  if (token.size() > kNameLimit) diag_.Report(208, token);
  out.label.assign(token.substr(0, std::min(token.size(), kNameLimit)));
  if (pos < code.size() && code[pos] == ':') ++pos;

  // The label took at least one character, so this start is never 0 and the second token gets no
  // column 1 warning.
  std::size_t opStart = pos;
  while (opStart < code.size() && code[opStart] == ' ') ++opStart;
  switch (NextToken(code, pos, token)) {
    case TokenResult::BadChar:
      // With the gate closed the bad character goes unreported and the line is accepted with its
      // label alone.
      if (GateOpen(state_)) {
        diag_.Report(108, code.substr(pos, 1));
        return false;
      }
      return true;
    case TokenResult::End:
      return true;
    case TokenResult::Taken: break;
  }
  if (IsAssignment(token) && !IsIdentStart(static_cast<unsigned char>(token[0]))) {
    out.opcode.assign(token);
    out.kind = StatementKind::Assignment;
    if (token != "++" && token != "--") {
      TakeRest(code, pos, out);
      if (out.operand.empty()) {
        diag_.Report(128);
        return false;
      }
    }
    return true;
  }
  if (ClassifyOpcode(code, opStart, pos, token, out, accept)) return accept;
  diag_.Report(122, token);
  return false;
}

}  // namespace halvoren
