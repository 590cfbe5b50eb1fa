#include "veldrano/ui/editors/windows_1252.h"

#include <QList>

#include "veldrano/base/windows_1252.h"

namespace veldrano::editors {

QString DecodeWindows1252(const std::string& bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text.append(QChar(static_cast<char16_t>(Windows1252Char(b))));
  }
  return text;
}

std::string EncodeWindows1252(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (QChar ch : text) bytes.push_back(Windows1252Byte(ch.unicode()));
  return bytes;
}

TextLosses CharactersTheFileLoses(const QString& text) {
  TextLosses losses;
  CharactersWithoutByte lost;
  int line = 0;
  for (const uint c : text.toUcs4()) {
    if (c == '\n') ++line;
    lost.Add(static_cast<char32_t>(c));
    if (!lost.empty() && losses.firstLine < 0) losses.firstLine = line;
  }
  losses.names = lost.Names();
  return losses;
}

QString FileBytesToEditorText(const std::string& bytes) {
  std::string unified;
  unified.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      unified.push_back('\n');
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      unified.push_back(bytes[i]);
    }
  }
  return DecodeWindows1252(unified);
}

std::string EditorTextToFileBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()) + static_cast<std::size_t>(text.size()) / 16);
  // One "?" for each character the file cannot hold, also beyond the basic plane.
  for (const uint c : text.toUcs4()) {
    if (c == '\n') {
      bytes += "\r\n";
    } else if (c != '\r') {
      bytes.push_back(Windows1252Byte(static_cast<char32_t>(c)));
    }
  }
  return bytes;
}

}  // namespace veldrano::editors
