#pragma once
// The GLCD sub-commands (token 1 of a GLCD statement) and their generators.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veldrano::compiler {

struct Compiler;

// The statement's tokens, copied before any generator runs: a generator that
// compiles BASIC lines of its own overwrites LineTokens.
using GlcdTokens = std::vector<std::string>;

struct GlcdSubCommand {
  std::string_view name;  // lower case
  int reads;              // the statement's tokens the generator reads, token 0 included
  void (*emit)(Compiler& c, const GlcdTokens& t);
};

std::span<const GlcdSubCommand> GlcdSubCommands();

}  // namespace veldrano::compiler
