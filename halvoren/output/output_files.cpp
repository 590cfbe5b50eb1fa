/*
 * Carries a run's outputs from temporary files to their targets, or throws them away. Add makes an
 * empty temporary file beside the resolved target and hands its path to the writer; Drop turns an
 * entry into a request to remove the target. Nothing under a target's name changes until Commit
 * walks the entries in order and empties the list. Discard, which the destructor also runs,
 * removes the temporary files still listed, so an object destroyed without a Commit leaves the
 * targets as they were.
 */
#include "halvoren/output/output_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include "common/atomic_write.h"
#include "common/ended_process.h"
#include "common/same_file.h"
#include "halvoren/output/temporaries.h"

namespace halvoren {
namespace {

namespace fs = std::filesystem;

// The tag of this process's temporary files: its number, so that a later run
// can tell the files of a run that was killed.
std::string ProcessTag() { return std::to_string(::getpid()) + "."; }

// Removes what killed runs left beside `target`: temporary files whose
// process is gone.
void RemoveLeftovers(const fs::path& target) {
  const std::string prefix = "." + target.filename().string() + ".";
  std::error_code ec;
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // For target out.hex a leftover could be .out.hex.4121.a1B2c3. Past the prefix .out.hex. the
    // rest is 4121.a1B2c3: the dot is at 4 and 11 - 4 - 1 = 6 characters follow, so the shape
    // fits. It goes only if process 4121 has ended.
    if (name.size() <= prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());  // "<pid>.XXXXXX"
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos || rest.size() - dot - 1 != 6) continue;
    const std::optional<pid_t> pid = common::LeadingProcessNumber(rest, '.');
    if (pid && common::ProcessEnded(*pid)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace

std::string OutputFiles::RefusalReason(const std::string& target, const std::vector<std::string>& inputs) {
  if (common::AnySameFile(inputs, target)) return kReadBySource;
  struct stat info {};
  // A target that does not exist yet fails the stat and may be written. A device such as /dev/null
  // is refused, since a rename would put a plain file in its place.
  if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return "is not a regular file";
  return {};
}

OutputFiles::~OutputFiles() { Discard(); }

std::string OutputFiles::Add(const std::string& target) {
  fs::path resolved = target;
  if (!common::ResolveLinks(resolved)) return {};
  RemoveLeftovers(resolved);
  Temporary work = MakeTemporary([&] {
    std::string name;
    const int fd = common::CreateFileBeside(resolved, name, ProcessTag());
    if (fd < 0) return std::string();
    ::close(fd);
    return name;
  });
  if (work.path.empty()) return {};
  // Messages show the name as given, but the rename needs the resolved one: renaming over a
  // symbolic link replaces the link, not the file behind it.
  entries_.push_back({target, resolved.string(), work});
  return work.path;
}

OutputFiles::Entry* OutputFiles::Find(const std::string& target) {
  fs::path resolved = target;
  common::ResolveLinks(resolved);
  // Searched from the back, so a target added twice yields its latest entry.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (it->target == resolved.string()) return &*it;
  return nullptr;
}

void OutputFiles::Release(Entry& e) {
  if (!e.work.path.empty()) ::unlink(e.work.path.c_str());
  ForgetTemporary(e.work);
}

void OutputFiles::Drop(const std::string& target) {
  if (Entry* e = Find(target)) {
    Release(*e);
    return;
  }
  fs::path resolved = target;
  // A loop of links names no file: nothing behind it goes, nor the link.
  if (!common::ResolveLinks(resolved)) return;
  // An entry without a temporary file stands for a removal, which Commit carries out.
  entries_.push_back({target, resolved.string(), {}});
}

std::uint64_t OutputFiles::BytesWritten() const {
  std::uint64_t total = 0;
  for (const Entry& e : entries_) {
    struct stat info {};
    if (!e.work.path.empty() && ::stat(e.work.path.c_str(), &info) == 0) total += static_cast<std::uint64_t>(info.st_size);
  }
  return total;
}

std::vector<OutputFiles::Refusal> OutputFiles::Check(const std::vector<std::string>& inputs) const {
  std::vector<Refusal> refused;
  for (const Entry& e : entries_)
    if (std::string why = RefusalReason(e.target, inputs); !why.empty() && !e.work.path.empty())
      refused.push_back({e.name, why});
  return refused;
}

std::vector<OutputFiles::Refusal> OutputFiles::Commit(const std::vector<std::string>& inputs) {
  // The outputs of one run appear together: a signal waits until the last
  // is renamed into place.
  const EndingSignalsHeld held;
  std::vector<Refusal> refused;
  for (Entry& e : entries_) {
    if (std::string why = RefusalReason(e.target, inputs); !why.empty()) {
      // A dropped target that is kept loses nothing.
      if (!e.work.path.empty()) refused.push_back({e.name, why});
    } else if (e.work.path.empty()) {
      std::error_code ignored;
      fs::remove(e.target, ignored);
    } else if (::rename(e.work.path.c_str(), e.target.c_str()) == 0) {
      ForgetTemporary(e.work);
    } else {
      refused.push_back({e.name, std::string("cannot be replaced (") + std::strerror(errno) + ")"});
    }
    // After a refusal or a failed rename this deletes the new contents, while the target keeps its
    // old ones.
    Release(e);
  }
  entries_.clear();
  return refused;
}

void OutputFiles::Discard() {
  for (Entry& e : entries_) Release(e);
  entries_.clear();
}

}  // namespace halvoren
