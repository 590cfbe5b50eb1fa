/*
 * Gives the statement checks their common tools: access to the line's tokens, questions about
 * symbols, posting of messages and walks over operands. The symbol questions go through the shared
 * lookup_, and a bit's look-up leaves its place in the device's FoundRegister, where
 * FoundBitHolder reads it. Errors pass through Post to the current line, and StatementErrorFlag
 * lets a later check keep quiet about a token that is empty after a refusal.
 */
#include "veldrano/compiler/checks/checks_common.h"

#include <cmath>

#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/token_literals.h"
#include "veldrano/compiler/core/port_pin.h"
#include "veldrano/project/device/array_operand.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {

// Throws for an index outside the line; a list of another size is first brought to
// kLineTokenCount, so each valid index has a string. The reference goes into the line's own list
// and must not be kept once that list is replaced.
std::string& StatementCheck::Tok(int i) {
  if (i < 0 || i >= kLineTokenCount) throw CheckFailure("token index " + std::to_string(i));
  auto& tokens = Tokens();
  if (tokens.size() != static_cast<std::size_t>(kLineTokenCount)) tokens.resize(kLineTokenCount);
  return tokens[static_cast<std::size_t>(i)];
}

bool StatementCheck::IsBit(std::string_view name) { return FindBitSymbol(lookup_, name, ""); }
// IsBit must run first, since FoundBitHolder reads the place its look-up found.
bool StatementCheck::IsPin(std::string_view name) { return IsBit(name) && IsPortRegisterName(FoundBitHolder()); }
bool StatementCheck::IsRegister(std::string_view name) { return FindRegisterSymbol(lookup_, name); }
bool StatementCheck::IsDeviceReg(std::string_view name) { return IsDeviceRegister(lookup_, name); }
bool StatementCheck::IsWord(std::string_view name) { return IsWordVariable(lookup_, name); }
bool StatementCheck::IsLong(std::string_view name) { return IsLongVariable(lookup_, name); }
// Gives 3 for a LONG, 2 for a word, 1 for any other register and 0 for a name that is no register.
int StatementCheck::VariableBytes(std::string_view operand) {
  // An element is as wide as its array; looked up by the array's name, the
  // element's index is not judged (and reported) once more.
  const std::string name = IsArrayRef(operand) ? StripArrayIndex(operand) : std::string(operand);
  if (!IsRegister(name)) return 0;
  if (IsLong(name)) return 3;
  return IsWord(name) ? 2 : 1;
}


std::string StatementCheck::FoundBitHolder() {
  const FoundRegister& f = device().FoundRegister;
  // A place outside the register map gives an empty name instead of indexing the map.
  if (!RegisterMap::InRange(f.Bank, f.Address)) return std::string();
  return device().RegisterMap(f.Bank, f.Address, 0).RegisterName;
}

void StatementCheck::Post(const std::string& rest) {
  AddError(c_, c_.CurrentLine, rest);
}

void StatementCheck::PostOnce(const std::string& cause, const std::string& rest) {
  // The insert succeeds just the first time a cause is met; a repeat adds no message but still
  // marks the statement as refused.
  if (c_.causesPosted.insert(cause).second) Post(rest);
  else c_.StatementErrorFlag = true;
}

void StatementCheck::CheckInner(std::vector<std::string> tokens, void (*check)(StatementCheck&)) {
  // Copies the line's tokens before they are replaced and restores them on leaving, even when the
  // check throws.
  struct PutBack {
    Compiler& c;
    std::vector<std::string> line;
    ~PutBack() { c.SetLineTokens(std::move(line)); }
  } putBack{c_, Tokens()};
  c_.SetLineTokens(std::move(tokens));
  StatementCheck inner(c_, LineKey{});
  check(inner);
}

void StatementCheck::TokenFirst(const std::string& token, int text) { Post(token + LoadText(text)); }
void StatementCheck::TextOnly(int text) { Post(LoadText(text)); }
void StatementCheck::TextThenToken(int text, const std::string& token) { Post(LoadText(text) + " " + token); }
void StatementCheck::TokenBlank(const std::string& token, int text) { Post(token + " " + LoadText(text)); }

