// The assembler run in memory over a program text, its statements watched
// line by line in pass 2.
#include "halvoren/reading/program_reading.h"

#include <algorithm>
#include <array>
#include <utility>

#include "halvoren/directives/gate.h"
#include "halvoren/encode/encoders.h"
#include "halvoren/encode/instruction_set.h"
#include "halvoren/encode/operand_parsers.h"
#include "halvoren/run/assembler.h"

namespace halvoren::reading {
namespace {

using encode::EncoderFn;

// Pairs an encoder function with the operand shape its instruction takes. The function pointer is
// the key, so a mnemonic needs no row of its own: whatever the instruction tables map to a listed
// encoder is read with that encoder's form.
struct FormOf {
  EncoderFn encoder;
  OperandForm form;
};

// The operand form of each encoder; an encoder not listed reads as Other.
constexpr std::array kForms = {
    FormOf{encode::EncodeInherent, OperandForm::None},
    FormOf{encode::EncodeLiteral, OperandForm::Literal},
    FormOf{encode::EncodeFile, OperandForm::File},
    FormOf{encode::EncodeFileDest12, OperandForm::FileDest},
    FormOf{encode::EncodeTstf12, OperandForm::File},
    FormOf{encode::EncodeNegf12, OperandForm::FileDest},
    FormOf{encode::EncodeBit12, OperandForm::FileBit},
    FormOf{encode::EncodeGoto12, OperandForm::Branch},
    FormOf{encode::EncodeCall12, OperandForm::Branch},
    FormOf{encode::EncodeLongBranch12, OperandForm::Branch},
    FormOf{encode::EncodeReturn12, OperandForm::None},
    FormOf{encode::EncodeInherent14, OperandForm::None},
    FormOf{encode::EncodeFileDest14, OperandForm::FileDest},
    FormOf{encode::EncodeTstf14, OperandForm::File},
    FormOf{encode::EncodeNegf14, OperandForm::FileDest},
    FormOf{encode::EncodeBit14, OperandForm::FileBit},
    FormOf{encode::EncodeBranch14, OperandForm::Branch},
    FormOf{encode::EncodeLongBranch14, OperandForm::Branch},
    FormOf{encode::EncodeSetlat, OperandForm::Literal},
    FormOf{encode::EncodeFileDest17, OperandForm::FileDest},
    FormOf{encode::EncodeMovwf17, OperandForm::File},
    FormOf{encode::EncodeBit17, OperandForm::FileBit},
    FormOf{encode::EncodeBranch17, OperandForm::Branch},
    FormOf{encode::EncodeFileDestAccess18, OperandForm::FileDest},
    FormOf{encode::EncodeFileAccess18, OperandForm::File},
    FormOf{encode::EncodeBitAccess18, OperandForm::FileBit},
    FormOf{encode::EncodeCondBranch18, OperandForm::Branch},
    FormOf{encode::EncodeRelBranch18, OperandForm::Branch},
    FormOf{encode::EncodeGoto18, OperandForm::Branch},
    FormOf{encode::EncodeCall18, OperandForm::Branch},
    FormOf{encode::EncodeFastReturn18, OperandForm::None},
    FormOf{encode::EncodeMovff18, OperandForm::FileToFile},
    FormOf{encode::EncodeMovlb18, OperandForm::Literal},
    FormOf{encode::EncodeLfsr18, OperandForm::PointerLoad},
};

// A linear search by function address. A null encoder, which ReadOperands passes when the
// statement's index lies outside the tables, matches no row and so comes back as Other.
OperandForm FormOfEncoder(EncoderFn encoder) {
  for (const FormOf& f : kForms)
    if (f.encoder == encoder) return f.form;
  return OperandForm::Other;
}

// Folds the symbol table's type codes into the public kinds. Both sorts of define become Define,
// and a type not listed here becomes Other rather than an error.
SymbolKind KindOf(int type) {
  switch (type) {
    case sym::kLabel: return SymbolKind::Label;
    case sym::kConstant: return SymbolKind::Constant;
    case sym::kVariable: return SymbolKind::Variable;
    case sym::kMacro: return SymbolKind::Macro;
    case sym::kDefine: case sym::kDefineWithParams: return SymbolKind::Define;
    default: return SymbolKind::Other;
  }
}

// Returns 0 when no number can be read, which DiagnosticLine still records as a diagnostic.
int DiagnosticNumber(std::string_view line) {
  // "Error[113]  : ..." and its kin.
  const std::size_t open = line.find('['), close = line.find(']');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return 0;
  int number = 0;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    // Decimal, digit by digit: for "Error[113]" the brackets stand at 5 and 9, and number goes 1,
    // 11, 113. Empty brackets skip the loop and give 0.
    number = number * 10 + (line[i] - '0');
  }
  return number;
}

// Watches pass 2: each line's statement after it was processed, the
// diagnostics and the names its operands use.
class Watcher final : public AssemblyObserver, public OutputStreamer {
 public:
  // Keeps references to both, so the assembler and the reading must outlive the watcher's use;
  // results go straight into `out` while the passes run.
  Watcher(Assembler& a, ProgramReading& out) : a_(a), out_(out) {}

