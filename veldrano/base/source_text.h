#pragma once
// The lines of a source, held compactly: their characters in one block and
// where each line ends. A compile keeps this one copy of the editor's text.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano {

class SourceText {
 public:
  SourceText() = default;
  SourceText(const std::vector<std::string>& lines);           // NOLINT: a copy of listed lines
  SourceText(std::initializer_list<std::string_view> lines);   // NOLINT

  // Room for `lines` lines of `chars` characters in all, ahead of appending them.
  void Reserve(std::size_t lines, std::size_t chars);
  void Append(std::string_view line);
  long Count() const { return static_cast<long>(ends_.size()); }
  // Line i; empty outside 0..Count()-1.
  std::string_view Line(long i) const;
  void Clear();

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

}  // namespace veldrano
