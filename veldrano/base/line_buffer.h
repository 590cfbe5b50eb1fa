#pragma once
// The generated assembler program as a list of lines. Core code appends and
// edits it; the GUI copies it into the assembler editor.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace veldrano {

class LineBuffer {
 public:
  virtual ~LineBuffer() = default;
  virtual void Append(const std::string& line) = 0;
  // Inserts before `index` (index == Count() appends).
  virtual void InsertAt(std::size_t index, const std::string& line) = 0;
  virtual void DeleteAt(std::size_t index) = 0;
  virtual void Replace(std::size_t index, const std::string& line) = 0;
  // The line at `index`; "" outside the buffer.
  virtual std::string Get(std::size_t index) const = 0;
  virtual std::size_t Count() const = 0;
  virtual void Clear() = 0;
  // All lines at once, and all of them replaced at once (one change).
  virtual std::vector<std::string> CopyAll() const = 0;
  virtual void ReplaceAll(std::vector<std::string> lines) = 0;
  // Grows by one with every change; lets passes and views notice edits.
  virtual uint64_t ChangeCount() const = 0;
};

class MemoryLineBuffer final : public LineBuffer {
 public:
  void Append(const std::string& line) override { lines_.push_back(line); ++changes_; }
  void InsertAt(std::size_t index, const std::string& line) override {
    if (index > lines_.size()) index = lines_.size();
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), line);
    ++changes_;
  }
  void DeleteAt(std::size_t index) override {
    if (index >= lines_.size()) return;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    ++changes_;
  }
  void Replace(std::size_t index, const std::string& line) override {
    if (index >= lines_.size()) return;
    lines_[index] = line;
    ++changes_;
  }
  std::string Get(std::size_t index) const override { return index < lines_.size() ? lines_[index] : std::string(); }
  std::size_t Count() const override { return lines_.size(); }
  void Clear() override { lines_.clear(); ++changes_; }
  std::vector<std::string> CopyAll() const override { return lines_; }
  void ReplaceAll(std::vector<std::string> lines) override {
    lines_ = std::move(lines);
    ++changes_;
  }
  uint64_t ChangeCount() const override { return changes_; }

  const std::vector<std::string>& Lines() const { return lines_; }
  // All lines joined with CR LF, each line terminated.
  std::string Text() const {
    std::string out;
    for (const auto& l : lines_) out += l + "\r\n";
    return out;
  }

 private:
  std::vector<std::string> lines_;
  uint64_t changes_ = 0;
};

}  // namespace veldrano
