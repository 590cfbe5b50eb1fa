#pragma once
// What a window that watches an assembly receives: a call after each line
// (it may stop the run through UserAbort and FatalStop) and the progress of
// the file being read in pass 2.
#include <string>

namespace halvoren {

class AssemblyObserver {
 public:
  virtual ~AssemblyObserver() = default;
  virtual void LineDone() = 0;
  // `name` without directory; `percent` of its lines read.
  virtual void FileProgress(const std::string& name, int percent) = 0;
};

}  // namespace halvoren
