#pragma once
// The temporary files and folders of the runs in progress. Every one is made
// through MakeTemporary, which records it: a signal that ends the process
// (SIGTERM, SIGINT, SIGHUP, each only where the program left the default in
// place) removes them all first. The signals are blocked in every thread and
// taken by one thread of their own, which removes the temporaries while no
// other thread can make or forget one, and then ends the process with the
// first signal; a second one finds the process ending. A write past the
// file-size limit fails as on a full disk, rather than ending the process
// with its temporaries still there.
#include <filesystem>
#include <functional>
#include <string>

namespace halvoren {

// Blocks the ending signals in the calling thread, which every thread it
// starts from now on inherits, and starts the thread that takes them. A
// program calls it first in main, before any other thread exists; the first
// MakeTemporary calls it otherwise.
void StartSignalCleanup();

// A temporary made by MakeTemporary: its path, empty when it could not be
// made, and its place in the table of temporaries.
struct Temporary {
  std::string path;
  int slot = -1;
};

// Runs `make`, which makes a file or a folder and returns its path (empty
// when it fails), and records the path before a signal can be taken.
Temporary MakeTemporary(const std::function<std::string()>& make);
// Takes `t` out of the table, once its owner removed or renamed it.
void ForgetTemporary(Temporary& t);

// A folder of one run's spool files in the system's temporary folder.
class TemporaryFolder {
 public:
  TemporaryFolder() = default;
  ~TemporaryFolder() { Remove(); }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // A new folder "<prefix>-XXXXXX", unless there is one; false when it
  // cannot be made.
  bool Make(const char* prefix);
  bool empty() const { return held_.path.empty(); }
  std::filesystem::path path() const { return held_.path; }
  // Removes the folder with what it holds.
  void Remove();

 private:
  Temporary held_;
};

}  // namespace halvoren
