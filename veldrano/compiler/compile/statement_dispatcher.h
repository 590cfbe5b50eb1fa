#pragma once
// Compiles one statement held in LineTokens: the statement checks, then the
// emitter chosen by the keyword table, then the label and assignment tests.
#include <string_view>
#include <vector>

#include "veldrano/compiler/core/compile_statement.h"

namespace veldrano::compiler {

using StatementHandler = void (*)(Compiler&);

// How token 1 is compared in a row's sub-cases.
enum class Token1Case { Lower, Upper };

struct StatementSubCase {
  std::string_view token1;  // empty: anything else
  StatementHandler handler;  // nullptr: nothing
};

// One row of the keyword table: keywords in lower case, and either one
// handler or sub-cases on token 1 tested in order.
struct StatementRow {
  std::vector<std::string_view> keywords;
  StatementHandler handler = nullptr;
  Token1Case token1Case = Token1Case::Lower;
  std::vector<StatementSubCase> subCases;
  bool thenFallBack = false;  // the label and assignment tests follow
};

// The table, tested row by row; the first row whose keyword matches runs.
const std::vector<StatementRow>& StatementTable();

}  // namespace veldrano::compiler
