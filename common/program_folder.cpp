/*
 * Works out where a program's installed data and the user's own settings lie. FindDataFile looks
 * names up regardless of ASCII case, and the two settings functions combine it with
 * UserConfigFolder: reading prefers the user copy and falls back on the installed file, while
 * writing makes the user copy first. A failed copy is not reported, so a returned path need not
 * exist.
 */
#include "common/program_folder.h"

#include <cstdlib>
#include <system_error>

namespace common {
namespace fs = std::filesystem;

namespace {
bool SameTextAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}
}  // namespace

fs::path ProgramFolder(const char* overrideVariable) {
  if (overrideVariable) {
    // A variable set to an empty text counts as not set.
    if (const char* v = std::getenv(overrideVariable); v && *v) return fs::path(v);
  }
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path(ec);
  return exe.parent_path();
}

std::optional<fs::path> FindDataFile(const fs::path& folder, const fs::path& relative) {
  std::error_code ec;
  fs::path exact = folder / relative;
  if (fs::exists(exact, ec)) return exact;
  fs::path current = folder;
  // Each part is tried exactly before the folder is scanned, and a choice once made is kept:
  // "device/QorDevice.dev" can become "Device/QORdevice.DEV".
  for (const fs::path& part : relative) {
    fs::path next = current / part;
    if (fs::exists(next, ec)) {
      current = next;
      continue;
    }
    bool found = false;
    for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
      if (SameTextAscii(it->path().filename().string(), part.string())) {
        current = it->path();
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  return current;
}

fs::path UserConfigFolder(const std::string& app) {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return fs::path(x) / app;
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".config" / app;
  return fs::temp_directory_path() / app;
}

fs::path SettingsFileForRead(const fs::path& programFolder, const std::string& app, const std::string& name) {
  std::error_code ec;
  fs::path user = UserConfigFolder(app) / name;
  if (fs::exists(user, ec)) return user;
  if (auto found = FindDataFile(programFolder, name)) return *found;
  // No file was found under either folder; a profile read of this path gives the defaults.
  return programFolder / name;
}

fs::path SettingsFileForWrite(const fs::path& programFolder, const std::string& app, const std::string& name) {
  std::error_code ec;
  fs::path user = UserConfigFolder(app) / name;
  if (!fs::exists(user, ec)) {
    // The name may hold a folder, as in "DEV_ini/16F877A.ini", so the parent of the whole path is
    // created.
    fs::create_directories(user.parent_path(), ec);
    if (auto installed = FindDataFile(programFolder, name)) fs::copy_file(*installed, user, ec);
  }
  return user;
}

}  // namespace common
