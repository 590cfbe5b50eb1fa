#pragma once
// Runs the check of the finished program over the compile's generated lines
// and posts each fault as a counted error at the BASIC line that produced it.
namespace veldrano::compiler {

struct Compiler;

void VerifyFinishedProgram(Compiler& c);

}  // namespace veldrano::compiler
