#pragma once
// The source line that a line of the output window's lists names.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace veldrano::ui {

// A line whose number cannot be taken (a number over 32 bits, an assembler
// line with ".asm" and no ":"): the runtime error's number and text.
class LineNumberError : public std::runtime_error {
 public:
  LineNumberError(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// A compiler diagnostic "12 - text": the number before the first "-";
// nullopt when the line holds no "-".
std::optional<int32_t> CompilerLineNumber(const std::string& line);
// The number a compiler diagnostic carries, taken as the text's would be.
int32_t CompilerLineNumber(long number);

// An error-file line "Error[113]   /p/DEMO.ASM 57 : text": the number after
// ".asm" (any case); nullopt when the line does not name an .asm file.
std::optional<int32_t> AssemblerLineNumber(const std::string& line);

}  // namespace veldrano::ui
