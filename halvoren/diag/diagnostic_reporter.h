#pragma once
// The reporting call the output modules need of the assembler, by full
// diagnostic number (Error[118] is Report(118, ...)). The assembler
// implements it with its own diagnostics.
#include <string>

namespace halvoren {

class DiagnosticReporter {
 public:
  virtual ~DiagnosticReporter() = default;
  virtual void Report(int number, const std::string& text) = 0;
};

}  // namespace halvoren
