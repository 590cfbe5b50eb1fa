#pragma once
// Appends generated lines to the assembler text held in a LineBuffer.
//
// The buffer holds the editor's lines; the text is those lines joined by
// carriage returns. Most lines are written as CR followed by the line, which
// starts a new last line. The leading comment lines are written as the line
// followed by CR: the text then ends with a CR, so the buffer ends with an
// empty (open) last line, and the next text written without a CR (the first
// line of the program head) fills that open line. A lone CR at the end gives
// the empty last line of the finished program. An empty buffer has no open
// line: the first line written in any form becomes line 0.
#include <string>

#include "veldrano/base/line_buffer.h"

namespace veldrano::compiler {

class AsmOutput {
 public:
  explicit AsmOutput(LineBuffer& buffer) : buffer_(buffer) {}

  // CR & line.
  void Line(const std::string& line) { buffer_.Append(line); }
  // line & CR: the line completes the last line, then a new empty line opens.
  void LineThenCr(const std::string& line) {
    Continue(line);
    buffer_.Append(std::string());
  }
  // line without a CR: continues the last line.
  void Continue(const std::string& line) {
    const std::size_t n = buffer_.Count();
    if (n == 0) buffer_.Append(line);
    else if (!line.empty()) buffer_.Replace(n - 1, buffer_.Get(n - 1) + line);
  }
  // A lone CR.
  void Cr() { buffer_.Append(std::string()); }

  LineBuffer& buffer() { return buffer_; }

 private:
  LineBuffer& buffer_;
};

}  // namespace veldrano::compiler
