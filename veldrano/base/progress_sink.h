#pragma once
// Progress of long work (compile, passes): report, let pending events run, and
// ask whether the user aborted.
#include <string>
#include <vector>

namespace veldrano {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // Shows `value` of `total` with an optional caption.
  virtual void Report(long value, long total, const std::string& caption) = 0;
  // Lets pending window events run (repaint, the Abort button).
  virtual void ProcessEvents() = 0;
  virtual bool Aborted() const = 0;
};

class MemoryProgress final : public ProgressSink {
 public:
  // Aborts once Report has been called `abortAfterReports` times (never when < 0).
  explicit MemoryProgress(long abortAfterReports = -1) : abortAfter_(abortAfterReports) {}
  void Report(long value, long total, const std::string& caption) override {
    ++reports;
    history.push_back({value, total, caption});
    lastValue = value;
    lastTotal = total;
    lastCaption = caption;
    if (abortAfter_ >= 0 && reports >= abortAfter_) aborted = true;
  }
  void ProcessEvents() override { ++eventRuns; }
  bool Aborted() const override { return aborted; }

  long reports = 0, eventRuns = 0, lastValue = 0, lastTotal = 0;
  struct Entry {
    long value, total;
    std::string caption;
  };
  std::vector<Entry> history;  // every report
  std::string lastCaption;
  bool aborted = false;

 private:
  long abortAfter_;
};

}  // namespace veldrano
