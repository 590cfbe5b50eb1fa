/*
 * Finds the cycles that inserted bank and page selections add to timed code, and writes that code.
 * A caller's description of a stretch is run against a StretchSink: StretchSelections gathers its
 * lines as values and puts them through the passes, while WriteStretch sends them to the program.
 * Measuring leaves the label counter in the records alone, so a write that follows directly starts
 * from the same label number. The CyclesOf overloads differ in where the macro definitions come
 * from.
 */
#include "veldrano/compiler/expr/timed_code.h"

#include <algorithm>
#include <string>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/asm_line.h"
#include "veldrano/compiler/core/compiler_state.h"
#include "veldrano/compiler/core/instruction_table.h"
#include "veldrano/compiler/core/read_written_program.h"
#include "veldrano/compiler/expr/delay_generator.h"
#include "veldrano/compiler/expr/table_read_macro.h"
#include "veldrano/project/device/device_family.h"
#include "veldrano/project/device/device_memory_tables.h"

namespace veldrano::compiler {
namespace {

// The register map as the bank pass sees it: the compile names the mirrors
// of the program's variables just before that pass. Put back at the end.
class MirrorsNamed {
 public:
  // The map and the cell count are copied before the body runs, so they hold the state from before
  // the mirrors are named.
  explicit MirrorsNamed(DeviceRecords& d) : d_(d), map_(d.RegisterMap), freeCells_(d.FreeCellCount) {
    ResolveMirrorRegisters(d_);
  }
  // Runs also when a pass throws, so the records do not keep the mirror names.
  ~MirrorsNamed() {
    d_.RegisterMap = std::move(map_);
    d_.FreeCellCount = freeCells_;
  }
  // A copy would put the saved map back a second time, over whatever had changed since.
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
  // Instructions start with a blank and comments with a semicolon, so what is left in column 1 is
  // a label. The comparison with `own` keeps a label of the stretch itself from being skipped.
  return !line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != ';' && line != own;
}

std::vector<int> SelectionCyclesAbove(Compiler& c, const ProgramLines& stretch) {
  const DeviceRecords& d = c.model.device;
  // The extra entry takes selections that come after the last line; it is cut off at the end.
  std::vector<int> above(stretch.size() + 1, 0);
  ProgramLines assembled;
  {
    const MirrorsNamed mirrors(c.model.device);
    // Runs from the inside out: jumps first, so that the selection passes see the labels and
    // branches put in for them.
    assembled = WithPageSelects(c, WithBankSelects(c, WithRelativeJumpsResolved(c, stretch)));
  }
  std::size_t line = 0;
  // `line` is the stretch line still awaited. For a label followed by a bsf that needs a bank, the
  // label moves it to 1, the BANKSEL adds to above[1], and the bsf moves it to 2.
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
  MacroDefinitions macros = MacroDefinitionsIn(c, TableReadMacros(c));
  for (auto& definition : macros) {
    std::vector<std::string>& body = definition.second;
    const std::string label = "LABEL_Table_Read";
    // The body gets a label in front so that the page pass starts from one, as at any label; the
    // label is dropped again below.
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
                    MacroDefinitionsIn(c, program));
}

CycleCounter CyclesOf(Compiler& c, const WrittenProgram& program) {
  const DeviceRecords& d = c.model.device;
  return CycleCounter(CoreOf(c), SelectionWords{d.BankSelectInstructions, d.PageSelectInstructions},
                    program.Macros());
}

int InstructionCycles(Compiler& c, std::string_view mnemonic) {
  // Only the head macros need their definitions built and passed through the page pass; other
  // words are counted without macros.
  if (!IsHeadMacro(CoreOf(c), mnemonic)) return CyclesOf(c, {}).Through(mnemonic);
  return CyclesOf(c).Through(mnemonic);
}

namespace {

// The stretch as values, each delay stood in by its closing nop and label.
class MeasuredStretch final : public StretchSink {
 public:
  // Takes the counter by value, so labels numbered while measuring use up none of the program's.
  explicit MeasuredStretch(int32_t labels) : labels_(labels) {}

  // The three lists grow together and share one index.
  void Line(const std::string& line) override {
    lines_.push_back(line);
    parts_.push_back(part_);
    inDelay_.push_back(false);
  }
  void Part(int part) override { part_ = part; }
  void Delay(int64_t cycles) override {
    const std::size_t from = lines_.size();
    if (cycles >= 1) Line(AsmInstruction("nop", ""));
    Line("LABEL_" + std::to_string(labels_++));
    // Marks the nop and the label, so that Selections leaves out what the passes insert above
    // them.
    std::fill(inDelay_.begin() + static_cast<std::ptrdiff_t>(from), inDelay_.end(), true);
  }
  int32_t LabelNumber() const override { return labels_; }
  void NextLabel() override { ++labels_; }
  void LoopLabelTaken() override {}

  // `parts` must be greater than every part number the description used, since those numbers index
  // the result.
  std::vector<int> Selections(Compiler& c, int parts) const {
    const std::vector<int> above = SelectionCyclesAbove(c, lines_);
    std::vector<int> found(static_cast<std::size_t>(parts), 0);
    for (std::size_t k = 0; k < above.size(); ++k)
      if (!inDelay_[k]) found[static_cast<std::size_t>(parts_[k])] += above[k];
    return found;
  }

 private:
  int32_t labels_;
  int part_ = 0;
  ProgramLines lines_;
  std::vector<int> parts_;
  std::vector<bool> inDelay_;
};

class WrittenStretch final : public StretchSink {
 public:
  explicit WrittenStretch(Compiler& c) : c_(c) {}

  void Line(const std::string& line) override { c_.out.Line(line); }
  void Part(int) override {}
  // A nop and a label close the delay: the bank is unknown after them and
  // no skip is seen above them, whatever the delay's shape (loops, jumps,
  // which the 18-series writes as branches, or nops).
  void Delay(int64_t cycles) override {
    // The closing nop is one of the cycles: 9 become a delay of 8 and the nop, 1 is the nop alone,
    // and 0 leaves just the label.
    if (cycles >= 2) EmitDelay(c_, SureDelay(c_, static_cast<int32_t>(cycles - 1)), false);  // its plan passed it
    if (cycles >= 1) c_.out.Line(AsmInstruction("nop", ""));
    c_.out.Line("LABEL_" + std::to_string(c_.records.LabelCounter));
    c_.records.LabelCounter += 1;
  }
  int32_t LabelNumber() const override { return c_.records.LabelCounter; }
  void NextLabel() override { c_.records.LabelCounter += 1; }
  // Keeps the current number, so it has to be called before NextLabel moves on.
  void LoopLabelTaken() override { c_.records.SkipLabelNumber = c_.records.LabelCounter; }

 private:
  Compiler& c_;
};

}  // namespace

// `describe` must make the same calls here as for WriteStretch, apart from the delays' lengths, or
// the measure does not fit the written code.
std::vector<int> StretchSelections(Compiler& c, int parts, const std::function<void(StretchSink&)>& describe) {
  MeasuredStretch stretch(c.records.LabelCounter);
  describe(stretch);
  return stretch.Selections(c, parts);
}

void WriteStretch(Compiler& c, const std::function<void(StretchSink&)>& describe) {
  WrittenStretch stretch(c);
  describe(stretch);
}

}  // namespace veldrano::compiler