  void PassStarted(bool passOne) override {
    // Pass 1 still drives the callbacks, but nothing is recorded from it. The start counter goes
    // back to 0 so that the first line of the pass is not measured against the end of the pass
    // before.
    passTwo_ = !passOne;
    startCounter_ = 0;
  }
  void DiagnosticLine(const std::string& line) override {
    // ReadOperands evaluates operands a second time; what that raises is dropped here, as the
    // assembler already reported the line's own diagnostics.
    if (!passTwo_ || evaluating_) return;
    const int number = DiagnosticNumber(line);
    if (number == 113) {
      // Only remembered: ReadOperands turns it into `unknown` on the statement, and LineDone
      // clears it so that it cannot reach the next line.
      undefinedAtLine_ = true;
      return;
    }
    // Numbers from 300 up are the messages, which the reading leaves out.
    if (number >= 300) return;
    out_.diagnostics.push_back({MainLine(), number, line});
  }
  void Reference(std::string_view name, ReferenceKind kind) override {
    // Names are collected only during the watcher's own evaluation, so that Value can tell which
    // ones a single operand used. They are copied into strings, as the view is only known to hold
    // during the call.
    if (evaluating_ && kind == ReferenceKind::Use) used_.emplace_back(name);
  }
  void FileProgress(const std::string&, int) override {}

  void LineDone() override {
    // The counter where the previous line ended is where this one starts. The new end is stored at
    // once, before any early decision, so lines that are not recorded still move the start along.
    const std::uint32_t start = startCounter_;
    startCounter_ = a_.state.LocationCounter;
    Statement& st = a_.current;
    // An included file's lines that place nothing (a chip's header) are
    // told through the symbols alone.
    const bool placed = a_.state.LocationCounter != start;
    const bool told = st.kind != StatementKind::None || !st.label.empty();
    // Lines of the text itself (file 0) and of a macro's expansion are kept even when they place
    // nothing, such as an EQU; a line of an included file outside a macro must have moved the
    // counter.
    if (passTwo_ && told && GateOpen(a_.state) && (placed || a_.state.CurrentFileNumber == 0 || a_.state.MacroDepth > 0))
      Record(st, start);
    // A line the dispatcher does not split leaves no statement behind.
    st.kind = StatementKind::None;
    // `told` above tests the label, so one left over would make the next unsplit line look like a
    // statement.
    st.label.clear();
    undefinedAtLine_ = false;
  }

 private:
  std::size_t MainLine() {
    // File 0 is the text, as ReadProgram adds it. Its count of lines read stays put while an
    // included file or a macro is being read, which is how their statements get the line that
    // brought them. The first line read gives 1 - 1 = 0.
    const SourceFileRecord* main = a_.files.Find(0);
    return main && main->linesRead > 0 ? static_cast<std::size_t>(main->linesRead - 1) : 0;
  }

  void Record(const Statement& st, std::uint32_t start) {
    ReadStatement r;
    r.line = MainLine();
    r.macroDepth = a_.state.MacroDepth;
    r.fileNumber = a_.state.CurrentFileNumber;
    r.fileLine = a_.state.ListingLineNumber;
    r.label = st.label;
    r.opcode = UpperCase(st.opcode);
    r.operand = st.operand;
    r.macroCall = st.kind == StatementKind::MacroCall;
    r.instruction = st.kind == StatementKind::Instruction || st.kind == StatementKind::Special;
    // The counter runs in bytes. With a unit of 1 a start of 0x20 becomes address 0x10; otherwise
    // it stays 0x20.
    r.address = static_cast<std::int32_t>(a_.state.AddressUnit == 1 ? start >> 1 : start);
    const std::uint32_t end = a_.state.LocationCounter;
    // A counter that moved backwards would wrap in unsigned subtraction, so it counts as 0 bytes.
    r.bytes = end > start ? end - start : 0;
    if (r.instruction) ReadOperands(st, start, r.operands);
    out_.statements.push_back(std::move(r));
  }

