#pragma once
// Whether the generated program fits the device's program memory.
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

}  // namespace veldrano::compiler
