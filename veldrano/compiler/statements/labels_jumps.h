#pragma once
// The check after generation that keeps user labels and variables apart from the compiler's names.
namespace veldrano::compiler {

struct Compiler;

// Posts a counted error for every label line of the source, and every GOTO or
// CALL target, whose "LABEL_" name is also a label that the compiler itself
// wrote into the generated program, and for every DIM whose name the program
// also defines outside its variable blocks. Runs after the source passes.
void ReportLabelClashes(Compiler& c, long lineCount);

}  // namespace veldrano::compiler
