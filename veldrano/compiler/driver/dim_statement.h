#pragma once
// The DIM statement: declares a variable and gives it RAM.
namespace veldrano::compiler {

struct Compiler;

// Failures to place a variable count in PrepassErrorCount.
void CompileDim(Compiler& c);

}  // namespace veldrano::compiler