void StatementCheck::Notice(int text) {
  AddMessage(c_, c_.CurrentLine, LoadText(text));
}

std::optional<int64_t> StatementCheck::PlainDecimal(int i) {
  const TokenLiteral& literal = Literal(i);
  if (literal.form != LiteralForm::Decimal) return std::nullopt;
  return literal.value;
}

bool StatementCheck::IsShiftDirection(int i) {
  const std::string word = Upper(i);
  // A token without a number counts as 2 and so fails the test, while 0 and 1 pass.
  return word == "LEFT" || word == "RIGHT" || Number(i).value_or(2) <= 1;
}

std::size_t StatementCheck::TableIndex(double value, std::size_t size) {
  const double rounded = vb::RoundHalfEven(value);
  // Written as a negated comparison so that NaN is refused too, before the cast.
  if (!(rounded >= 0) || rounded >= static_cast<double>(size)) throw CheckFailure("table index out of range");
  return static_cast<std::size_t>(rounded);
}

bool EmptyAfterRefusal(StatementCheck& k, int index) {
  return k.compiler().StatementErrorFlag && (index >= kLineTokenCount || k.Empty(index));
}

// Plain digits are no constant here, so "5" is refused with text 6 unless a symbol has that name.
bool CheckOperandDefined(StatementCheck& k, int index) {
  if (EmptyAfterRefusal(k, index)) return false;
  const std::string& token = k.Tok(index);
  const bool bit = k.IsBit(token);
  const bool reg = k.IsRegister(token);
  const bool literal = k.Literal(index).IsConstant();
  if (bit || reg || literal) return true;
  k.TokenFirst(token, 6);
  return false;
}

void RefuseTokensFrom(StatementCheck& k, int first, int text) {
  if (first >= kLineTokenCount) return;
  const std::string& token = k.Tok(first);
  if (!token.empty()) k.TokenFirst(token, text);
}

bool ElementIndexRefused(StatementCheck& k, const std::string& operand) {
  if (!IsArrayRef(operand)) return false;
  const std::size_t open = operand.find('(');
  // Taking the last ')' keeps a nested index whole: A(B(1)) gives B(1).
  const std::size_t close = operand.rfind(')');
  const std::string index = vb::Trim(operand.substr(open + 1, close - open - 1));
  const TokenLiteral literal = ReadLiteral(index);
  // A number or a one-byte variable can be an index; a two-byte variable gets past both tests and
  // is refused with text 90.
  if (literal.IsNumber() || k.VariableBytes(index) == 1) return false;
  // A badly written constant, and a name that is no variable, are refused by
  // the look-up of the element.
  if (literal.form == LiteralForm::Malformed || (!index.empty() && !k.IsRegister(index))) return true;
  k.Post(operand + " " + LoadText(90));
  return true;
}

// Items and "&" alternate: for A & B & C from token 1, `item` gets 1, 3 and 5. A trailing "&" ends
// the walk without an error, because the next slot is empty.
void WalkItemList(StatementCheck& k, int first, const std::function<void(int)>& item) {
  for (int i = first; i < kLineTokenCount && !k.Empty(i); i += 2) {
    item(i);
    if (i + 1 >= kLineTokenCount || k.Empty(i + 1)) return;
    if (k.Tok(i + 1) != "&") {
      // The list ends here: nothing after this token is read.
      k.TokenFirst(k.Tok(i + 1), 57);
      return;
    }
  }
}

// A malformed number passes as well, as this looks just at the shape; names and quoted texts do
// not.
bool OptionalNumberSlot(StatementCheck& k, int i) {
  const TokenLiteral& literal = k.Literal(i);
  return literal.token.empty() || (literal.form != LiteralForm::None && !literal.IsText());
}

}  // namespace veldrano::compiler
