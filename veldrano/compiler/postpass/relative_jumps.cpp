// First post-pass: "GOTO $+n" / "GOTO $-n" (and the "£" forms) become jumps
// to inserted labels, so later insertions cannot break them. The compiler's
// templates count instruction lines; an ASM statement's jump counts what the
// assembler counts, and one that reaches no instruction is an error at its
// line.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/read_written_program.h"
#include "veldrano/compiler/core/stop_check.h"
#include "veldrano/compiler/postpass/pass_frame.h"
#include "veldrano/compiler/postpass/post_passes.h"
#include "veldrano/compiler/postpass/stretch_passes.h"
#include "veldrano/compiler/core/program_items.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr char kPound = '\xA3';  // "£" in Windows-1252

// A line the compiler's jumps count: an instruction of the core in its
// first word, one line whatever its words; selection directives, which may
// place none, are no instruction lines.
bool IsInstructionLine(CoreWidth core, const AsmStatement& s) {
  return s.label.empty() && InstructionWords(core, s.mnemonic, SelectionWords{0, 0}).value_or(0) > 0;
}

struct RelativeJump {
  char form = '$';               // '$' or the pound sign
  char sign = '+';
  std::optional<long> distance;  // as the assembler reads it; nullopt for no number
  std::string operand;           // as the assembler reads it, without blanks ("$ +2" is "$+2")
  std::string comment;           // the line's comment, from its ";"
};

// Whether a line may hold a relative jump: only such lines are read.
bool MayJumpRelative(std::string_view line) {
  return line.find('$') != std::string_view::npos || line.find(kPound) != std::string_view::npos;
}

bool ReadRelativeJump(const AsmStatement& statement, RelativeJump& jump) {
  // A jump after a label on its line is the assembler's to place.
  if (!statement.label.empty() || statement.mnemonic != "GOTO" || statement.operands.empty()) return false;
  std::string operand = statement.operands[0];
  std::erase_if(operand, [](char ch) { return ch == ' ' || ch == '\t'; });
  if (operand.size() < 2 || (operand[0] != '$' && operand[0] != kPound) || (operand[1] != '+' && operand[1] != '-'))
    return false;
  jump.form = operand[0];
  jump.sign = operand[1];
  jump.distance = AssemblerNumber(std::string_view(operand).substr(2));
  jump.operand = std::move(operand);
  jump.comment = statement.comment;
  return true;
}

// The compiler's own jumps count instruction lines: the n-th instruction
// line after (or before) the jump, lines that are no instructions stepped
// over; the first or last line when the count runs past it. Labels inserted
// by this pass are no instructions either, so the original lines give the
// same target.
// The user's ASM lines count as the assembler places them: a line that
// places code (an instruction after a label, a call of the program's own
// macro, a selection directive) is an instruction line; a macro's body,
// which places none where it stands, is not.
class InstructionLineCount {
 public:
  InstructionLineCount(CoreWidth core, const WrittenProgram& program,
                       const std::function<std::optional<bool>(std::size_t)>& placesCode)
      : ordinal_(program.Size()), userNoCode_(program.Size(), 0) {
    for (std::size_t k = 0; k < program.Size(); ++k) {
      ordinal_[k] = static_cast<long>(at_.size());
      const std::optional<bool> places = placesCode(k);
      userNoCode_[k] = places == false;
      if (places.value_or(IsInstructionLine(core, program.At(k)))) at_.push_back(k);
    }
  }

  // The line the jump's label goes before. The jump at L is itself an
  // instruction line. The user's lines that place no code right above the
  // target (an assembler IF, WHILE or SET opening a block's body) stay
  // below the label, out of the directive's block.
  std::size_t Target(std::size_t L, const RelativeJump& jump) const {
    const long n = jump.distance.value_or(0);
    const long k = ordinal_[L] + (jump.sign == '+' ? n : -n);
    if (k < 0) return 0;
    if (k >= static_cast<long>(at_.size())) return ordinal_.size() - 1;
    std::size_t target = at_[static_cast<std::size_t>(k)];
    while (target > 0 && userNoCode_[target - 1]) --target;
    return target;
  }

 private:
  std::vector<long> ordinal_;     // instruction lines above each line
  std::vector<std::size_t> at_;   // the line of each instruction line
  std::vector<char> userNoCode_;  // the user's lines that place no code
};

// An ASM statement's jump means what the assembler makes of it: "$" is the
// jump's address, counted in program words (bytes on the 18 series) over
// every instruction of the chip by its size, macros by their expansion.
class AssemblerAddresses {
 public:
  AssemblerAddresses(Compiler& c, const ProgramLines& lines) {
    items_ = ReadProgramItems(lines, AssemblerTarget(c));
    itemAt_.assign(lines.size(), kNone);
    for (std::size_t n = 0; n < items_.items.size(); ++n) itemAt_[items_.items[n].line] = n;
  }

  // Where the instruction that starts `offset` address units from the jump
  // at L stands: its line, and its distance into that line's code (an
  // instruction inside a selection directive or a macro's expansion);
  // nullopt where none starts (outside the program, inside an instruction)
  // or where a line of a size not known lies between.
  struct Place {
    std::size_t line = 0;
    long inside = 0;
  };
  std::optional<Place> Target(std::size_t L, long offset) const {
    if (itemAt_[L] == kNone) return std::nullopt;
    const std::optional<InnerStart> at = InstructionAt(items_, itemAt_[L], offset);
    if (!at) return std::nullopt;
    return Place{items_.items[at->item].line, at->offset};
  }

