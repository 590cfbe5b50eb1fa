#pragma once
// What the checks of the block, declaration and assignment statements read
// from their line, for the emitters: each check fills its part before it
// judges the line, and its emitter reads nothing else of the statement.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veldrano/base/token_literal.h"
#include "veldrano/compiler/core/operand_values.h"

namespace veldrano::compiler {

// left op right: the operands as the check typed them, the operator as written.
struct Comparison {
  OperandValue left;
  std::string op;
  OperandValue right;
};

// One condition of an IF line and the word after it.
struct IfCondition {
  Comparison comparison;
  std::string connector;  // THEN, AND or OR as written; any other word ends the conditions
  std::string next;       // the word after the connector
};

struct IfLine {
  // Up to the first connector that is not AND or OR.
  std::vector<IfCondition> conditions;
  // The conditions went on past the line's last word.
  bool pastLine = false;
  // The statement after THEN, from its first word on; empty when none.
  std::vector<std::string> afterThen;
};

// FOR variable = start TO limit [STEP step].
struct ForHead {
  OperandValue variable;
  OperandValue start;
  OperandValue limit;
  TokenLiteral step;  // as read; kStepOfOne without STEP
};
// A FOR's step where none is written.
inline const TokenLiteral kStepOfOne{.token = ".1", .form = LiteralForm::Dot, .value = 1, .text = {}, .closed = true};

// LOOP [WHILE | UNTIL condition].
struct LoopLine {
  std::string form;  // "WHILE", "UNTIL" or "" (upper case)
  Comparison comparison;
  std::string further;  // a word after the condition (AND, OR ...); "" for none
};

// SELECT CASE x, CASE IS op value, CASE ELSE.
enum class CaseForm { Select, Is, Else, End };
struct CaseLine {
  CaseForm form = CaseForm::End;
  OperandValue selector;  // SELECT CASE: the variable
  std::string op;         // CASE IS: the operator and the value
  OperandValue value;
};

// DIM name AS type [bit].
struct DimLine {
  std::string name;  // as written, with its index
  std::optional<int32_t> bound;  // the highest index: 0 without one; nullopt for an index that is no number
  std::string type;  // as written
  std::string bit;   // a pin's bit: its value in decimal digits, or the word as written
};

// DECASC and DECBCD.
struct DigitLine {
  bool segments = false;  // DECBCD
  std::string source;
  int sourceBytes = 1;    // 3 for a LONG, 2 for a WORD, 1 for any other
  std::vector<std::string> digits;
};

// target = a [k] [op b [k]], or a bit target and its source. The operands
// as the check typed them; a byte index is 0, 1 or 2, -1 for none.
struct AssignmentLine {
  OperandValue target;
  bool bitTarget = false;
  std::optional<int64_t> bitValue;  // a bit target's constant 0 or 1; nullopt: the bit `a`
  OperandValue a;
  int aByte = -1;     // a byte index of `a` in an operation
  std::string op;     // the operator upper-cased; "" in a move
  int moveByte = -1;  // a move's byte index
  OperandValue b;
  int bByte = -1;
};

// GLCD LOADBMP: the picture as the check read it, once.
struct BitmapLine {
  std::string key;    // the picture's full path
  std::string label;  // empty for a picture this build converted before
  std::vector<std::string> tableRows;  // a new picture's table for the include file
};

// The record of the statement being compiled.
struct CheckedLine {
  IfLine ifLine;
  ForHead forHead;
  LoopLine loop;
  CaseLine caseLine;
  DimLine dim;
  DigitLine digits;
  AssignmentLine assignment;
  BitmapLine bitmap;
  std::string exitWord;   // EXIT: DO or FOR as written
  std::string subName;    // SUB: the flag as written
  bool endsRefusedSub = false;  // END SUB of a refused SUB: no code
  // The row's check did not run: a misspelled block word, read as the words
  // it meant, or a line refused for a name whose DIM was refused.
  bool rowCheckSkipped = false;
  // A closing line that found no block of its kind, owed by a crossing line
  // that said it: refused without an error of its own, it closes nothing.
  bool owedCloser = false;
  // A CASE after CASE ELSE, refused: it stands for a missing SELECT CASE line,
  // whose block it keeps.
  bool caseOpensSelect = false;
};

}  // namespace veldrano::compiler
