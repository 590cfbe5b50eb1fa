#pragma once
// What the directive modules need of the statement stage: evaluation, the
// emitters, the encoders' view and the dispatcher itself. The assembler
// implements it.
#include <cstdint>
#include <string>
#include <string_view>

namespace halvoren {

namespace encode {
class EncodeContext;
}

class StatementHost {
 public:
  // Evaluates with the current state (relocation as in object mode).
  virtual std::int32_t Evaluate(std::string_view text, bool relocationAllowed = false) = 0;
  // Places a program word or a data byte at the location counter.
  virtual void EmitWord(std::int32_t value) = 0;
  virtual void EmitByte(std::int32_t value) = 0;
  // The encoders' view of the assembly (selection words of the directives).
  virtual encode::EncodeContext& EncoderContext() = 0;
  // Runs the directive `index` of the directive table.
  virtual void DispatchDirective(const std::string& label, const std::string& opcode, int index,
                                 const std::string& operand) = 0;
  // Defines each symbol of a comma-separated list (EXTERN and GLOBAL among them).
  virtual void DefineSymbolList(const std::string& operand, int kind, bool constant,
                                const std::string& prefix = {}) = 0;

 protected:
  ~StatementHost() = default;
};

}  // namespace halvoren
