#pragma once
// Run-time errors that end a run; the shell shows their text.
#include <stdexcept>
#include <string>

namespace halvoren {

// An input/output failure with its code in the IoErrorText numbering.
class IoError : public std::runtime_error {
 public:
  explicit IoError(int code) : std::runtime_error("I/O error " + std::to_string(code)), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The IoErrorText code of an errno value.
int IoCodeFromErrno(int err);

}  // namespace halvoren