  // Evaluates one operand as the encoder would, at the statement's address;
  // unknown when it names a symbol not defined.
  std::optional<std::int32_t> Value(std::string_view text, InstructionOperands& ops) {
    // Empty text, for an operand left out, gives no value but does not set `unknown`.
    text = encode::StripHash(encode::TrimBlanks(text));
    if (text.empty()) return std::nullopt;
    // Filled by Reference during the Evaluate call below, which needs evaluating_ to be set;
    // ReadOperands does that before it calls here.
    used_.clear();
    const std::int32_t v = a_.Evaluate(text);
    for (const std::string& name : used_) {
      std::string_view view = name;
      // Evaluate returns a number even for an undefined name, so the number is discarded if any
      // name used is missing from the symbol table.
      if (!a_.symbols.FindSymbol(view)) {
        ops.unknown = true;
        return std::nullopt;
      }
    }
    return v;
  }

  void ReadOperands(const Statement& st, std::uint32_t start, InstructionOperands& ops) {
    const std::optional<encode::CoreTables> tables = encode::SelectCoreTables(a_.state.CoreCode);
    if (!tables) return;
    EncoderFn encoder = nullptr;
    // Statement indexes count from 1, the tables from 0; index 0 or one past the table's size
    // leaves the encoder null.
    if (st.kind == StatementKind::Instruction && st.index >= 1 &&
        static_cast<std::size_t>(st.index) <= tables->instructions.size())
      encoder = tables->instructions[st.index - 1].encoder;
    if (st.kind == StatementKind::Special && st.index >= 1 &&
        static_cast<std::size_t>(st.index) <= tables->specials.size())
      encoder = tables->specials[st.index - 1].encoder;
    ops.form = FormOfEncoder(encoder);
    // Evaluated where the statement stood: $ is its address.
    const std::uint32_t after = a_.state.LocationCounter;
    // Borrowed for the evaluation only. The assembler places the next line from this counter, so
    // each path from here must reach the lines that restore it and clear evaluating_.
    a_.state.LocationCounter = start;
    evaluating_ = true;
    const bool wide = a_.state.CoreCode == Core::Qor18;
    encode::EncodeContext& ctx = a_.EncoderContext();
    // Split twice: for "f,d,a" first.first is f, second.first is d and second.rest is a. Forms
    // with fewer operands take what remains from first.rest.
    const encode::OperandSplit first = encode::SplitFirstOperand(st.operand);
    const encode::OperandSplit second = encode::SplitFirstOperand(first.rest);
    switch (ops.form) {
      case OperandForm::None:
      case OperandForm::Other:
        break;
      case OperandForm::Literal:
        ops.literal = Value(st.operand, ops);
        break;
      case OperandForm::Branch:
        ops.target = Value(first.first, ops);
        break;
      case OperandForm::File:
        ops.file = Value(first.first, ops);
        // The access bit is parsed against the file address, so it is left empty when that address
        // is unknown, and on the other cores.
        if (wide && ops.file) ops.access = encode::ParseAccessBit(ctx, first.rest, *ops.file, false);
        break;
      case OperandForm::FileDest:
        ops.file = Value(first.first, ops);
        ops.destination = encode::ParseDestination(ctx, second.first);
        if (wide && ops.file) ops.access = encode::ParseAccessBit(ctx, second.rest, *ops.file, false);
        break;
      case OperandForm::FileBit:
        ops.file = Value(first.first, ops);
        ops.bit = Value(second.first, ops);
        if (wide && ops.file) ops.access = encode::ParseAccessBit(ctx, second.rest, *ops.file, false);
        break;
      case OperandForm::FileToFile:
        ops.file = Value(first.first, ops);
        ops.second = Value(first.rest, ops);
        break;
      case OperandForm::PointerLoad:
        ops.second = Value(first.first, ops);
        ops.literal = Value(first.rest, ops);
        break;
    }
    evaluating_ = false;
    a_.state.LocationCounter = after;
    // Catches an undefined name reported when the line was first assembled, including in parts
    // that do not go through Value, such as the destination.
    if (undefinedAtLine_) ops.unknown = true;
  }

