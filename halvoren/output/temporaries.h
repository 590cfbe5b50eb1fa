#pragma once
// The temporary files and folders of the runs in progress. Every one is made
// through MakeTemporary, which records it, and every file of one is opened
// through OpenTemporaryFile: a signal that ends the process (SIGTERM,
// SIGINT, SIGHUP, each only where the program left the default in place)
// removes them all first. The signal's handler only notes which signal came
// first and wakes a thread of their own, which removes the temporaries while
// no other thread can make, open or forget one, and then ends the process
// with that first signal; a later one finds the process ending.
// A write past the file-size limit fails as on a full disk, rather than
// ending the process with its temporaries still there.
//
// A child made by fork starts with the signals at their default action and
// no thread added, so that a program it runs inherits nothing; it sets up
// its own when it makes a temporary. It never removes its parent's.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace halvoren {

// Installs the handlers and starts the thread that takes the ending
// signals, once in each process, and removes the spool folders of runs that
// were killed (their process has ended). A program calls it first in main;
// the first MakeTemporary calls it otherwise.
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

// Opens a file of a recorded temporary (the temporary file itself or a file
// in a temporary folder) with fopen's `mode`. A file it creates is made while
// the ending signals' thread waits: it is removed with the others, never
// made again once they are gone.
std::FILE* OpenTemporaryFile(const std::filesystem::path& path, const char* mode);

// While one lives, the ending signals' thread waits before it removes the
// temporaries: what is renamed into place meanwhile appears whole, and a
// signal taken then ends the process once the last one is gone. Held by the
// thread that makes and forgets the temporaries.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  bool held_ = false;  // false when an outer one holds them
};

// The spool folders a run makes in the system's temporary folder.
enum class Spool { DebugTables, ObjectSections };

// The start of a spool folder's name: "halvoren-cod", "halvoren-obj".
const char* SpoolPrefix(Spool kind);

// Removes, in the system's temporary folder, the spool folders whose
// process has ended: "<prefix>-<process id>-XXXXXX".
void RemoveSpoolsOfEndedRuns();

// A folder of one run's spool files in the system's temporary folder.
class TemporaryFolder {
 public:
  TemporaryFolder() = default;
  ~TemporaryFolder() { Remove(); }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // A new folder "<prefix>-<process id>-XXXXXX", unless there is one; false
  // when it cannot be made.
  bool Make(Spool kind);
  bool empty() const { return held_.path.empty(); }
  std::filesystem::path path() const { return held_.path; }
  // Removes the folder with what it holds.
  void Remove();

 private:
  Temporary held_;
};

}  // namespace halvoren