  // A line of a macro's body: its "$" is the address of the instruction
  // where the macro is used, which the assembler knows.
  bool InDefinition(std::size_t L) const { return items_.namesOnly[L] != 0; }

  // Whether the line places code: a macro of a size not known may.
  bool PlacesCode(std::size_t L) const {
    return itemAt_[L] != kNone && (items_.items[itemAt_[L]].words > 0 || !items_.items[itemAt_[L]].sized);
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  ProgramItems items_;
  std::vector<std::size_t> itemAt_;
};

// The distance of an ASM statement's jump as the assembler reads it (its
// default radix is hexadecimal); nullopt for a form it does not take as a
// number ("$+L1-2"), which stays for the assembler. A number too large for
// it is past every program: the largest distance.
std::optional<long> AssemblerDistance(const RelativeJump& jump) {
  if (jump.distance) return jump.distance;
  const std::string_view text = std::string_view(jump.operand).substr(2);
  if (!text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '.') &&
      text.find_first_of("+-*/()<>&|^~! \t") == std::string_view::npos)
    return kAddressLimit;
  return std::nullopt;
}

// The lines with their relative jumps resolved; the same lines when none is.
// `userLines` tells the ASM statements' lines apart (none in a stretch).
ProgramLines Resolved(Compiler& c, const ProgramLines& lines, bool userLines) {
  const bool qor18 = IsQor18Device(c.model.DeviceName);
  std::vector<std::vector<std::string>> labelsBefore(lines.size());
  std::vector<std::string> replaced(lines.size());
  std::vector<char> isReplaced(lines.size(), 0);
  bool changed = false;
  std::optional<InstructionLineCount> counted;
  std::optional<AssemblerAddresses> addresses;
  std::shared_ptr<const WrittenProgram> program;  // read at the first line that may jump

  // `inside`: the target's distance into the code of its line.
  const auto jumpTo = [&](std::size_t L, std::size_t target, const RelativeJump& jump, long inside = 0) {
    const std::string prefix = jump.form == '$' ? "LABEL" : "LABEL_";
    const std::string label = prefix + std::to_string(c.records.LabelCounter);
    ++c.records.LabelCounter;
    labelsBefore[target].push_back(label);
    const std::string operand = inside == 0 ? label : label + "+" + AsmNumber(inside, AsmForm::Offset);
    replaced[L] = "        GOTO    " + operand + (jump.comment.empty() ? "" : " " + jump.comment);
    isReplaced[L] = 1;
    changed = true;
  };

  StopWatch stop(c);
  for (std::size_t L = 0; L < lines.size(); ++L) {
    stop.Tick();
    RelativeJump jump;
    if (!MayJumpRelative(lines[L])) continue;
    if (!program) program = ReadWrittenProgram(c, lines);
    if (!ReadRelativeJump(program->At(L), jump)) continue;
    if (userLines && FromAsmStatement(c, L)) {
      const std::optional<long> distance = AssemblerDistance(jump);
      if (!distance || *distance == 0) continue;
      if (!addresses) addresses.emplace(c, lines);
      if (addresses->InDefinition(L)) continue;
      const auto target = addresses->Target(L, jump.sign == '+' ? *distance : -*distance);
      if (!target) {
        AddProgramLineError(c, L, LoadText(88) + " " + jump.operand);
        continue;
      }
      // A jump to the next or the previous word as the page-select pass re-targets it.
      if (!qor18 && (jump.operand == "$+1" || jump.operand == "$-1")) continue;
      jumpTo(L, target->line, jump, target->inside);
      continue;
    }
    if (jump.distance > 1) {
      if (!counted) {
        if (userLines && !addresses) addresses.emplace(c, lines);
        const auto placesCode = [&](std::size_t k) -> std::optional<bool> {
          if (!userLines || !FromAsmStatement(c, k)) return std::nullopt;
          return addresses->PlacesCode(k);
        };
        counted.emplace(qor18 ? CoreWidth::Bits16 : CoreWidth::Bits14, *program, placesCode);
      }
      jumpTo(L, counted->Target(L, jump), jump);
    } else if (jump.distance == 1 && qor18) {
      replaced[L] = std::string("        bra    $") + jump.sign + "2";
      isReplaced[L] = 1;
      changed = true;
    }
  }
  if (!changed) return lines;

  ProgramLines out;
  out.reserve(lines.size() + 64);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::string& label : labelsBefore[i]) out.push_back(std::move(label));
    out.push_back(isReplaced[i] ? replaced[i] : lines[i]);
  }
  return out;
}

}  // namespace

ProgramLines WithRelativeJumpsResolved(Compiler& c, const ProgramLines& stretch) {
  const int32_t labels = c.records.LabelCounter;
  ProgramLines out = Resolved(c, stretch, false);
  c.records.LabelCounter = labels;
  return out;
}

void ResolveRelativeJumps(Compiler& c) {
  RunGuardedPass(c, "Relative jumps", [&c] {
    const ProgramLines lines = TakeProgramLines(c);
    ProgramLines out = Resolved(c, lines, true);
    if (out != lines) StoreProgramLines(c, std::move(out));
  });
}

}  // namespace veldrano::compiler
