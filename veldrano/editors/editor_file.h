#pragma once
// Reading a file into an editor. The editors hold single-byte text and give
// every byte back on save, NUL bytes included; a file in a wider encoding
// (marked by its byte order mark) is refused rather than cut or rewritten.
#include <filesystem>
#include <optional>
#include <string>

namespace veldrano::editors {

struct EditorFileRead {
  std::optional<std::string> bytes;  // none: refused or unreadable
  std::string problem;               // why, as the message to show; empty with bytes
};

// The encoding a byte order mark names when the editors cannot hold its
// text ("UTF-16 (little-endian)", ...); none for single-byte text.
std::optional<std::string> WideEncodingOf(const std::string& bytes);

EditorFileRead ReadEditorFile(const std::filesystem::path& path);

// A source as a question names it (Windows-1252 text); "Untitled" while it
// has no file.
std::string DocumentName(const std::string& sourcePath);

}  // namespace veldrano::editors
