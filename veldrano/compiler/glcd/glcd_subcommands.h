#pragma once
// The GLCD sub-commands (token 1 of a GLCD statement) and their generators.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veldrano/compiler/plans/operand_places.h"

namespace veldrano::compiler {

struct Compiler;

struct GlcdSubCommand {
  std::string_view name;  // upper case
  int reads;              // the statement's tokens the generator reads, token 0 included
  void (*emit)(Compiler& c);  // takes the operands read; a generator that compiles lines of its own reads them first
  std::vector<Operand> operands = {};  // what each operand place takes (the sub-command's word aside)
};

std::span<const GlcdSubCommand> GlcdSubCommands();

// The display's size: columns 0..127, lines of pixels 0..63, text lines 0..7.
inline constexpr int64_t kGlcdLastColumn = 127;
inline constexpr int64_t kGlcdLastLine = 63;
inline constexpr int64_t kGlcdLastTextLine = 7;

// A column or a line of the display at `token`: a variable, or a literal
// within the display (61 past it).
Operand GlcdColumnAt(int token);
Operand GlcdLineAt(int token, int64_t last = kGlcdLastLine);

}  // namespace veldrano::compiler
