#pragma once
// Whether the generated program fits the device's program memory.
#include <cstddef>
#include <string>
#include <vector>

namespace veldrano::compiler {

struct Compiler;
struct ProgramTarget;

// The program words the lines take: from address 0 to the end of the
// highest code item in program memory. Code placed by an ORG at or past the
// end of program memory (EEPROM data, ID words) is not counted.
long ProgramWordsNeeded(const std::vector<std::string>& lines, const ProgramTarget& target, long wordsAvailable);

// The program words of the compile's device.
long ProgramWordsAvailable(const Compiler& c);

// Posts one error when the generated program does not fit; false then.
bool CheckProgramFits(Compiler& c);

// Watches the program while the statements write it. The passes after them
// only add words, so once the lines written so far take more words than the
// device has, the program cannot fit: the watch posts the one error and the
// compile stops there, its work bounded by the device's memory whatever the
// source's length. Looks come at line counts that double, from twice the
// device's words on, so all the looks together cost about two reads of the
// program.
class ProgramSizeWatch {
 public:
  explicit ProgramSizeWatch(Compiler& c);
  // True once the lines so far cannot fit (the error is posted then).
  bool Overflowed();

 private:
  Compiler& c_;
  long available_ = 0;
  std::size_t nextLook_ = 0;
};

}  // namespace veldrano::compiler
