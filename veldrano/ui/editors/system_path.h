#pragma once
// A path is the system's bytes (UTF-8) in the core and on disk, and QString in
// the windows; file contents are Windows-1252 (windows_1252.h), never paths.
#include <QString>
#include <filesystem>
#include <string>

namespace veldrano::editors {

QString PathToQt(const std::string& path);
inline QString PathToQt(const std::filesystem::path& path) { return PathToQt(path.string()); }
std::string PathFromQt(const QString& path);

}  // namespace veldrano::editors
