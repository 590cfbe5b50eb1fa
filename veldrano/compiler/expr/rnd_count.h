#pragma once
// RND.
namespace veldrano::compiler {

struct Compiler;

// RND x: a pseudo-random byte from timer 0 into the variable of token 1.
void EmitRnd(Compiler& c);

}  // namespace veldrano::compiler
