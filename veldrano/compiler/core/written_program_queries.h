#pragma once
// Questions the post-passes ask of the written program beyond its reader's
// own: what a call of the program's own macro leaves of the data bank, and
// whether a label of a line is one that code may be entered at.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "veldrano/compiler/core/written_program.h"

namespace veldrano::compiler {

// The data bank after a line that calls one of the program's macros.
enum class BankAfterMacro {
  Kept,      // the expansion neither writes the bank nor reaches a register of a bank
  Selected,  // the expansion writes the bank itself
  Unknown,   // a label, a jump or a call inside, or a register whose bank is selected in the body
};

// `everyBank`: whether every bank reaches a register by name.
BankAfterMacro BankAfterMacroCall(const WrittenProgram& program, std::size_t line, std::string_view deviceName,
                                  const std::function<bool(const std::string&)>& everyBank);

// Whether a line writes PCL: a computed jump into the lines after it.
bool WritesPcl(const WrittenProgram& program, std::size_t line);

// Whether a line's label is one code can be entered at: not the name of a
// macro, a constant (EQU, SET, =) or a variable of a CBLOCK.
bool IsCodeLabel(const AsmStatement& s);

// The statement of a line that holds a label (there: movwf x), as a line of
// its own without the label.
std::string CodeAfterAsmLabel(const std::string& line, const AsmStatement& s);

}  // namespace veldrano::compiler
