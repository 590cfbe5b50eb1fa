/*
 * Packs the lines end to end in one string and records each line's end offset, which is also the
 * next line's start.
 */
#include "veldrano/base/source_text.h"

namespace veldrano {

SourceText::SourceText(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) Append(line);
}

SourceText::SourceText(std::initializer_list<std::string_view> lines) {
  for (const std::string_view line : lines) Append(line);
}

void SourceText::Reserve(std::size_t lines, std::size_t chars) {
  ends_.reserve(lines);
  text_.reserve(chars);
}

void SourceText::Append(std::string_view line) {
  text_.append(line);
  ends_.push_back(text_.size());
}

// The view points into text_, so a later Append or Clear can invalidate it.
std::string_view SourceText::Line(long i) const {
  if (i < 0 || i >= Count()) return {};
  const auto at = static_cast<std::size_t>(i);
  const std::size_t start = at == 0 ? 0 : ends_[at - 1];
  return std::string_view(text_).substr(start, ends_[at] - start);
}

void SourceText::Clear() {
  text_.clear();
  text_.shrink_to_fit();
  ends_.clear();
  ends_.shrink_to_fit();
}

}  // namespace veldrano
