// Third post-pass: "BANKSEL <register>" wherever the data bank changes.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/assembled_statement.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/read_written_program.h"
#include "veldrano/compiler/core/written_program_queries.h"
#include "veldrano/compiler/postpass/array_macro_file.h"
#include "veldrano/compiler/postpass/pass_frame.h"
#include "veldrano/compiler/postpass/post_passes.h"
#include "veldrano/compiler/postpass/stretch_passes.h"
#include "veldrano/compiler/postpass/skip_chain.h"
#include "veldrano/project/texts/text_table.h"

namespace veldrano::compiler {
namespace {

constexpr int kMacroOperandsChecked = 10;

// The bank registers: the 14-bit core's STATUS in each bank and its bank
// bits, the 18 series' BSR and its implemented bits.
constexpr long kStatusOffset = 0x03;
constexpr long kBankOffsetMask = 0x7F;
constexpr int kRp0Bit = 5;
constexpr int kRp1Bit = 6;
constexpr long kBsrAddress = 0xFE0;
constexpr int kBsrBits = 4;

// Skips that test a file register named by their first operand.
bool IsRegisterSkip(std::string_view token) {
  const std::optional<InstructionKind> kind = KindOf(token);
  return kind && kind->flow == Flow::Skip && HasBankedFile(kind->layout);
}

// ",1" after the operands, ahead of a trailing comment.
std::string WithBankedOperand(const std::string& line) {
  std::size_t end = AsmCodeEnd(line);
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  return line.substr(0, end) + ",1" + line.substr(end);
}

// The words the pass reads of a statement (of its text `line`): the label
// when it has one, the mnemonic as written, then each operand's words.
std::vector<std::string> WordsOf(const AsmStatement& s, std::string_view line) {
  std::vector<std::string> words;
  if (!s.label.empty()) {
    words.push_back(s.label);
    words.push_back(s.mnemonic);
  } else {
    const std::size_t start = std::min(line.find_first_not_of(" \t"), line.size());
    words.emplace_back(line.substr(start, s.mnemonic.size()));
  }
  for (const std::string& operand : s.operands)
    for (WordSpan w = NextWord(operand, 0); w.length > 0; w = NextWord(operand, w.start + w.length))
      words.push_back(operand.substr(w.start, w.length));
  // The pass reads a fixed number of words; those past the line are empty.
  if (words.size() <= kMacroOperandsChecked) words.resize(kMacroOperandsChecked + 1);
  return words;
}

bool LabelBetween(const ProgramLines& lines, long from, long to, CoreWidth core, const MacroNameTest& isMacro) {
  for (long k = from + 1; k < to; ++k)
    if (IsCodeLabel(AssembledStatement(lines[static_cast<std::size_t>(k)], core, isMacro))) return true;
  return false;
}

// Whether a write may change the data bank: a write the reader cannot
// place, or one at the bank register's address (STATUS in each bank, BSR),
// of the whole register or of a bank bit.
bool MayChangeBank(const LineWrite& w, CoreWidth core) {
  if (w.kind == WriteKind::None) return false;
  const bool wide = core == CoreWidth::Bits16;
  if (!w.unknown) {
    if (w.address < 0) return false;
    const bool bankRegister = wide ? w.address == kBsrAddress : (w.address & kBankOffsetMask) == kStatusOffset;
    if (!bankRegister) return false;
  }
  if (w.kind == WriteKind::Whole || w.bit < 0) return true;
  return wide ? w.bit < kBsrBits : (w.bit == kRp0Bit || w.bit == kRp1Bit);
}

class BankSelectPass {
 public:
  // A quiet pass reports neither progress nor errors: it only foretells the
  // selections of a stretch of code.
  explicit BankSelectPass(Compiler& c, bool quiet = false)
      : c_(c), places_(c), progress_(c, LoadText(503)), quiet_(quiet) {}

  void Run() {
    const ProgramLines lines = TakeProgramLines(c_);
    const std::size_t start = StartLine(lines);
    if (start >= lines.size()) return;
    StoreProgramLines(c_, Apply(lines, start));
  }

