#pragma once
// The names a label line can give: those the assembler takes after "LABEL_".
#include <string_view>

namespace veldrano::compiler {

// Letters, digits and underscores, a digit first too, at most the longest
// name of a variable.
bool IsLabelName(std::string_view name);

}  // namespace veldrano::compiler
