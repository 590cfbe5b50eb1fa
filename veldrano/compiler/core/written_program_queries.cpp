/*
 * Answers questions about single lines of a program already read: what a macro call leaves of the
 * data bank, whether a line writes PCL, and whether and where a label stands before code. For the
 * bank, the call's expansion is judged statement by statement and the worst answer wins, so one
 * doubtful statement decides the whole call. No state is kept between calls.
 */
#include "veldrano/compiler/core/written_program_queries.h"

#include <algorithm>
#include <array>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/assembled_statement.h"
#include "veldrano/compiler/core/bank_rules.h"

namespace veldrano::compiler {
namespace {

// Mnemonics whose label names no place of code.
constexpr std::array<std::string_view, 5> kNamingMnemonics = {"MACRO", "EQU", "SET", "=", "CBLOCK"};

// Relies on the enumerators' order, Kept < Selected < Unknown: Kept with Selected gives Selected,
// and Unknown absorbs both.
BankAfterMacro Worse(BankAfterMacro a, BankAfterMacro b) { return std::max(a, b); }

// A statement of a macro's expansion, its parameters given.
BankAfterMacro BankAfterStatement(const WrittenProgram& program, const AsmStatement& s, std::string_view deviceName,
                                  const std::function<bool(const std::string&)>& everyBank) {
  // Tested first, even for a label alone on its line: code may arrive there from elsewhere with
  // another bank.
  if (!s.label.empty()) return BankAfterMacro::Unknown;
  if (s.mnemonic.empty()) return BankAfterMacro::Kept;
  if (ChangesDataBank(deviceName, s.mnemonic, s.operands)) return BankAfterMacro::Selected;
  const std::optional<InstructionKind> kind = KindOf(program.Core(), s.mnemonic);
  if (!kind) return BankAfterMacro::Kept;  // a directive that writes no bank
  if (kind->flow == Flow::Jump || kind->flow == Flow::Call || kind->flow == Flow::Branch ||
      kind->form == RowForm::SelectingMacro)
    return BankAfterMacro::Unknown;
  // A register the bank pass may select in the body.
  if (ReachesBankedFile(program.Core(), s.mnemonic) && !s.operands.empty()) {
    const std::string name = vb::UCase(std::string(TrimBlanks(s.operands[0])));
    // An offset is dropped to ask about the register itself: "buf + 1" gives "BUF". Without a
    // sign, cut is npos and substr keeps the whole name.
    const std::size_t cut = name.find_first_of("+-");
    if (!everyBank(std::string(TrimBlanks(std::string_view(name).substr(0, cut))))) return BankAfterMacro::Unknown;
  }
  return BankAfterMacro::Kept;
}

// Whether a macro's body holds no line that makes code.
bool EmptyBody(const WrittenProgram& program, const std::string& macro) {
  const auto found = program.Macros().find(macro);
  if (found == program.Macros().end()) return false;
  const auto isMacro = [&program](const std::string& name) { return program.Macros().contains(name); };
  return std::all_of(found->second.begin(), found->second.end(), [&](const std::string& line) {
    const AsmStatement s = AssembledStatement(line, program.Core(), isMacro);
    // A label counts as content, since it could be jumped to; LOCAL only declares names.
    return s.label.empty() && (s.mnemonic.empty() || s.mnemonic == "LOCAL");
  });
}

}  // namespace

BankAfterMacro BankAfterMacroCall(const WrittenProgram& program, std::size_t line, std::string_view deviceName,
                                  const std::function<bool(const std::string&)>& everyBank) {
  if (!program.IsMacroCall(line)) return BankAfterMacro::Kept;
  // The reader's expansion: the arguments given, the macros inside expanded;
  // none for a macro nested too deep or not expanded where it is used.
  const std::vector<AsmStatement> body = program.Expansion(line);
  // An empty expansion may also mean a macro that was not expanded, so only a body proven empty
  // keeps the bank.
  if (body.empty())
    return EmptyBody(program, program.At(line).mnemonic) ? BankAfterMacro::Kept : BankAfterMacro::Unknown;
  BankAfterMacro after = BankAfterMacro::Kept;
  for (const AsmStatement& s : body) after = Worse(after, BankAfterStatement(program, s, deviceName, everyBank));
  return after;
}

bool WritesPcl(const WrittenProgram& program, std::size_t line) {
  // Writes of unknown place are passed over, so false does not prove that PCL stays untouched.
  return std::any_of(program.Writes(line).begin(), program.Writes(line).end(),
                     [](const LineWrite& w) { return !w.unknown && w.name == "PCL"; });
}

bool IsCodeLabel(const AsmStatement& s) {
  if (s.label.empty()) return false;
  // A label alone on its line has an empty mnemonic, matches none of these and so counts as code.
  return std::find(kNamingMnemonics.begin(), kNamingMnemonics.end(), s.mnemonic) == kNamingMnemonics.end();
}

std::string CodeAfterAsmLabel(const std::string& line, const AsmStatement& s) {
  const std::size_t labelAt = s.label.empty() ? std::string::npos : line.find(s.label);
  // For "there: movwf x" cut is 5, then 6 past the colon, leaving "movwf x"; with no label found,
  // the whole line is kept.
  std::size_t cut = labelAt == std::string::npos ? 0 : labelAt + s.label.size();
  if (cut < line.size() && line[cut] == ':') ++cut;
  // The indent keeps the mnemonic out of the first column, where the assembler would read a label.
  return "        " + std::string(TrimBlanks(line.substr(cut)));
}

}  // namespace veldrano::compiler
