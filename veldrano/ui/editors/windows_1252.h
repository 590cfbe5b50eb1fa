#pragma once
// Editor text is Windows-1252 bytes on disk and in the core; the editors hold
// QString. Both directions are lossless for every byte: the five bytes that
// Windows-1252 leaves unassigned map to the control characters of their value.
#include <QString>
#include <string>

namespace veldrano::editors {

QString DecodeWindows1252(const std::string& bytes);
// A character that Windows-1252 cannot hold becomes "?".
std::string EncodeWindows1252(const QString& text);

// The characters of an editor's text that its Windows-1252 file cannot hold
// (each "?" on disk): their names, each once, and the line that holds the
// first, counted from 0 as the editor's gutter counts; no names and line -1
// when the file holds the whole text.
struct TextLosses {
  std::string names;
  int firstLine = -1;
};
TextLosses CharactersTheFileLoses(const QString& text);

// File bytes to editor text: CR LF, lone CR and lone LF all become LF.
QString FileBytesToEditorText(const std::string& bytes);
// Editor text to file bytes: every LF becomes CR LF.
std::string EditorTextToFileBytes(const QString& text);

}  // namespace veldrano::editors
