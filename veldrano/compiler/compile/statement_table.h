#pragma once
// The statement table: one row per keyword group, and for each sub-case on
// token 1 the check run before the code, the kind of each operand, and the
// emitter that writes it.
#include <optional>
#include <string_view>
#include <vector>

#include "veldrano/compiler/checks/operand_kinds.h"
#include "veldrano/compiler/checks/setup_needs.h"
#include "veldrano/compiler/checks/statement_checkers.h"
#include "veldrano/compiler/core/line_tokenizers.h"
#include "veldrano/compiler/core/resource_owners.h"

namespace veldrano::compiler {

struct Compiler;

using StatementEmitter = void (*)(Compiler&);

// Every token: a list, or a statement whose check walks its tokens itself.
inline constexpr int kReadsAll = kLineTokenCount;

// How many tokens of a statement its code reads, token 0 included: the check
// refuses the first token after them. A fixed count, or a rule for the forms
// whose count depends on their tokens; by default every token.
class TokenReads {
 public:
  using Rule = int (*)(StatementCheck&);
  constexpr TokenReads(int count = kReadsAll) : count_(count) {}
  constexpr TokenReads(Rule rule) : rule_(rule) {}
  int Of(StatementCheck& k) const { return rule_ ? rule_(k) : count_; }

 private:
  int count_ = kReadsAll;
  Rule rule_ = nullptr;
};

// What a case takes of the chip: fixed claims, and a rule for those that its
// tokens, the device or the pages decide; the owner's name in messages
// (empty: the statement's words); the bits its library code writes, and a
// rule for those its tokens name.
using ClaimRule = void (*)(Compiler&, const LineTokenList&, std::vector<ResourceClaim>&);
using BitRule = void (*)(const LineTokenList&, std::vector<LibraryBit>&);
struct ResourceDeclaration {
  std::vector<ResourceClaim> claims = {};
  ClaimRule rule = nullptr;
  std::string_view owner = {};
  std::vector<LibraryBit> bits = {};
  BitRule bitRule = nullptr;
};

// A sub-case: token 1 upper-cased (empty: anything else), the check (nullptr:
// none), the emitter (nullptr: no code), the tokens it reads and the kinds of
// its operands, read after the check.
struct StatementCase {
  std::string_view token1;
  Checker check = nullptr;
  StatementEmitter emit = nullptr;
  TokenReads reads;
  std::vector<OperandForm> operands = {};
  SetUpNeed need = SetUpNeed::None;  // what it needs of the project
  // A refused line of a block statement: the block it still opens or closes.
  Checker refused = nullptr;
  // Whether the emitter can build what the operands ask for (a time, a
  // number of bytes), judged on the operands as read.
  Checker builds = nullptr;
  ResourceDeclaration resources = {};  // what it takes of the chip
};

// Keywords in lower case, unique over the table, each of them in the list of
// statement keywords (core/statement_keywords.h); the cases are tested in order
// and the first match runs; the last case of every row takes any token 1.
struct StatementRow {
  std::vector<std::string_view> keywords;
  std::vector<StatementCase> cases;
  bool thenFallBack = false;  // the label and assignment tests follow the emitter
};

const std::vector<StatementRow>& StatementTable();

// The row of a lower-cased keyword; nullptr when no row has it.
const StatementRow* FindStatementRow(std::string_view keyword);
// The case of the row for token 1 (compared upper-cased).
const StatementCase& FindStatementCase(const StatementRow& row, const std::string& token1);

// The library bits a statement line writes, as its case declares them.
std::vector<LibraryBit> StatementBits(const LineTokenList& t);

// Every result bit a case of the table declares, each name once.
std::vector<std::string> DeclaredResultBits();

// The owner a statement line declares, with what its case claims; nullopt
// for a line of no row or a case that claims nothing.
std::optional<ResourceOwner> StatementOwner(Compiler& c, const LineTokenList& t);

}  // namespace veldrano::compiler
