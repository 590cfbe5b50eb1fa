#pragma once
// Test helper: a reporter that keeps every diagnostic as "E118 0010" etc.
#include <string>
#include <vector>

#include "halvoren/diag/diagnostic_reporter.h"

namespace halvoren {

class RecordingReporter : public DiagnosticReporter {
 public:
  std::vector<std::string> seen;
  void Report(int number, const std::string& text) override {
    const char kind = number < 200 ? 'E' : number < 300 ? 'W' : 'M';
    seen.push_back(kind + std::to_string(number) + (text.empty() ? "" : " " + text));
  }
};

}  // namespace halvoren
