#pragma once
// The DIM statement: declares a variable and gives it RAM.
namespace veldrano::compiler {

struct Compiler;

// Reads name, bound and type from LineTokens, counts the bytes in
// DataMemoryUsed and places the variable: a single variable in shared RAM,
// access RAM or banked RAM, an array in banked RAM or shared RAM, whichever
// has room first. A declaration that finds no place posts message 43 and
// counts in PrepassErrorCount. Emits no code.
void CompileDim(Compiler& c);

}  // namespace veldrano::compiler
