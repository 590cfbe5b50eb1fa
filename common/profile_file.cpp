/*
 * Reads and edits INI files as raw lines. ForEachLine cuts the bytes into lines, and SectionName
 * and KeyName classify them for look-ups and edits alike. Look-ups go through a ProfileSnapshot, a
 * map built in one pass over the file; edits go through Locate, which keeps each line with its own
 * terminator, so that Join gives back the untouched lines exactly. Both paths take the first
 * section of a name and the first key in it, so an edit reaches the line that a look-up reads.
 * Changed files are written with WriteFileAtomically.
 */
#include "common/profile_file.h"

#include <cctype>
#include <fstream>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace common {
namespace {

struct Line {
  std::string text;
  std::string end;  // the line's own terminator, kept as it was
};

// Calls visit(text, end) for each line of the bytes; a line ends at CR LF,
// LF or CR, and the last one may have no end.
template <typename Visit>
void ForEachLine(std::string_view bytes, Visit visit) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t j = bytes.find_first_of("\r\n", i);
    if (j == std::string_view::npos) j = bytes.size();
    std::size_t endLength = 0;
    // CR LF counts as one terminator of two bytes. "a\r\n\r\n" therefore gives two lines, "a" and
    // an empty one, and nothing after the last terminator.
    if (j < bytes.size()) endLength = bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n' ? 2 : 1;
    visit(bytes.substr(i, j - i), bytes.substr(j, endLength));
    i = j + endLength;
  }
}

std::vector<Line> ReadLinesKeepingEnds(const std::string& bytes) {
  std::vector<Line> lines;
  ForEachLine(bytes, [&lines](std::string_view text, std::string_view end) {
    lines.push_back({std::string(text), std::string(end)});
  });
  return lines;
}

std::string_view Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// "[name]" -> name; nullopt for other lines.
std::optional<std::string> SectionName(std::string_view text) {
  std::string_view t = Trim(text);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  // The first "]" ends the name and what follows it is ignored: "[ Main ] x" gives "Main".
  std::size_t close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(Trim(t.substr(1, close - 1)));
}

// "key=value" -> key; nullopt for comments and lines without "=".
std::optional<std::string> KeyName(std::string_view text) {
  std::string_view t = Trim(text);
  if (t.empty() || t[0] == ';') return std::nullopt;
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::string(Trim(t.substr(0, eq)));
}

// Expects a line that KeyName accepted, so there is an "=" to find; later ones belong to the
// value, as "a=b=c" gives "b=c".
std::string_view ValueOf(std::string_view text) {
  std::string_view v = Trim(text.substr(text.find('=') + 1));
  if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
    v = v.substr(1, v.size() - 2);
  return v;
}

// The positions are indexes into lines, not byte offsets, and -1 means not found. A key is set
// only when its section is.
struct Located {
  std::vector<Line> lines;
  std::ptrdiff_t section = -1;  // index of the section header
  std::ptrdiff_t sectionEnd = -1;  // index after the section's last key line
  std::ptrdiff_t key = -1;
};

Located Locate(const std::string& bytes, const std::string& section, const std::string& key) {
  Located r;
  r.lines = ReadLinesKeepingEnds(bytes);
  bool inside = false;
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const std::string& text = r.lines[i].text;
    if (auto name = SectionName(text)) {
      if (inside) break;
      if (SameText(*name, section)) {
        inside = true;
        r.section = static_cast<std::ptrdiff_t>(i);
        r.sectionEnd = r.section + 1;
      }
      continue;
    }
    if (!inside) continue;
    if (auto k = KeyName(text)) {
      // Only key lines move the end, so a new entry goes right after the last key and before any
      // blank lines or comments that close the section.
      r.sectionEnd = static_cast<std::ptrdiff_t>(i) + 1;
      // A line such as "=5" has an empty key name, which an empty search key must not match.
      if (r.key < 0 && !key.empty() && SameText(*k, key)) r.key = static_cast<std::ptrdiff_t>(i);
    }
  }
  return r;
}

std::string Join(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& l : lines) out += l.text + l.end;
  return out;
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // One buffer of the file's size where the size is known; a file that is
  // still growing, or has no size, is read on to its end.
  std::string bytes;
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (!error) bytes.reserve(static_cast<std::size_t>(size));
  // The last read usually comes up short and fails, so gcount must tell whether it still brought
  // bytes.
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  for (Line& l : ReadLinesKeepingEnds(text)) out.push_back(std::move(l.text));
  return out;
}

namespace {
// A line break cannot occur in a name read from a file, so it keeps section and key apart without
// ambiguity.
std::string SnapshotKey(const std::string& section, const std::string& key) {
  std::string k = section + "\n" + key;
  for (char& c : k) c = UpperAscii(c);
  return k;
}

long LeadingInt(const std::string& v) {
  std::size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  long value = 0;
  while (i < v.size() && std::isdigit(static_cast<unsigned char>(v[i]))) {
    value = value * 10 + (v[i++] - '0');
    // Stops once the value passes 2147483647, long before a 64-bit long could overflow:
    // 99999999999 ends as 9999999999.
    if (value > 0x7fffffffL) break;
  }
  return negative ? -value : value;
}
}  // namespace

