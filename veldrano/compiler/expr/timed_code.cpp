#include "veldrano/compiler/expr/timed_code.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/diagnostics.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/table_read_macro.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/device/device_memory_tables.h"

namespace veldrano::compiler {
namespace {

// The second writing has the selections of the first: the delays, which
// alone change between writings, leave the bank unknown behind them.
constexpr int kMostRounds = 3;

// The register map as the bank pass sees it: the compile names the mirrors
// of the program's variables just before that pass. Put back at the end.
class MirrorsNamed {
 public:
  explicit MirrorsNamed(DeviceRecords& d) : d_(d), map_(d.RegisterMap), freeCells_(d.FreeCellCount) {
    ResolveMirrorRegisters(d_);
  }
  ~MirrorsNamed() {
    d_.RegisterMap = std::move(map_);
    d_.FreeCellCount = freeCells_;
  }
  MirrorsNamed(const MirrorsNamed&) = delete;
  MirrorsNamed& operator=(const MirrorsNamed&) = delete;

 private:
  DeviceRecords& d_;
  RegisterMap map_;
  int32_t freeCells_;
};

CoreWidth CoreOf(const Compiler& c) {
  return IsQor18Device(c.model.DeviceName) ? CoreWidth::Bits16 : CoreWidth::Bits14;
}

}  // namespace

// A label of the relative-jump pass: in column 1, and not the stretch's own line.
bool IsInsertedLabel(const std::string& line, const std::string& own) {
  return !line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != ';' && line != own;
}

std::vector<int> SelectionCyclesAbove(Compiler& c, const ProgramLines& stretch) {
  const DeviceRecords& d = c.model.device;
  std::vector<int> above(stretch.size() + 1, 0);
  ProgramLines assembled;
  {
    const MirrorsNamed mirrors(c.model.device);
    assembled = WithPageSelects(c, WithBankSelects(c, WithRelativeJumpsResolved(c, stretch)));
  }
  std::size_t line = 0;
  for (const std::string& l : assembled) {
    const std::string first = vb::UCase(FirstAsmToken(l));
    if (first == "BANKSEL") above[line] += d.BankSelectInstructions;
    else if (first == "PAGESEL") above[line] += d.PageSelectInstructions;
    else if (line < stretch.size() && IsInsertedLabel(l, stretch[line])) continue;
    else if (line < stretch.size()) ++line;
  }
  above.resize(stretch.size());
  return above;
}

CycleCounter CyclesOf(Compiler& c) {
  const DeviceRecords& d = c.model.device;
  // Each definition with the page selections that the page pass puts into it.
  MacroDefinitions macros = MacroDefinitionsIn(TableReadMacros(c));
  for (auto& definition : macros) {
    std::vector<std::string>& body = definition.second;
    const std::string label = "LABEL_Table_Read";
    ProgramLines stretch = {label};
    stretch.insert(stretch.end(), body.begin(), body.end());
    body.clear();
    for (const std::string& line : WithPageSelects(c, stretch))
      if (line != label) body.push_back(line);
  }
  return CycleCounter(CoreOf(c), SelectionWords{d.BankSelectInstructions, d.PageSelectInstructions}, std::move(macros));
}

CycleCounter CyclesOf(Compiler& c, const std::vector<std::string>& program) {
  const DeviceRecords& d = c.model.device;
  return CycleCounter(CoreOf(c), SelectionWords{d.BankSelectInstructions, d.PageSelectInstructions},
                    MacroDefinitionsIn(program));
}

int InstructionCycles(Compiler& c, std::string_view mnemonic) {
  if (!IsHeadMacro(CoreOf(c), mnemonic)) return CyclesOf(c, {}).Through(mnemonic);
  return CyclesOf(c).Through(mnemonic);
}

TimedStretch::TimedStretch(Compiler& c, std::vector<int> selections)
    : c_(c), first_(c.io.asmText.Count()), selections_(std::move(selections)) {
  parts_.emplace_back(first_, 0);
}

void TimedStretch::Part(int part) { parts_.emplace_back(c_.io.asmText.Count(), part); }

// A nop and a label close the delay: the bank is unknown after them and no
// skip is seen above them, whatever the delay's shape (loops, jumps, which
// the 18-series writes as branches, or nops), so the selections outside the
// delays do not change when a delay grows or shrinks.
void TimedStretch::Delay(int64_t cycles) {
  const std::size_t from = c_.io.asmText.Count();
  if (cycles >= 2) EmitDelay(c_, SureDelay(c_, static_cast<int32_t>(cycles - 1)), false);  // its plan passed it
  if (cycles >= 1) c_.out.Line(AsmInstruction("nop", ""));
  c_.out.Line("LABEL_" + std::to_string(c_.records.LabelCounter));
  c_.records.LabelCounter += 1;
  delays_.emplace_back(from, c_.io.asmText.Count());
}

std::vector<int> TimedStretch::Found() const {
  const LineBuffer& text = c_.io.asmText;
  ProgramLines stretch;
  for (std::size_t i = first_; i < text.Count(); ++i) stretch.push_back(text.Get(i));
  const std::vector<int> above = SelectionCyclesAbove(c_, stretch);
  std::vector<int> found(selections_.size(), 0);
  std::size_t part = 0;
  for (std::size_t k = 0; k < above.size(); ++k) {
    const std::size_t line = first_ + k;
    while (part + 1 < parts_.size() && parts_[part + 1].first <= line) ++part;
    const bool inDelay = std::any_of(delays_.begin(), delays_.end(),
                                     [&](const auto& d) { return d.first <= line && line < d.second; });
    if (!inDelay) found[static_cast<std::size_t>(parts_[part].second)] += above[k];
  }
  return found;
}

void WriteTimedStretch(Compiler& c, int parts, const std::function<void(TimedStretch&)>& write) {
  const CompilerRecords saved = c.records;
  const std::size_t first = c.io.asmText.Count();
  std::vector<int> selections(static_cast<std::size_t>(parts), 0);
  for (int round = 1;; ++round) {
    TimedStretch stretch(c, selections);
    write(stretch);
    const std::vector<int> found = stretch.Found();
    // An error is posted once; the stretch stays as it is then.
    if (found == selections || c.records.ErrorCount != saved.ErrorCount) return;
    if (round == kMostRounds) throw GeneratorDefect("a timed stretch whose selections do not settle");
    selections = found;
    while (c.io.asmText.Count() > first) c.io.asmText.DeleteAt(c.io.asmText.Count() - 1);
    c.records = saved;
  }
}

}  // namespace veldrano::compiler
