/*
 * Hands both conversions to the editors' Windows-1252 functions, so both sides convert texts
 * alike.
 */
#include "veldrano/ui/main/cp1252.h"

#include "veldrano/ui/editors/windows_1252.h"

namespace veldrano::ui {

QString FromCp1252(const std::string& bytes) { return editors::DecodeWindows1252(bytes); }

std::string ToCp1252(const QString& text) { return editors::EncodeWindows1252(text); }

}  // namespace veldrano::ui
