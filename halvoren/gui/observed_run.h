#pragma once
// One assembly that reports to a window while it runs: the operation, the
// file being listed and its progress, the counts at the end, and a chance to
// let window events through (and to stop) between two lines.
#include <cstdint>
#include <string>

#include "halvoren/run/message_boxes.h"

namespace halvoren::gui {

struct RunCounts {
  std::int64_t errors = 0;
  std::int64_t warningsReported = 0;
  std::int64_t warningsSuppressed = 0;
  std::int64_t messagesReported = 0;
  std::int64_t messagesSuppressed = 0;
  std::int32_t lines = 0;
};

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  virtual void SetOperation(const std::string& text) = 0;
  virtual void SetCurrentFile(const std::string& name) = 0;
  virtual void SetProgress(int percent) = 0;
  virtual void ShowCounts(const RunCounts& counts) = 0;
  // Lets pending window events run; true once the user asked to stop.
  virtual bool ProcessEvents() = 0;
};

struct ObservedRunResult {
  std::int64_t result = 0;   // AssembleCommandLine's result, -1 after a run-time error
  int exitCode = 0;          // 0 or 1
  bool userAbort = false;
  bool quiet = false;        // /q was given
  bool endedAtOnce = false;  // the over-long source name: no result is shown
};

ObservedRunResult RunObservedAssembly(const std::string& commandLine, const std::string& sourceName,
                                      MessageBoxes& boxes, RunObserver& observer);

}  // namespace halvoren::gui
