#include "veldrano/compiler/core/editor_lines.h"

#include <string_view>

#include "veldrano/compiler/core/line_tokenizers.h"

namespace veldrano::compiler {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

SourceText ReadEditorLines(const SourceDocument& document) {
  // Measured first, so that the copy is made once at its size.
  std::size_t lines = 0, chars = 0;
  document.ReadLines([&](std::string_view line) {
    ++lines;
    chars += line.size();
  });
  SourceText text;
  text.Reserve(lines, chars);
  document.ReadLines([&](std::string_view line) {
    if (text.Count() == 0 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    text.Append(TabsAsBlanks(line));
  });
  return text;
}

}  // namespace veldrano::compiler
