#pragma once
// The command-line (silent) start: one run under the run guard, its result
// line and exit code.
#include <cstdint>
#include <string>
#include <vector>

#include "halvoren/run/message_boxes.h"

namespace halvoren {

struct RunResult {
  std::int64_t result = 0;  // AssembleCommandLine's result, -1 after a run-time error
  int exitCode = 0;      // process exit code: 0 or 1
  std::string resultText;  // "Assembly Successful." ...; empty when the run ended at once
};

// Joins the arguments into one command line that starts with the program's
// bare name; an argument with blanks is quoted.
std::string BuildProcessCommandLine(const std::vector<std::string>& arguments);

class Assembler;

// The run guard: runs the assembly of `commandLine`; an input/output error,
// lack of memory or any other exception shows its box and gives -1.
std::int64_t GuardedAssembly(Assembler& assembler, const std::string& commandLine, const std::string& sourceName);

RunResult RunAssembler(const std::string& commandLine, const std::string& sourceName, MessageBoxes& boxes);

}  // namespace halvoren
