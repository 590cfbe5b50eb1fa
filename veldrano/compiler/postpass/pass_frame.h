#pragma once
// What the post-passes share: the program's lines taken out of the line
// buffer and written back in one go, progress every hundredth of the lines,
// and the guard that turns a failure inside a pass into a counted error.
#include <functional>
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

using ProgramLines = std::vector<std::string>;

// A copy of the generated program's lines.
ProgramLines TakeProgramLines(Compiler& c);
// Replaces the generated program by `lines`; each line keeps the BASIC line
// it came from.
void StoreProgramLines(Compiler& c, ProgramLines&& lines);

// A counted error at the BASIC line that produced line `programLine` of the
// program as it stands before the running pass stores its lines.
void AddProgramLineError(Compiler& c, std::size_t programLine, const std::string& text);

// Reports line `index` of `count` with the caption once at least one
// hundredth of the lines went by since the last report.
class PassProgress {
 public:
  PassProgress(Compiler& c, std::string caption) : c_(c), caption_(std::move(caption)) {}
  // The count grows first, then the test.
  void CountThenReport(long index, long count);
  // The test first (index below count), then the count grows.
  void ReportThenCount(long index, long count);

 private:
  void Report(long index, long count);
  Compiler& c_;
  std::string caption_;
  long sinceReport_ = 0;
};

// Runs one pass; a failure inside it posts "<pass name>: <what>" as a
// compile error (a stop of the build passes through). Passes store their lines only at their end, so a failed
// pass leaves the program as it was.
void RunGuardedPass(Compiler& c, const char* passName, const std::function<void()>& pass);

}  // namespace veldrano::compiler
