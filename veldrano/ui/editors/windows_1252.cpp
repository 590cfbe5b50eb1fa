#include "veldrano/ui/editors/windows_1252.h"

#include <array>

namespace veldrano::editors {

namespace {

// Characters of the bytes 0x80..0x9F.
constexpr std::array<char16_t, 32> kHighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char EncodeChar(char16_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
  for (std::size_t i = 0; i < kHighBlock.size(); ++i) {
    if (kHighBlock[i] == u) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

QString DecodeWindows1252(const std::string& bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text.append(b >= 0x80 && b < 0xA0 ? QChar(kHighBlock[b - 0x80]) : QChar(b));
  }
  return text;
}

std::string EncodeWindows1252(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (QChar ch : text) bytes.push_back(EncodeChar(ch.unicode()));
  return bytes;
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
  for (QChar ch : text) {
    if (ch == QLatin1Char('\n')) {
      bytes += "\r\n";
    } else if (ch != QLatin1Char('\r')) {
      bytes.push_back(EncodeChar(ch.unicode()));
    }
  }
  return bytes;
}

}  // namespace veldrano::editors
