#pragma once
// Whether a name is a statement's keyword, for the stages that refuse such a
// name (a variable's, a label's). The statement table above the stages
// defines it from its rows.
#include <string_view>

namespace veldrano::compiler {

// True when the name, compared without regard to case, is a keyword of a row.
bool IsStatementKeyword(std::string_view name);

}  // namespace veldrano::compiler
