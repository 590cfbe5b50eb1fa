/*
 * Checks names against the prefixes reserved for generated code and reads the name a generated
 * line defines in column 1.
 */
#include "veldrano/compiler/core/generated_names.h"

namespace veldrano::compiler {
namespace {

struct NameFamily {
  std::string_view prefix;
  std::string_view next;  // characters that may follow the prefix; empty: any
};

constexpr NameFamily kFamilies[] = {
    {"LABEL", ""},
    {"Label", "0123456789_"},
    {"WREG", "0123456789_"},
};

}  // namespace

bool InGeneratedNameFamily(std::string_view name) {
  for (const NameFamily& family : kFamilies) {
    // A bare Label is no longer than its prefix and stays free; Label7 matches because 7 is in
    // next, while Labels does not.
    if (name.size() <= family.prefix.size() || name.substr(0, family.prefix.size()) != family.prefix) continue;
    if (family.next.empty() || family.next.find(name[family.prefix.size()]) != std::string_view::npos) return true;
  }
  return false;
}

std::string DefinedName(const std::string& line) {
  if (line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == ';' || line[0] == '#') return {};
  return line.substr(0, line.find_first_of(" \t:;"));
}

}  // namespace veldrano::compiler
