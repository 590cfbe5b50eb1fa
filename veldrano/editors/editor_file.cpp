/*
 * Loads a file for an editor and refuses it if it opens with the mark of a wide encoding.
 * ReadEditorFile reads the bytes first and then asks WideEncodingOf about them, so its result
 * holds either the bytes or a message.
 */
#include "veldrano/editors/editor_file.h"

#include <array>
#include <string_view>

#include "common/profile_file.h"
#include "veldrano/base/path_text.h"

namespace veldrano::editors {

namespace {

struct ByteOrderMark {
  // Built with an explicit length, since two of the marks contain NUL bytes that would end a plain
  // literal.
  std::string_view mark;
  const char* encoding;
};

// The four-byte marks first: the UTF-32 little-endian mark opens with the UTF-16 one.
constexpr std::array<ByteOrderMark, 4> kWideMarks = {{
    {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32 (little-endian)"},
    {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32 (big-endian)"},
    {std::string_view("\xFF\xFE", 2), "UTF-16 (little-endian)"},
    {std::string_view("\xFE\xFF", 2), "UTF-16 (big-endian)"},
}};

}  // namespace

std::optional<std::string> WideEncodingOf(const std::string& bytes) {
  for (const ByteOrderMark& m : kWideMarks) {
    // On text shorter than the mark substr returns what there is, so a lone 0xFF byte matches
    // nothing and an empty file passes.
    if (std::string_view(bytes).substr(0, m.mark.size()) == m.mark) return std::string(m.encoding);
  }
  return std::nullopt;
}

EditorFileRead ReadEditorFile(const std::filesystem::path& path) {
  EditorFileRead read;
  std::optional<std::string> bytes = common::ReadFileBytes(path);
  if (!bytes) {
    read.problem = PathAsText(path.string()) + " - the file could not be read.";
  } else if (const std::optional<std::string> encoding = WideEncodingOf(*bytes)) {
    read.problem = PathAsText(path.string()) + " - the file is " + *encoding +
                   " text, which the editor does not read: save it as plain text and open it again.";
  } else {
    // An empty file gets here too and yields an empty string, which differs from no bytes at all.
    read.bytes = std::move(bytes);
  }
  return read;
}

std::string DocumentName(const std::string& sourcePath) {
  return sourcePath.empty() ? "Untitled" : PathAsText(sourcePath);
}

}  // namespace veldrano::editors
