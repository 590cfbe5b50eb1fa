#pragma once
// INI files: sections and keys match case-blind, values are trimmed and
// lose one pair of enclosing quotes, a value read is cut to 254 characters, a
// write replaces the key in place or appends it to its section, and every
// other line is kept byte for byte.
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/atomic_write.h"

namespace common {

inline constexpr std::size_t kProfileValueLimit = 254;

// The value of section/key, or the default when the file, section or key is absent.
std::string GetProfileString(const std::filesystem::path& file, const std::string& section,
                             const std::string& key, const std::string& defaultValue);

// The value read as a decimal integer (leading blanks, sign, digits; stops at the
// first other character, no digits gives 0); the default only when the key is absent.
long GetProfileInt(const std::filesystem::path& file, const std::string& section,
                   const std::string& key, long defaultValue);

// Writes section/key = value. Creates the file or the section when needed.
// Returns false when the file cannot be written; the old file is then unchanged.
bool WriteProfileString(const std::filesystem::path& file, const std::string& section,
                        const std::string& key, const std::string& value);

// Removes a key; returns false when the file cannot be written.
bool DeleteProfileKey(const std::filesystem::path& file, const std::string& section,
                      const std::string& key);

// The keys of a section in file order (empty when absent).
std::vector<std::string> GetProfileKeys(const std::filesystem::path& file,
                                        const std::string& section);

// A profile file read once, for many look-ups with the same rules as
// GetProfileString (the first section of a name counts, the first key in it).
class ProfileSnapshot {
 public:
  // An absent or unreadable file gives an empty snapshot.
  static ProfileSnapshot Load(const std::filesystem::path& file);
  std::string GetString(const std::string& section, const std::string& key,
                        const std::string& defaultValue) const;
  long GetInt(const std::string& section, const std::string& key, long defaultValue) const;

 private:
  // Upper-cased "section\nkey" -> value, cut to kProfileValueLimit.
  std::unordered_map<std::string, std::string> values_;
};

// Reads a whole file as bytes; nullopt when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);

// Splits text into lines at CR LF, LF or CR (line ends dropped).
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace common
