#pragma once
// Texts of the core are Windows-1252 bytes; Qt wants QString. Both ways are
// lossless: the five bytes that Windows-1252 leaves unassigned map to the
// control characters of the same value.
#include <QString>
#include <string>

namespace veldrano::ui {

QString FromCp1252(const std::string& bytes);
// Characters that Windows-1252 cannot hold become "?".
std::string ToCp1252(const QString& text);

}  // namespace veldrano::ui
