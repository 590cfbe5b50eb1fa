#pragma once
// What every statement checker shares: the statement's tokens, the operand
// tests, the diagnostic layouts and the number reads that end the check when
// they fail.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/project/device/symbol_lookup.h"

namespace veldrano::compiler {

// A failure of the check (a token index above 30, a strict read of a text that
// is no number, an index outside a settings table, an overflow): the check
// ends with the generic line.
class CheckFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One statement's check over the compiler; checkers receive it by reference.
class StatementCheck {
 public:
  // Only a holder of the line's key checks it.
  StatementCheck(Compiler& c, LineKey) : c_(c), lookup_(c.Lookup()) {}

  Compiler& compiler() { return c_; }
  ProjectModel& model() { return c_.model; }
  DeviceRecords& device() { return c_.model.device; }
  CompilerRecords& records() { return c_.records; }
  SymbolLookupContext& lookup() { return lookup_; }

  // Word i of the line; an index outside 0..30 fails the check.
  std::string& Tok(int i);
  std::vector<std::string>& Tokens() { return c_.LineTokens(LineKey{}); }
  std::string Upper(int i) { return vb::UCase(Tok(i)); }
  std::string Lower(int i) { return vb::LCase(Tok(i)); }
  bool Empty(int i) { return Tok(i).empty(); }
  // The literal of token i as the tokenizer read it, and its number (nullopt:
  // no number literal there).
  const TokenLiteral& Literal(int i) {
    Tok(i);
    return c_.Literal(i, LineKey{});
  }
  std::optional<int64_t> Number(int i) { return Literal(i).Number(); }

  // Operand kinds.
  bool IsBit(std::string_view name);
  // A port pin: a bit of a port register, by its own name or a name DIM gave it.
  bool IsPin(std::string_view name);
  bool IsRegister(std::string_view name);
  bool IsDeviceReg(std::string_view name);
  bool IsWord(std::string_view name);
  bool IsLong(std::string_view name);
  // The bytes of a register or variable: 3 for a LONG, 2 for a WORD, 1 for
  // any other; 0 for a bit or an unknown name. An array element has its array's width.
  int VariableBytes(std::string_view operand);
  // The token begins with a double quote.
  static bool IsString(std::string_view token) { return !token.empty() && token[0] == '"'; }

  // The RegisterName of the bit-0 cell at FoundRegister: the register that
  // holds the bit found last.
  std::string FoundBitHolder();

  // Checks with `check` the statement `tokens` that the line's generator
  // compiles inside it: its refusals are the line's. The line's words are
  // put back after it.
  void CheckInner(std::vector<std::string> tokens, void (*check)(StatementCheck&));

  // Diagnostic layouts; each posts through AddError.
  void TokenFirst(const std::string& token, int text);
  void TextOnly(int text);
  void TextThenToken(int text, const std::string& token);
  void TokenBlank(const std::string& token, int text);
  // CurrentLine & " - " & rest.
  void Post(const std::string& rest);
  // Post, at the first line its cause (a setting, a resource) refuses only:
  // the later lines of the cause are refused with no error of their own.
  void PostOnce(const std::string& cause, const std::string& rest);
  // The same through AddMessage.
  void Notice(int text);

  // The value of token i written as a plain decimal number (digits only), as
  // the places that take an amount want it; nullopt for any other token.
  std::optional<int64_t> PlainDecimal(int i);
  // Token i is LEFT or RIGHT, or 0 or 1 in any number form.
  bool IsShiftDirection(int i);
  // A settings-table index taken from the statement; outside 0..size-1 fails.
  static std::size_t TableIndex(double value, std::size_t size);

 private:
  Compiler& c_;
  SymbolLookupContext lookup_;
};

// A place left empty on a line refused already: the words moved up, which
// that refusal said. Such a place is no second error.
bool EmptyAfterRefusal(StatementCheck& k, int index);
// True when LineTokens(index) is a bit, a register or variable, or a literal;
// else false after error 6 showing the token (none for an EmptyAfterRefusal).
bool CheckOperandDefined(StatementCheck& k, int index);
// Tokens from `first` on are not read by the statement: the first of them is
// an error (text `text`, token first). A comment gives no token.
void RefuseTokensFrom(StatementCheck& k, int first, int text);
// An element whose index is neither a constant nor a BYTE variable (x(),
// x(w) with a WORD w) is refused with text 90; true when it was.
bool ElementIndexRefused(StatementCheck& k, const std::string& operand);
// A list of items joined by "&" from token `first` on, read as the list
// statements read it: `item` runs for the index of each; the first token
// after an item that is not "&" ends the list and is error 57.
void WalkItemList(StatementCheck& k, int first, const std::function<void(int)>& item);
// An optional number that ends a statement at token i: empty, a constant
// (badly written too) or decimal digits. A name there is not read.
bool OptionalNumberSlot(StatementCheck& k, int i);

}  // namespace veldrano::compiler