  // The lines with their selections; lines before `start` are kept as they are.
  ProgramLines Apply(const ProgramLines& lines, std::size_t start) {
    ProgramLines out(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(start));
    out.reserve(lines.size() + lines.size() / 4);
    // The register map places what a pointer loaded by a name reaches.
    const std::shared_ptr<const WrittenProgram> reading = ReadWrittenProgram(c_, lines);
    const WrittenProgram& program = *reading;
    isMacro_ = [&program](const std::string& name) { return program.Macros().contains(name); };
    macros_ = &program.Macros();
    bool inCblock = false;
    std::optional<Saved> outsideMacro;  // the walk's state at a macro definition
    for (std::size_t i = start; i < lines.size(); ++i) {
      if (c_.AbortRequested()) {
        out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
        break;
      }
      const AsmStatement& s = program.At(i);
      const bool user = !quiet_ && FromAsmStatement(c_, i);
      // A macro's definition places no code where it stands: its body starts
      // in a bank not known, and the code after the definition goes on in
      // the bank before it.
      if (s.mnemonic == "MACRO" && !s.label.empty() && !outsideMacro) {
        outsideMacro = Saved{passBank_, bankForgotten_, userSelected_};
        bankForgotten_ = true;
        userSelected_ = false;
        out.push_back(lines[i]);
        continue;
      }
      if (outsideMacro && s.mnemonic == "ENDM") {
        passBank_ = outsideMacro->passBank;
        bankForgotten_ = outsideMacro->bankForgotten;
        userSelected_ = outsideMacro->userSelected;
        outsideMacro.reset();
        out.push_back(lines[i]);
        continue;
      }
      if (s.mnemonic == "CBLOCK") inCblock = true;
      if (inCblock) {
        if (s.mnemonic == "ENDC") inCblock = false;
        out.push_back(lines[i]);
        continue;
      }
      // Code may be entered at any label with another bank; the label the
      // walk starts at is entered only by the vector's jump, in the bank the
      // walk starts with.
      const bool labelled = IsCodeLabel(s) && i != start;
      if (labelled) bankForgotten_ = true;
      // The user's ASM lines keep the bank the user selects; the compiler's
      // line after them selects its own again.
      if (!user) userSelected_ = false;
      if (labelled && user && !s.mnemonic.empty()) {
        HandleLabelledUserLine(out, lines[i], s, i);
      } else {
        out.push_back(lines[i]);
        HandleLine(out, s, WordsOf(s, lines[i]), i, user);
      }
      if (user) AfterUserLine(program, i, s);
      const long written = static_cast<long>(out.size()) - 1;
      if (!quiet_) progress_.ReportThenCount(written, written + static_cast<long>(lines.size() - i));
    }
    isMacro_ = {};
    macros_ = nullptr;
    return out;
  }

  // Code entered by a jump: the bank it arrives with is unknown.
  void ForgetBank() { bankForgotten_ = true; }

 private:
  struct Saved {
    int passBank = 0;
    bool bankForgotten = false;
    bool userSelected = false;
  };

  // The bank after the user's line: its own bank write, or the macro it
  // calls; a write the reader cannot place, or one through a pointer at
  // the bank register, may change the bank.
  void AfterUserLine(const WrittenProgram& program, std::size_t i, const AsmStatement& s) {
    if (ChangesDataBank(c_.model.DeviceName, s.mnemonic, s.operands)) {
      bankForgotten_ = true;
      userSelected_ = true;
      return;
    }
    for (const LineWrite& w : program.Writes(i))
      if (MayChangeBank(w, Core())) bankForgotten_ = true;
    if (!program.IsMacroCall(i)) return;
    // The program check reads the bank after a macro of the program as not
    // known, even where the expansion keeps it (a nop, a literal, an IF not
    // taken, a skip at its end): the compiler's next line selects its own.
    const auto everyBank = [this](const std::string& name) { return places_.ReachedFromEveryBank(name); };
    if (BankAfterMacroCall(program, i, c_.model.DeviceName, everyBank) == BankAfterMacro::Selected) userSelected_ = true;
    bankForgotten_ = true;
  }

  // The user's line that holds a label and a statement (there: movwf x): a
  // selection its statement needs goes below the label, which keeps a line
  // of its own.
  void HandleLabelledUserLine(ProgramLines& out, const std::string& line, const AsmStatement& s, std::size_t at) {
    const std::string statement = CodeAfterAsmLabel(line, s);
    AsmStatement code = s;
    code.label.clear();
    out.push_back(statement);
    const std::size_t before = out.size();
    HandleLine(out, code, WordsOf(code, statement), at, true);
    if (out.size() == before) {
      out.back() = line;  // no selection: the line stays as written
      return;
    }
    // The label on a line of its own, above the selection when it stands
    // right above the statement.
    const bool selectedHere = out.size() >= 2 && out[out.size() - 2].rfind("        BANKSEL ", 0) == 0;
    out.insert(out.end() - (selectedHere ? 2 : 1), s.label + ":");
  }

  // Work starts after the reset-vector mark, or after the interrupt vector's
  // jump when interrupts are used and the program has their handler.
  std::size_t StartLine(const ProgramLines& lines) const {
    const auto after = [&](const char* mark) {
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (vb::UCase(lines[i]).find(mark) != std::string::npos) return i + 1;
      return lines.size();
    };
    if (c_.model.AnyInterruptEnabled) {
      if (const std::size_t start = after("HIGH_INT"); start < lines.size()) return start;
    }
    return after("LABELLIST");
  }

  // An array macro ends in the bank of its work register, whatever its operands.
  bool HasMacroBankOperand(const std::vector<std::string>& tokens) {
    if (tokens[0].find('@') == std::string::npos) return false;
    if (IsArrayMacroName(tokens[0])) return true;
    for (int k = 1; k <= kMacroOperandsChecked; ++k) {
      const std::string& operand = tokens[static_cast<std::size_t>(k)];
      if (!operand.empty() && places_.NeedsBankSwitch(passBank_, operand)) return true;
    }
    return false;
  }

