#pragma once
// The reporting calls the output modules need of the assembler. The assembler
// implements it with its own reporters; `index` is the 1-based slot of the
// error, warning or message table (Error[118] is ReportError(18, ...)).
#include <string>

namespace halvoren {

class DiagnosticReporter {
 public:
  virtual ~DiagnosticReporter() = default;
  virtual void ReportError(int index, const std::string& text) = 0;
  virtual void ReportWarning(int index, const std::string& text) = 0;
  virtual void ReportMessage(int index, const std::string& text) = 0;
};

}  // namespace halvoren
