#pragma once
// The BASIC source as the editor holds it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano {

enum class SaveResult { Saved, Cancelled };

class SourceDocument {
 public:
  virtual ~SourceDocument() = default;
  virtual std::vector<std::string> Lines() const = 0;
  // Hands each line in turn to `take`, without a copy of them all.
  virtual void ReadLines(const std::function<void(std::string_view)>& take) const {
    for (const std::string& line : Lines()) take(line);
  }
  // Saves the document (asking for a name when it has none).
  virtual SaveResult Save() = 0;
};

class MemorySourceDocument final : public SourceDocument {
 public:
  explicit MemorySourceDocument(std::vector<std::string> lines = {}) : lines(std::move(lines)) {}
  std::vector<std::string> Lines() const override { return lines; }
  void ReadLines(const std::function<void(std::string_view)>& take) const override {
    for (const std::string& line : lines) take(line);
  }
  SaveResult Save() override {
    ++saves;
    return saveResult;
  }

  std::vector<std::string> lines;
  SaveResult saveResult = SaveResult::Saved;
  int saves = 0;
};

}  // namespace veldrano
