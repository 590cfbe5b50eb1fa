/*
 * Cuts one device's section out of a shared include collection and keeps it as a file in the
 * project folder, and shortens paths inside that folder. MakeDeviceInclude asks DeviceIncludeText
 * for the section just when the project has no copy yet, so an existing copy costs no read of the
 * collection. GetShortPath works independently of both.
 */
#include "veldrano/project/device/device_include.h"

#include <optional>
#include <vector>

#include "common/profile_file.h"
#include "common/program_folder.h"
#include "veldrano/base/runtime_text.h"

namespace veldrano {

namespace fs = std::filesystem;

std::optional<std::string> DeviceIncludeText(const std::string& deviceName, const fs::path& programFolder) {
  std::optional<fs::path> collection = common::FindDataFile(programFolder, "device/QorINC.inc");
  std::optional<std::string> bytes = collection ? common::ReadFileBytes(*collection) : std::nullopt;
  if (!bytes) return std::nullopt;

  const std::string head = vb::LCase("MicroProc@" + deviceName);
  const std::vector<std::string> lines = common::SplitLines(*bytes);
  std::size_t i = 0;
  while (i < lines.size() && vb::LCase(vb::Trim(lines[i])) != head) ++i;
  if (i == lines.size()) return std::nullopt;

  std::string text;
  for (++i; i < lines.size(); ++i) {
    // A header anywhere in a line ends the section, whereas the opening line must equal the header
    // once trimmed.
    if (vb::LCase(lines[i]).find("microproc@") != std::string::npos) break;
    text += lines[i];
    text += "\r\n";
  }
  return text;
}

bool MakeDeviceInclude(const fs::path& projectPath, const std::string& deviceName,
                          const fs::path& programFolder) {
  if (projectPath.empty() || deviceName.empty()) return false;  // no project or no processor
  const fs::path copy = projectPath.parent_path() / ("P" + deviceName + ".inc");
  std::error_code ec;
  if (fs::exists(copy, ec)) return true;
  const std::optional<std::string> text = DeviceIncludeText(deviceName, programFolder);
  return text && common::WriteFileAtomically(copy, *text);
}

std::string GetShortPath(const fs::path& path, const fs::path& projectFolder) {
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec)) return {};
  const fs::path file = fs::weakly_canonical(path, ec);
  if (ec) return path.string();
  const fs::path folder = fs::weakly_canonical(projectFolder, ec);
  if (ec || projectFolder.empty()) return path.string();
  const fs::path relative = file.lexically_relative(folder);
  // Both paths were resolved first, so differing spellings of the same folder still match. A
  // leading ".." means the file lies outside; an empty result means no relative path exists, as
  // between two drives.
  if (relative.empty() || *relative.begin() == "..") return path.string();
  return relative.string();
}

}  // namespace veldrano
