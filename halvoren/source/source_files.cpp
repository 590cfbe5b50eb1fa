#include "halvoren/source/source_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "common/regular_file.h"
#include "halvoren/source/text_utils.h"

namespace halvoren {

PhysicalLine SourceFileRecord::ReadLine(std::string& line, std::size_t limit, std::size_t tabSize,
                                        std::vector<TabRun>& tabs) {
  tabs.clear();
  const std::size_t size = text.size();
  const char* first = text.data() + cursor;
  // The line ends at the first CR or LF; the search stops there, so a file
  // without one kind of line end is read in one sweep.
  const std::size_t stop = std::string_view(text).find_first_of("\r\n", cursor);
  std::size_t length = (stop == std::string_view::npos ? size : stop) - cursor;
  std::size_t end = cursor + length;
  if (end < size) end += text[end] == '\r' && end + 1 < size && text[end + 1] == '\n' ? 2 : 1;
  cursor = end;

  const PhysicalLine cut{length > limit, 0};
  length = std::min(length, limit);
  const void* tab = std::memchr(first, '\t', length);
  if (!tab) {
    line.assign(first, length);
    return cut;
  }
  const std::size_t head = static_cast<const char*>(tab) - first;
  line.assign(first, head);
  for (std::size_t i = head; i < length; ++i) {
    if (first[i] == '\t') {
      const std::size_t blanks = tabSize - line.size() % tabSize;
      tabs.push_back({line.size(), blanks});
      line.append(blanks, ' ');
    } else
      line.push_back(first[i]);
  }
  return {cut.cut, line.size() - length};
}

SourceFileRecord& SourceFileList::Add(int number, const std::string& path) {
  auto rec = std::make_unique<SourceFileRecord>();
  rec->number = number;
  rec->path = path;
  rec->upperPath = UpperCase(path);
  // A file in the working directory counts by its bare name, as the caller
  // passes it.
  const std::string cwd = CurrentDirectory();
  const bool inWorkingDirectory = !cwd.empty() && path.rfind(cwd, 0) == 0;
  rec->givenName = UpperCase(inWorkingDirectory ? path.substr(cwd.size()) : path);
  records_.push_back(std::move(rec));
  return *records_.back();
}

const std::string& SourceFileList::FileName(int number) const {
  static const std::string kEmpty;
  for (const auto& r : records_)
    if (r->number == number) return r->path;
  return kEmpty;
}

SourceFileRecord* SourceFileList::Find(int number) {
  for (auto& r : records_)
    if (r->number == number) return r.get();
  return nullptr;
}

SourceFileRecord* SourceFileList::FindByPath(std::string_view path) {
  std::string upper = UpperCase(path);
  for (auto& r : records_)
    if (r->upperPath == upper) return r.get();
  return nullptr;
}

void SourceFileList::ResetLineCounters() {
  for (auto& r : records_) r->linesRead = 0;
}

std::int32_t SourceFileList::TotalLines() const {
  std::int32_t sum = 0;
  for (const auto& r : records_) sum += r->totalLines;
  return sum;
}

std::vector<std::string> SourceFileList::Paths() const {
  std::vector<std::string> paths;
  paths.reserve(records_.size());
  for (const auto& r : records_) paths.push_back(r->path);
  paths.insert(paths.end(), unrecorded_.begin(), unrecorded_.end());
  return paths;
}

int OpenSourceFile(SourceFileRecord& record) {
  record.open = false;
  record.cursor = 0;
  // A folder, a device or a pipe is refused like a file that cannot be
  // opened, without waiting on it.
  int error = 0;
  std::optional<std::string> bytes = common::ReadRegularFile(record.path, error);
  if (!bytes) return error;
  record.text = std::move(*bytes);
  record.open = true;
  return 0;
}

}  // namespace halvoren
