#pragma once
// The assembler's error and warning boxes. Without a window the texts go to
// standard error; tests record them.
#include <string>
#include <vector>

namespace halvoren {

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void ShowErrorBox(const std::string& text) = 0;
  virtual void ShowWarningBox(const std::string& text) = 0;
};

class StderrMessageBoxes : public MessageBoxes {
 public:
  void ShowErrorBox(const std::string& text) override;
  void ShowWarningBox(const std::string& text) override;
};

class RecordingMessageBoxes : public MessageBoxes {
 public:
  void ShowErrorBox(const std::string& text) override { errors.push_back(text); }
  void ShowWarningBox(const std::string& text) override { warnings.push_back(text); }
  std::vector<std::string> errors, warnings;
};

}  // namespace halvoren