ProfileSnapshot ProfileSnapshot::Load(const std::filesystem::path& file) {
  ProfileSnapshot snap;
  auto bytes = ReadFileBytes(file);
  if (!bytes) return snap;
  std::unordered_map<std::string, bool> sectionsSeen;
  std::string current;
  bool active = false;
  ForEachLine(*bytes, [&](std::string_view text, std::string_view) {
    if (auto name = SectionName(text)) {
      current = SnapshotKey(*name, "");
      // emplace reports false for a name already seen, which switches off the lines up to the next
      // header.
      active = sectionsSeen.emplace(current, true).second;  // only the first section of a name
      return;
    }
    if (!active) return;
    auto k = KeyName(text);
    if (!k) return;
    // current already ends in the line break, so the one SnapshotKey puts first is dropped:
    // "MAIN\n" and "\nNAME" give "MAIN\nNAME", the form the look-ups build.
    std::string key = current + SnapshotKey("", *k).substr(1);
    if (snap.values_.contains(key)) return;  // the first key of a name counts
    // The quotes go before the cut, so they do not count towards the 254 characters.
    snap.values_.emplace(std::move(key), std::string(ValueOf(text).substr(0, kProfileValueLimit)));
  });
  return snap;
}

std::string ProfileSnapshot::GetString(const std::string& section, const std::string& key,
                                       const std::string& defaultValue) const {
  auto it = values_.find(SnapshotKey(section, key));
  return it == values_.end() ? defaultValue : it->second;
}

long ProfileSnapshot::GetInt(const std::string& section, const std::string& key, long defaultValue) const {
  auto it = values_.find(SnapshotKey(section, key));
  return it == values_.end() ? defaultValue : LeadingInt(it->second);
}

std::string GetProfileString(const std::filesystem::path& file, const std::string& section,
                             const std::string& key, const std::string& defaultValue) {
  return ProfileSnapshot::Load(file).GetString(section, key, defaultValue);
}

long GetProfileInt(const std::filesystem::path& file, const std::string& section,
                   const std::string& key, long defaultValue) {
  return ProfileSnapshot::Load(file).GetInt(section, key, defaultValue);
}

bool WriteProfileString(const std::filesystem::path& file, const std::string& section,
                        const std::string& key, const std::string& value) {
  // A missing file counts as empty, so the section header and the entry become its only lines.
  std::string bytes = ReadFileBytes(file).value_or("");
  Located loc = Locate(bytes, section, key);
  std::string entry = key + "=" + value;
  if (loc.key >= 0) {
    // The whole line takes the caller's spelling of the key; only the old terminator is kept.
    loc.lines[static_cast<std::size_t>(loc.key)].text = entry;
  } else if (loc.section >= 0) {
    Line line{entry, "\r\n"};
    auto at = loc.lines.begin() + loc.sectionEnd;
    // A last line without a terminator gets one first; otherwise "y=2" and "z=3" would run
    // together as "y=2z=3".
    if (at != loc.lines.begin() && std::prev(at)->end.empty()) std::prev(at)->end = "\r\n";
    loc.lines.insert(at, line);
  } else {
    if (!loc.lines.empty() && loc.lines.back().end.empty()) loc.lines.back().end = "\r\n";
    loc.lines.push_back({"[" + section + "]", "\r\n"});
    loc.lines.push_back({entry, "\r\n"});
  }
  return WriteFileAtomically(file, Join(loc.lines));
}

bool DeleteProfileKey(const std::filesystem::path& file, const std::string& section,
                      const std::string& key) {
  auto bytes = ReadFileBytes(file);
  if (!bytes) return true;
  Located loc = Locate(*bytes, section, key);
  if (loc.key < 0) return true;
  // Takes out the first line of this name together with its terminator; a later duplicate stays
  // and is the one found next.
  loc.lines.erase(loc.lines.begin() + loc.key);
  return WriteFileAtomically(file, Join(loc.lines));
}

std::vector<std::string> GetProfileKeys(const std::filesystem::path& file, const std::string& section) {
  std::vector<std::string> keys;
  auto bytes = ReadFileBytes(file);
  if (!bytes) return keys;
  enum class Place { Before, Inside, After } place = Place::Before;
  ForEachLine(*bytes, [&](std::string_view text, std::string_view) {
    // The visitor cannot stop ForEachLine, so After makes it pass over the rest, a second section
    // of the same name included.
    if (place == Place::After) return;
    if (auto name = SectionName(text)) {
      if (place == Place::Inside) place = Place::After;
      else if (SameText(*name, section)) place = Place::Inside;
      return;
    }
    if (place != Place::Inside) return;
    if (auto k = KeyName(text)) keys.push_back(std::move(*k));
  });
  return keys;
}

}  // namespace common
