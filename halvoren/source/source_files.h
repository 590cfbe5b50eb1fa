#pragma once
// Every source file of the run with its number (0 = main source), its path,
// its text in memory with a read cursor, and its line counts.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace halvoren {

// What reading a physical line found: whether it was cut at the limit, and
// the blanks its tabs added beyond the one character each is written as.
struct PhysicalLine {
  bool cut = false;
  std::size_t tabBlanks = 0;
};

// Where a tab stood in a line with its tabs expanded: the first of its
// blanks, and how many it filled.
struct TabRun {
  std::size_t at = 0;
  std::size_t blanks = 0;
};

struct SourceFileRecord {
  int number = 0;
  std::string path;       // as opened
  std::string upperPath;  // for finding a record by path case-blind
  // The name relative to the working directory when the file lies there;
  // the debug file's 62-character limit applies to it.
  std::string givenName;
  std::string text;       // whole file
  bool open = false;
  std::size_t cursor = 0;
  std::int32_t linesRead = 0;   // a file may hold more than 65535 lines
  std::int32_t totalLines = 0;

  bool AtEnd() const { return !open || cursor >= text.size(); }
  // Next physical line: ends at LF, CR LF or CR; cut at `limit` characters
  // as written, a tab counting one; then tabs expanded to the next multiple
  // of `tabSize`, each tab's blanks noted in `tabs`.
  PhysicalLine ReadLine(std::string& line, std::size_t limit, std::size_t tabSize, std::vector<TabRun>& tabs);
};

class SourceFileList {
 public:
  SourceFileRecord& Add(int number, const std::string& path);
  const std::string& FileName(int number) const;  // the path as opened, or empty
  SourceFileRecord* Find(int number);
  SourceFileRecord* FindByPath(std::string_view path);
  void ResetLineCounters();
  std::int32_t TotalLines() const;
  // A file the source names in pass 2 only: it gets no record and is not
  // read, but it counts among the run's inputs all the same.
  void AddUnrecorded(const std::string& path) { unrecorded_.push_back(path); }
  // The paths of the files the source names in this run, as opened.
  std::vector<std::string> Paths() const;
  void Clear() {
    records_.clear();
    unrecorded_.clear();
  }
  std::size_t Count() const { return records_.size(); }

 private:
  std::vector<std::unique_ptr<SourceFileRecord>> records_;
  std::vector<std::string> unrecorded_;
};

// Loads a file into the record. A folder or other non-regular file cannot be
// opened (EISDIR, EACCES). Returns the errno-style code on failure (0 on success).
int OpenSourceFile(SourceFileRecord& record);

}  // namespace halvoren
