#pragma once
// The BASIC source as the editor holds it.
#include <string>
#include <vector>

namespace veldrano {

enum class SaveResult { Saved, Cancelled };

class SourceDocument {
 public:
  virtual ~SourceDocument() = default;
  virtual std::vector<std::string> Lines() const = 0;
  // Saves the document (asking for a name when it has none).
  virtual SaveResult Save() = 0;
};

class MemorySourceDocument final : public SourceDocument {
 public:
  explicit MemorySourceDocument(std::vector<std::string> lines = {}) : lines(std::move(lines)) {}
  std::vector<std::string> Lines() const override { return lines; }
  SaveResult Save() override {
    ++saves;
    return saveResult;
  }

  std::vector<std::string> lines;
  SaveResult saveResult = SaveResult::Saved;
  int saves = 0;
};

}  // namespace veldrano
