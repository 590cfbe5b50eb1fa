#pragma once
// The project's copy of the device include, and short path names for command
// lines and include lines.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace veldrano {

// The device's section of device/QorINC.inc, lines ended by CR LF: the text of
// the project's copy. None when the collection is missing or unreadable or the
// device has no section in it.
std::optional<std::string> DeviceIncludeText(const std::string& deviceName, const std::filesystem::path& programFolder);

// Gives the project folder its copy "P<device>.inc" of the device's section of
// device/QorINC.inc. True when the copy exists already (it is never overwritten)
// or was written now; false when no project or processor is given, the collection
// is missing, the device has no section in it, or the copy cannot be written
// (no file is created then).
bool MakeDeviceInclude(const std::filesystem::path& projectPath, const std::string& deviceName,
                       const std::filesystem::path& programFolder);

// The path relative to the project folder when the file lies in that folder,
// else the path as given; empty when the file does not exist.
std::string GetShortPath(const std::filesystem::path& path, const std::filesystem::path& projectFolder);

}  // namespace veldrano
