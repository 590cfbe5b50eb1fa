#pragma once
// What the project model tells the windows after it changed: the GUI
// implements it, tests record the calls.
#include <string>
#include <vector>

namespace veldrano {

class ProjectObserver {
 public:
  virtual ~ProjectObserver() = default;
  // The status cell of the build summary (row 1, column 8).
  virtual void ShowProcessorStatus(const std::string& text) = 0;
  // The text of the processor combo; only shown, no selection event.
  virtual void ShowProcessorName(const std::string& name) = 0;
  // The output window is loaded and must fill itself again.
  virtual void ReloadOutputWindow() = 0;
};

// Ignores every notice.
class NullProjectObserver final : public ProjectObserver {
 public:
  void ShowProcessorStatus(const std::string&) override {}
  void ShowProcessorName(const std::string&) override {}
  void ReloadOutputWindow() override {}
};

// Keeps what it was told.
class MemoryProjectObserver final : public ProjectObserver {
 public:
  void ShowProcessorStatus(const std::string& text) override { statusTexts.push_back(text); }
  void ShowProcessorName(const std::string& name) override { processorNames.push_back(name); }
  void ReloadOutputWindow() override { ++outputReloads; }

  std::vector<std::string> statusTexts;
  std::vector<std::string> processorNames;
  int outputReloads = 0;
};

}  // namespace veldrano
