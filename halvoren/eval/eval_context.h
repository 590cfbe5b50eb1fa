#pragma once
// What the symbol table and the expression evaluator ask of the rest of the
// assembler: whether a word is a mnemonic or directive, and the name of the
// open object section.
#include <string>
#include <string_view>

namespace halvoren {

class EvalContext {
 public:
  virtual ~EvalContext() = default;

  // A word is, compared case-blind, an instruction or special mnemonic of
  // the selected core or a directive name (the strict name test).
  virtual bool IsReservedOpcode(std::string_view word) const = 0;
  // The open object section's name, empty without one ("$" in a section
  // becomes a label of it).
  virtual std::string SectionName() const = 0;
};

}  // namespace halvoren
