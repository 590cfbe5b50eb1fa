#pragma once
// The BASIC line that produced each line of the generated program. The
// compile notes it while the statements write their code; the passes that
// rewrite the program carry it over to the lines they keep, insert or
// expand. -1 marks a line that no statement wrote (the skeleton, routines).
#include <cstddef>
#include <string>
#include <vector>

namespace veldrano::compiler {

class AsmLineOrigins {
 public:
  // Lines past those noted so far take `sourceLine`; lines the buffer lost
  // (a statement may take back what it wrote) are dropped.
  void Sync(std::size_t lineCount, long sourceLine);
  // Carries the origins of `before` over to `after`, the same program
  // rewritten: kept lines keep theirs, inserted and expanded lines take that
  // of the kept line they stand beside.
  void Realign(const std::vector<std::string>& before, const std::vector<std::string>& after);
  // Marks the line that an ASM statement wrote with the user's own text; a
  // rewrite in place keeps the mark, lines a pass inserts have none.
  void MarkUserText(std::size_t line);
  // -1 outside the noted lines.
  long At(std::size_t line) const { return line < origins_.size() ? origins_[line] : -1; }
  bool UserText(std::size_t line) const { return line < userText_.size() && userText_[line]; }
  const std::vector<long>& All() const { return origins_; }
  void Clear() {
    origins_.clear();
    userText_.clear();
  }

 private:
  std::vector<long> origins_;
  std::vector<char> userText_;
};

}  // namespace veldrano::compiler