  // Whether the user's ASM line reaches its register without a selection:
  // after the user's own bank write, a register that every bank reaches, or
  // an 18-series access operand of 0.
  bool UserLineKeepsBank(const AsmStatement& statement, const std::string& name) {
    if (userSelected_ || places_.ReachedFromEveryBank(name)) return true;
    return WritesAccess(statement);
  }

  // An 18-series line with its access operand written as 0: it needs no bank.
  bool WritesAccess(const AsmStatement& statement) {
    return AccessOperand(Core(), statement.mnemonic, statement.operands) == 0;
  }

  CoreWidth Core() const { return c_.model.device.AccessBankSplit > 0 ? CoreWidth::Bits16 : CoreWidth::Bits14; }

  // ",1" unless the instruction takes no access operand or has it written.
  bool NeedsBankedOperand(const AsmStatement& statement) const {
    if (c_.model.device.AccessBankSplit <= 0) return false;
    return TakesAccessOperand(Core(), statement.mnemonic) &&
           !AccessOperandWritten(Core(), statement.mnemonic, statement.operands);
  }

  // The line just pushed onto `out`, line `at` of the program as taken, its
  // statement and words; `user` for the user's own ASM line.
  void HandleLine(ProgramLines& out, const AsmStatement& s, const std::vector<std::string>& tokens, std::size_t at,
                  bool user) {
    const std::string& t0 = tokens[0];
    const std::string& t1 = tokens[1];
    if (IsFlowInstruction(t0) || HasMacroBankOperand(tokens)) {
      bankForgotten_ = true;
      return;
    }
    if (!IsFileRegisterInstruction(c_.model.DeviceName, t0)) return;
    const std::optional<RegisterPlaces::Place> place = places_.Find(t1);
    if (!place) return;
    if (!places_.NeedsBankSwitch(passBank_, t1) && !bankForgotten_) return;
    if (user ? UserLineKeepsBank(s, t1) : WritesAccess(s)) return;

    const long p = static_cast<long>(out.size()) - 1;
    long top = p;
    bool labelInChain = false;
    if (PrecededBySkip(out, p, Core(), isMacro_, macros_)) {
      top = SkipChainTop(out, p, Core(), isMacro_, macros_);
      // A label between the skips and the line is also reached by jumps that
      // pass over a BANKSEL above the skips: access RAM is then addressed
      // without the bank, which every path reaches.
      labelInChain = LabelBetween(out, top, p, Core(), isMacro_);
      if (labelInChain && places_.InAccessRam(t1)) return;
      CheckSkipsKeepTheirBank(out, top, p, place->bank, at);
    }
    if (NeedsBankedOperand(s)) out.back() = WithBankedOperand(out.back());
    out.insert(out.begin() + top, "        BANKSEL " + t1);
    // The jumps to that label bring the bank they had: the next access selects again.
    bankForgotten_ = labelInChain;
    passBank_ = place->bank;
  }

  // A skip moved below the new BANKSEL must still reach its register; the
  // error goes to the BASIC line of the guarded line, program line `at`.
  void CheckSkipsKeepTheirBank(const ProgramLines& out, long from, long to, int bank, std::size_t at) {
    const ProgramLines chain(out.begin() + from, out.begin() + to);
    const std::shared_ptr<const WrittenProgram> program = ReadWrittenProgram(c_, chain);
    for (std::size_t k = 0; k < chain.size(); ++k) {
      const std::string& line = chain[k];
      const std::vector<std::string> tokens = WordsOf(program->At(k), line);
      if (!IsRegisterSkip(tokens[0]) || !places_.Find(tokens[1])) continue;
      if (!places_.NeedsBankSwitch(bank, tokens[1]) || quiet_) continue;
      AddProgramLineError(c_, at,
                          "the bank selection above this skip changes the bank it tests: " +
                              std::string(TrimBlanks(line)));
    }
  }

  Compiler& c_;
  RegisterPlaces places_;
  PassProgress progress_;
  bool quiet_ = false;
  int passBank_ = 0;
  bool bankForgotten_ = false;
  bool userSelected_ = false;  // the user's ASM lines since their own bank write
  MacroNameTest isMacro_;      // the program's macros, while Apply runs
  const MacroDefinitions* macros_ = nullptr;  // and their definitions
};

}  // namespace

ProgramLines WithBankSelects(Compiler& c, const ProgramLines& stretch) {
  if (c.model.device.BankSelectInstructions == 0) return stretch;
  BankSelectPass pass(c, true);
  pass.ForgetBank();
  return pass.Apply(stretch, 0);
}

void InsertBankSelects(Compiler& c) {
  if (c.model.device.BankSelectInstructions == 0) return;
  RunGuardedPass(c, "Bank selection", [&c] { BankSelectPass(c).Run(); });
}

}  // namespace veldrano::compiler
