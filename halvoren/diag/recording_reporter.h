#pragma once
// Test helper: a reporter that keeps every diagnostic as "E118 0010" etc.
#include <string>
#include <vector>

#include "halvoren/diag/diagnostic_reporter.h"

namespace halvoren {

class RecordingReporter : public DiagnosticReporter {
 public:
  std::vector<std::string> seen;
  void ReportError(int index, const std::string& text) override { Add('E', 100 + index, text); }
  void ReportWarning(int index, const std::string& text) override { Add('W', 200 + index, text); }
  void ReportMessage(int index, const std::string& text) override { Add('M', 300 + index, text); }

 private:
  void Add(char kind, int number, const std::string& text) {
    seen.push_back(kind + std::to_string(number) + (text.empty() ? "" : " " + text));
  }
};

}  // namespace halvoren
