// Last post-pass, 18-series devices only: the pseudo-instructions of the
// instruction table (the skips and CLRW) become real instructions, and the
// 14-bit rotates call the RLF/RRF macros of the program head.
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <string_view>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/stop_check.h"
#include "veldrano/compiler/postpass/pass_frame.h"
#include "veldrano/compiler/postpass/post_passes.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

struct PseudoOp {
  std::string_view name;      // lower case
  std::string_view bit;       // tested bit, empty for CLRW
  std::string_view mnemonic;  // bit test
  std::string_view errorWord;
};

constexpr std::array<PseudoOp, 5> kPseudoOps = {{
    {"skpz", "z", "btfss", " Error btfss "},
    {"skpnz", "z", "btfsc", " Error btfsc "},
    {"skpc", "c", "btfss", " Error btfss "},
    {"skpnc", "c", "btfsc", " Error btfsc "},
    {"clrw", "", "", ""},
}};

// "<register>,<bit>" of a device bit, looked up once per pass.
class BitOperands {
 public:
  explicit BitOperands(Compiler& c) : c_(c) {}
  const std::optional<std::string>& Of(std::string_view bit) {
    std::optional<std::string>& slot = bit == "z" ? z_ : c_bit_;
    bool& done = bit == "z" ? zDone_ : cDone_;
    if (!done) {
      done = true;
      SymbolLookupContext lookup = c_.Lookup();
      if (FindBitSymbol(lookup, bit, "")) {
        const FoundRegister& found = c_.model.device.FoundRegister;
        if (RegisterMap::InRange(found.Bank, found.Address)) {
          const std::string& reg = c_.model.device.RegisterMap(found.Bank, found.Address, 0).RegisterName;
          if (!reg.empty()) slot = reg + "," + std::to_string(found.Bit);
        }
      }
    }
    return slot;
  }

 private:
  Compiler& c_;
  std::optional<std::string> z_, c_bit_;
  bool zDone_ = false, cDone_ = false;
};

// The head's macros over one file instruction (RLF, RRF) written in any case
// become their names, which the assembler looks up with their case. Label
// lines stay.
bool CallRotateMacro(std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == 0 || start == std::string::npos) return false;
  const std::size_t end = line.find_first_of(" \t", start);
  const std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const std::optional<InstructionKind> kind = KindOf(CoreWidth::Bits16, word);
  if (!kind || kind->form != RowForm::FileMacro || word == vb::UCase(word)) return false;
  for (std::size_t i = start; i < start + word.size(); ++i)
    if (line[i] >= 'a' && line[i] <= 'z') line[i] = static_cast<char>(line[i] - 'a' + 'A');
  return true;
}

void Rewrite(Compiler& c) {
  ProgramLines lines = TakeProgramLines(c);
  BitOperands bits(c);
  ProgramLines out;
  out.reserve(lines.size());
  bool changed = false;
  StopWatch stop(c);
  for (std::size_t at = 0; at < lines.size(); ++at) {
    stop.Tick();
    std::string& line = lines[at];
    const std::string m = vb::LCase(FirstAsmToken(line));
    const PseudoOp* op = nullptr;
    const std::optional<InstructionKind> kind = KindOf(CoreWidth::Bits16, m);
    if (kind && kind->form == RowForm::Pseudo) {
      for (const PseudoOp& candidate : kPseudoOps) {
        if (m == candidate.name) op = &candidate;
      }
      if (op == nullptr) throw std::logic_error("no rewrite of the pseudo-instruction " + m);
    }
    if (op == nullptr) {
      if (CallRotateMacro(line)) changed = true;
      out.push_back(std::move(line));
      continue;
    }
    changed = true;
    if (op->bit.empty()) {
      out.push_back("        clrf    WREG");
      continue;
    }
    const std::optional<std::string>& operand = bits.Of(op->bit);
    if (operand) {
      std::string text = "        " + std::string(op->mnemonic);
      text.resize(16, ' ');
      out.push_back(text + *operand);
    } else {
      // The device has no such bit: the line is dropped and the build stops.
      AddProgramLineError(c, at, LoadText(259) + std::string(op->errorWord) + std::string(op->bit));
    }
  }
  if (changed) StoreProgramLines(c, std::move(out));
}

}  // namespace

void ExpandQor18PseudoOps(Compiler& c) {
  RunGuardedPass(c, "Pseudo-instruction rewrite", [&c] { Rewrite(c); });
}

}  // namespace veldrano::compiler
