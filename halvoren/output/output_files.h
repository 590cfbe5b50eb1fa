#pragma once
// Where a run's output files are written and how they are committed. Each
// output is written to a temporary file beside its target and renamed over
// the target only when the run commits, so a run that ends early (an error
// that stops it, a signal) leaves no cut file under an output's name. A
// target that the run read, or that is not a regular file, is never
// replaced. What one run may write is bounded: the error file and the
// listing, which grow with the lines read, charge their budget as they write.
#include <cstdint>
#include <string>
#include <vector>

#include "halvoren/output/output_budget.h"
#include "halvoren/output/temporaries.h"

namespace halvoren {

// Bytes one run may write over all its outputs: far beyond any program's
// listing, small enough that a runaway macro cannot fill a disk.
inline constexpr std::uint64_t kOutputByteLimit = std::uint64_t{256} << 20;

class OutputFiles {
 public:
  OutputFiles() = default;
  ~OutputFiles();  // removes what was not committed
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // A new empty temporary file for `target`, where the writer puts the
  // target's bytes; empty when it cannot be created.
  std::string Add(const std::string& target);
  // `target` gets no new contents: its temporary file goes, and at commit an
  // old file under its name is removed as well.
  void Drop(const std::string& target);

  // Bytes in the temporary files so far.
  std::uint64_t BytesWritten() const;
  // A writer was refused a charge, or the files on disk pass the limit.
  bool OverLimit() const { return budget.Exceeded() || BytesWritten() > budget.Limit(); }
  std::uint64_t Limit() const { return budget.Limit(); }
  void SetLimit(std::uint64_t bytes) { budget.SetLimit(bytes); }
  // What the writers of the outputs charge as they write.
  OutputBudget budget{kOutputByteLimit};

  // Why a target kept its old contents.
  struct Refusal {
    std::string target;  // the name as the run was given it
    std::string reason;  // kReadBySource, ...
    // Output file "<target>" not written: it <reason>.
    std::string Message() const { return "Output file \"" + target + "\" not written: it " + reason + "."; }
  };
  static constexpr const char* kReadBySource = "is a file the source read";
  // Empty when `target` may be replaced, else why not: it is one of `inputs`
  // (by identity), or it exists and is not a regular file.
  static std::string RefusalReason(const std::string& target, const std::vector<std::string>& inputs);
  // The written targets that would be refused at commit.
  std::vector<Refusal> Check(const std::vector<std::string>& inputs) const;
  // Renames each temporary file over its target, in the order added, and
  // removes dropped targets. A target that is one of `inputs` (by identity)
  // or exists and is not a regular file keeps what it holds; its temporary
  // file is removed and, unless it was dropped, it is returned.
  std::vector<Refusal> Commit(const std::vector<std::string>& inputs);
  // Removes every temporary file; the targets stay as they were.
  void Discard();

 private:
  struct Entry {
    std::string name;    // as given
    std::string target;  // links resolved
    Temporary work;      // the temporary file, empty once dropped
  };
  Entry* Find(const std::string& target);
  void Release(Entry& e);

  std::vector<Entry> entries_;
};

}  // namespace halvoren