  Assembler& a_;
  ProgramReading& out_;
  bool passTwo_ = false;
  bool evaluating_ = false;
  bool undefinedAtLine_ = false;
  std::uint32_t startCounter_ = 0;
  std::vector<std::string> used_;
};

// The assembler requires a message box handler; empty ones let it run with no window and no wait
// for a user.
class SilentBoxes final : public MessageBoxes {
 public:
  void ShowErrorBox(const std::string&) override {}
  void ShowWarningBox(const std::string&) override {}
};

}  // namespace

std::pair<std::size_t, std::size_t> ProgramReading::LineStatements(std::size_t line) const {
  // lineFirst holds one entry more than the lines it covers, so the pair below can read line + 1.
  // A line past the last statement, or a reading with no statements, gets an empty range.
  if (line + 1 >= lineFirst.size()) return {statements.size(), statements.size()};
  return {lineFirst[line], lineFirst[line + 1]};
}

std::optional<ReadSymbol> ProgramReading::Symbol(std::string_view name) const {
  if (auto it = symbols.find(name); it != symbols.end()) return it->second;
  // The exact name is tried first; only without case sensitivity is the upper-case spelling looked
  // up as well.
  if (!caseSensitive)
    if (auto it = symbols.find(UpperCase(name)); it != symbols.end()) return it->second;
  return std::nullopt;
}

ProgramReading ReadProgram(std::string_view text, const ReadingOptions& options) {
  ProgramReading out;
  SilentBoxes boxes;
  Assembler a(boxes);
  Watcher watcher(a, out);
  a.observer = &watcher;
  a.streams.Add(watcher);
  AssemblerState& s = a.state;
  // No file is written: no error file, listing, debug file or image.
  s.ErrorFileWanted = s.ListFileWanted = s.XrefFileWanted = s.CodFileWanted = false;
  s.Quiet = true;
  a.image.KeepCodeInMemory();
  a.ApplyOption(options.caseSensitive ? "/c+" : "/c-");
  if (!options.radix.empty()) a.ApplyOption("/r" + options.radix);
  a.ApplyOption("/w0");
  if (!options.processor.empty()) a.ApplyOption("/p" + options.processor);
  s.SourceName = options.path.empty() ? std::string("PROGRAM.ASM") : options.path;
  // Number 0 marks the main file, which MainLine and LineDone rely on. Its text is filled in and
  // it is marked open, so the passes take the lines from memory.
  SourceFileRecord& main = a.files.Add(0, s.SourceName);
  main.text.assign(text);
  main.open = true;
  // If a fatal stop is already set once the options are applied, both passes are skipped and the
  // reading comes back without statements.
  if (!s.FatalStop) {
    a.RunPassOne();
    a.RunPassTwo();
  }
  out.caseSensitive = s.CaseSensitive;
  out.addressUnit = s.AddressUnit == 1 ? 1 : 2;
  out.wordBytes = static_cast<int>(WordBytes(s.CoreCode));
  out.endBytes = s.LocationCounter;
  for (const SortedSymbol& symbol : a.symbols.Sorted())
  {
    out.symbols[std::string(symbol.name)] = ReadSymbol{symbol.node.value, KindOf(symbol.node.type)};
    // A define with parameters appears in `symbols` as a Define, but its body is not put in
    // `defines`.
    if (symbol.node.type == sym::kDefine) out.defines[std::string(symbol.name)] = a.defines.Body(symbol.name);
  }
  // Lines counted from the statements: a line's statements are contiguous.
  std::size_t lines = 0;
  for (const ReadStatement& r : out.statements) lines = std::max(lines, r.line + 1);
  out.lineFirst.assign(lines + 1, out.statements.size());
  for (std::size_t i = out.statements.size(); i-- > 0;) out.lineFirst[out.statements[i].line] = i;
  for (std::size_t l = lines; l-- > 0;) out.lineFirst[l] = std::min(out.lineFirst[l], out.lineFirst[l + 1]);
  return out;
}

}  // namespace halvoren::reading
