#include "veldrano/compiler/core/written_program.h"

#include <algorithm>
#include <array>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/assembled_statement.h"
#include "veldrano/compiler/core/asm_words.h"

namespace veldrano::compiler {
namespace {

// Macros that use macros nest no deeper than this.
constexpr int kMacroDepth = 8;

constexpr int kPointers = 3;  // FSR0..FSR2; the 14-bit core's FSR is pointer 0

// The end of a macro's definition, in the first column or not.
bool EndsMacro(const AsmStatement& s) {
  return s.mnemonic == "ENDM" || (s.mnemonic.empty() && vb::UCase(s.label) == "ENDM");
}

bool IsCodeLine(std::string_view line) {
  if (line.empty() || (line[0] != ' ' && line[0] != '\t')) return false;
  const std::string_view code = TrimBlanks(line);
  return !code.empty() && code[0] != ';';
}

// How a register written reaches memory through a file pointer.
enum class Indirect { None, Plain, PostIncrement, PostDecrement, PreIncrement, PlusW };

struct IndirectName {
  std::string_view prefix;
  Indirect how;
};
constexpr std::array<IndirectName, 5> kIndirect = {{{"INDF", Indirect::Plain},
                                                    {"POSTINC", Indirect::PostIncrement},
                                                    {"POSTDEC", Indirect::PostDecrement},
                                                    {"PREINC", Indirect::PreIncrement},
                                                    {"PLUSW", Indirect::PlusW}}};

// The pointer and the way of an indirect register's name: INDF (14-bit),
// INDF0..2, POSTINC1 ...; nullopt for another name.
std::optional<std::pair<int, Indirect>> IndirectOf(CoreWidth core, const std::string& name) {
  if (core == CoreWidth::Bits14) {
    if (name == "INDF") return std::pair{0, Indirect::Plain};
    return std::nullopt;
  }
  for (const IndirectName& i : kIndirect)
    if (name.size() == i.prefix.size() + 1 && name.starts_with(i.prefix) && name.back() >= '0' && name.back() <= '2')
      return std::pair{name.back() - '0', i.how};
  return std::nullopt;
}

// The pointer byte a name is: FSR (14-bit) or FSRnL, FSRnH; {pointer, high}.
std::optional<std::pair<int, bool>> PointerByteOf(CoreWidth core, const std::string& name) {
  if (core == CoreWidth::Bits14) {
    if (name == "FSR") return std::pair{0, false};
    return std::nullopt;
  }
  if (name.size() == 5 && name.starts_with("FSR") && name[3] >= '0' && name[3] <= '2' &&
      (name[4] == 'L' || name[4] == 'H'))
    return std::pair{name[3] - '0', name[4] == 'H'};
  return std::nullopt;
}

// The mnemonics whose literal goes elsewhere than W, or that keep W.
constexpr std::array<std::string_view, 3> kLiteralKeepsW = {"MOVLB", "MULLW", "LFSR"};

}  // namespace

// What the reader knows of W and the file pointers at a line, running down
// the program; a label, a call or a macro forgets it.
struct WrittenProgram::Tracked {
  std::optional<long> w;
  std::array<std::optional<long>, kPointers> low{};
  std::array<std::optional<long>, kPointers> high{};
  std::optional<long> bank;  // the 14-bit core's RP1:RP0
  void Forget() { *this = {}; }
  // The address a pointer holds; the 14-bit core's IRP bit is taken as clear.
  std::optional<long> Pointer(CoreWidth core, int n) const {
    if (core == CoreWidth::Bits14) return low[0];
    if (!low[n] || !high[n]) return std::nullopt;
    return (*high[n] & 0x0F) << 8 | (*low[n] & 0xFF);
  }
};

WrittenProgram::WrittenProgram(const std::vector<std::string>& lines, CoreWidth core, RegisterMapView map,
                               std::vector<long> origins)
    : core_(core), map_(std::move(map)), lines_(lines), origins_(std::move(origins)) {
  statements_.reserve(lines.size());
  std::string macro;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    statements_.push_back(
        AssembledStatement(lines[i], core, [this](const std::string& name) { return macros_.contains(name); }));
    const AsmStatement& s = statements_.back();
    if (!macro.empty()) {
      if (EndsMacro(s)) {
        macro.clear();
      } else {
        if (!s.mnemonic.empty()) macros_[macro].push_back(s);
        if (IsCodeLine(lines[i])) macroText_[macro].push_back(lines[i]);
      }
      continue;
    }
    if (s.label.empty()) continue;
    if (s.mnemonic == "MACRO") {
      macro = vb::UCase(s.label);
      macros_[macro].clear();
      macroText_[macro].clear();
    } else {
      labels_.emplace(vb::UCase(s.label), i);
    }
  }
  ReadWrites();
}

Flow WrittenProgram::FlowOf(std::size_t line) const {
  const std::optional<InstructionKind> kind = KindOf(core_, statements_[line].mnemonic);
  return kind ? kind->flow : Flow::Next;
}

std::optional<std::size_t> WrittenProgram::Label(std::string_view name) const {
  const auto found = labels_.find(vb::UCase(TrimBlanks(name)));
  if (found == labels_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::size_t> WrittenProgram::Target(std::size_t line) const {
  const AsmStatement& s = statements_[line];
  if (s.operands.empty()) return std::nullopt;
  return Label(s.operands.front());
}

bool WrittenProgram::IsMacroCall(std::size_t line) const {
  return !statements_[line].mnemonic.empty() && macros_.contains(statements_[line].mnemonic);
}

void WrittenProgram::AddMacroCalls(const std::string& macro, std::vector<std::size_t>& out, int depth) const {
  const auto found = macros_.find(macro);
  if (found == macros_.end() || depth >= kMacroDepth) return;
  for (const AsmStatement& s : found->second) {
    if (macros_.contains(s.mnemonic)) {
      AddMacroCalls(s.mnemonic, out, depth + 1);
      continue;
    }
    const std::optional<InstructionKind> kind = KindOf(core_, s.mnemonic);
    if (!kind || kind->flow != Flow::Call || s.operands.empty()) continue;
    if (const std::optional<std::size_t> target = Label(s.operands.front())) out.push_back(*target);
  }
}

std::vector<std::size_t> WrittenProgram::CallsInMacro(std::size_t line) const {
  std::vector<std::size_t> out;
  if (IsMacroCall(line)) AddMacroCalls(statements_[line].mnemonic, out, 0);
  return out;
}

void WrittenProgram::AddReached(std::size_t from, std::set<std::size_t>& seen) const {
  std::vector<std::size_t> todo = {from};
  while (!todo.empty()) {
    const std::size_t line = todo.back();
    todo.pop_back();
    if (line >= Size() || !seen.insert(line).second) continue;
    for (const std::size_t called : CallsInMacro(line)) todo.push_back(called);
    if (statements_[line].mnemonic == "END") continue;
    const Flow flow = FlowOf(line);
    const std::optional<std::size_t> target = Target(line);
    if (flow != Flow::Return && (flow != Flow::Jump || !target)) todo.push_back(line + 1);
    if ((flow == Flow::Jump || flow == Flow::Branch || flow == Flow::Call) && target) todo.push_back(*target);
    // A skip goes on past the instruction it skips too.
    if (flow == Flow::Skip) {
      std::size_t skipped = line + 1;
      while (skipped < Size() && statements_[skipped].mnemonic.empty()) ++skipped;
      todo.push_back(skipped + 1);
    }
  }
}

std::set<std::size_t> WrittenProgram::ReachedFrom(std::size_t from) const {
  std::set<std::size_t> seen;
  AddReached(from, seen);
  return seen;
}

void WrittenProgram::AddWrittenNames(std::size_t line, std::set<std::string>& out) const {
  for (const LineWrite& w : writes_[line])
    if (!w.name.empty()) out.insert(w.name);
}

void WrittenProgram::AddWrittenBits(std::size_t line, std::set<DataPlace>& out) const {
  for (const LineWrite& w : writes_[line]) {
    if (w.kind == WriteKind::None || w.kind == WriteKind::Whole || w.address < 0 || w.bit < 0) continue;
    if (!w.anyBank) {
      out.insert({w.address, w.bit});
      continue;
    }
    // An address in a bank not known: the place in each of the four.
    for (long bank = 0; bank < 4; ++bank) out.insert({OwnAddress(bank * 0x80 + (w.address & 0x7F)), w.bit});
  }
}

std::set<std::string> WrittenProgram::WrittenNames(const std::set<std::size_t>& lines) const {
  std::set<std::string> out;
  for (const std::size_t line : lines)
    if (line < Size()) AddWrittenNames(line, out);
  return out;
}

std::optional<long> WrittenProgram::AddressOf(std::string_view name) const {
  if (!map_.addressOf || name.empty()) return std::nullopt;
  return map_.addressOf(name);
}

std::optional<DataPlace> WrittenProgram::BitOf(std::string_view name) const {
  if (!map_.bitOf || name.empty()) return std::nullopt;
  return map_.bitOf(name);
}

std::string WrittenProgram::NameAt(long address) const {
  if (map_.nameAt) {
    if (std::string name = map_.nameAt(address); !name.empty()) return vb::UCase(name);
  }
  // Without a map, the special registers every bank reaches.
  return SpecialRegisterAt(core_, address);
}

// The full address a file operand reaches: a number, a name of the map, or
// a name with an offset (wa+1). On the 18 series a byte address is the
// access bank's unless the operand says the bank of BSR; `full` is movff's
// twelve bits.
std::optional<long> WrittenProgram::FileAddress(std::string_view operand, std::string_view access, bool full) const {
  const std::string f(TrimBlanks(operand));
  std::optional<long> v = AssemblerNumber(f);
  bool named = false;
  if (!v) {
    std::size_t cut = f.find_first_of("+-");
    const std::string name(TrimBlanks(std::string_view(f).substr(0, cut)));
    v = AddressOf(name);
    if (!v) return std::nullopt;
    named = true;
    if (cut != std::string::npos) {
      const std::optional<long> offset = AssemblerNumber(TrimBlanks(std::string_view(f).substr(cut + 1)));
      if (!offset) return std::nullopt;
      *v += f[cut] == '+' ? *offset : -*offset;
    }
  }
  if (core_ == CoreWidth::Bits14) return *v & 0x1FF;
  if (full || named || *v > 0xFF) return *v & 0xFFF;
  const std::string a = vb::UCase(TrimBlanks(access));
  const bool banked = a == "BANKED" || a == "B" || (AssemblerNumber(a).value_or(0) & 1) != 0;
  if (banked) return std::nullopt;  // BSR is not followed
  return *v >= 0x80 ? 0xF00 | *v : *v;
}

// A mirror's address as its register's own; any other address as it is.
long WrittenProgram::OwnAddress(long address) const {
  const std::string name = NameAt(address);
  if (name.empty()) return address;
  return AddressOf(name).value_or(address);
}

LineWrite WrittenProgram::Place(std::string_view operand, std::string_view access, bool full,
                                const Tracked& state) const {
  LineWrite w;
  std::optional<long> address = FileAddress(operand, access, full);
  // A 14-bit address below 0x80 is in the bank RP1:RP0 select; while that
  // is not known, in any bank.
  if (const std::optional<long> number = AssemblerNumber(TrimBlanks(operand));
      core_ == CoreWidth::Bits14 && number && *number >= 0 && *number < 0x80) {
    if (state.bank) address = *state.bank * 0x80 + *number;
    else w.anyBank = true;
  }
  std::string name = address ? NameAt(*address) : std::string();
  if (name.empty()) name = FileOperandName(core_, operand, access, full);
  w.address = address.value_or(-1);
  // A mirror's address as its register's own.
  if (!name.empty())
    if (const std::optional<long> own = AddressOf(name)) w.address = *own;
  w.name = name;
  if (const auto indirect = IndirectOf(core_, name)) {
    w.throughPointer = true;
    w.name.clear();
    w.address = -1;
    if (indirect->second != Indirect::PlusW) {
      if (std::optional<long> at = state.Pointer(core_, indirect->first)) {
        if (indirect->second == Indirect::PreIncrement) ++*at;
        w.address = *at;
        w.name = NameAt(*at);
        if (!w.name.empty())
          if (const std::optional<long> own = AddressOf(w.name)) w.address = *own;
      }
    }
  }
  return w;
}

void WrittenProgram::ReadLine(const AsmStatement& s, Tracked& state, bool guarded, std::vector<LineWrite>& writes,
                              std::vector<PointerLoad>& loads, int depth) const {
  if (s.mnemonic.empty()) return;
  if (const auto macro = macros_.find(s.mnemonic); macro != macros_.end()) {
    if (depth < kMacroDepth) {
      Tracked inner;
      bool innerGuarded = false;
      for (const AsmStatement& body : macro->second) {
        ReadLine(body, inner, innerGuarded, writes, loads, depth + 1);
        innerGuarded = GuardsNextLine(KindOf(core_, body.mnemonic).value_or(InstructionKind{}).flow);
      }
    }
    state.Forget();
    return;
  }
  if (s.mnemonic == "BANKSEL" && core_ == CoreWidth::Bits14) {
    std::optional<long> at = s.operands.empty() ? std::nullopt : AssemblerNumber(TrimBlanks(s.operands[0]));
    if (!at && !s.operands.empty()) at = AddressOf(TrimBlanks(s.operands[0]));
    state.bank = at ? std::optional<long>((*at >> 7) & 3) : std::nullopt;
    return;
  }
  const std::optional<InstructionKind> kind = KindOf(core_, s.mnemonic);
  if (!kind) return;
  const Tracked before = state;
  const bool wide = core_ == CoreWidth::Bits16;
  if (s.mnemonic == "LFSR" && s.operands.size() >= 2) {
    const std::optional<long> n = AssemblerNumber(TrimBlanks(s.operands[0]));
    std::optional<long> k = AssemblerNumber(TrimBlanks(s.operands[1]));
    if (!k) k = AddressOf(TrimBlanks(s.operands[1]));
    if (n && *n >= 0 && *n < kPointers) {
      const int p = static_cast<int>(*n);
      state.low[p] = k ? std::optional<long>(*k & 0xFF) : std::nullopt;
      state.high[p] = k ? std::optional<long>((*k >> 8) & 0x0F) : std::nullopt;
      if (k) loads.push_back({OwnAddress(*k & 0xFFF), *k & 0xFF});
    }
  }
  const RegisterWrite r = WrittenRegister(core_, s.mnemonic, s.operands);
  if (r.kind != WriteKind::None) {
    LineWrite w;
    if (s.mnemonic == "MOVLB") {
      w.name = "BSR";
      w.address = AddressOf("BSR").value_or(-1);
    } else {
      const bool second = s.mnemonic == "MOVFF";
      const auto operand = [&s](std::size_t k) {
        return k < s.operands.size() ? std::string_view(s.operands[k]) : std::string_view();
      };
      // The access operand follows f (f,a) or f and d or b (f,d,a / f,b,a).
      const std::string_view access = second                                 ? std::string_view()
                                      : kind->layout == OperandLayout::File ? operand(1)
                                                                             : operand(2);
      w = Place(r.file, access, second && wide, state);
    }
    w.kind = r.kind;
    w.bit = r.bit;
    if (r.kind != WriteKind::Whole && !s.operands.empty() && map_.bitOf) {
      // A bit by its name alone (bsf I2C_Error, the 18 series' access
      // operand after it): its register and number by the map.
      const std::string_view first = TrimBlanks(s.operands[0]);
      const std::optional<DataPlace> named =
          AssemblerNumber(first) || AddressOf(first) ? std::nullopt : map_.bitOf(first);
      if (named) {
        w.address = named->address;
        w.bit = named->bit;
        if (std::string at = NameAt(named->address); !at.empty()) w.name = std::move(at);
      } else if (w.bit < 0 && s.operands.size() > 1) {
        if (const std::optional<DataPlace> bit = map_.bitOf(TrimBlanks(s.operands[1]))) w.bit = bit->bit;
      }
    }
    if (r.kind == WriteKind::Whole) {
      if (s.mnemonic == "MOVWF") w.value = state.w;
      else if (s.mnemonic == "CLRF") w.value = 0;
      else if (s.mnemonic == "SETF") w.value = 0xFF;
    }
    // A write of a pointer's byte moves the pointer.
    const std::string written = r.file.empty() ? std::string() : vb::UCase(FileOperandName(core_, r.file, {}, false));
    if (const auto pointer = PointerByteOf(core_, w.name.empty() ? written : w.name)) {
      auto& byte = pointer->second ? state.high[pointer->first] : state.low[pointer->first];
      byte = r.kind == WriteKind::Whole && w.value ? std::optional<long>(*w.value & 0xFF) : std::nullopt;
      if (byte) {
        const std::optional<long> whole = state.Pointer(core_, pointer->first);
        loads.push_back({whole ? OwnAddress(*whole) : -1, state.low[pointer->first].value_or(-1)});
      }
    }
    if (w.name == "WREG") state.w.reset();
    // The bank bits of STATUS.
    if (core_ == CoreWidth::Bits14 && w.name == "STATUS") {
      const bool rp = w.bit == 5 || w.bit == 6;
      if (rp && state.bank && (w.kind == WriteKind::BitSet || w.kind == WriteKind::BitClear)) {
        const long mask = w.bit == 5 ? 1 : 2;
        state.bank = w.kind == WriteKind::BitSet ? (*state.bank | mask) : (*state.bank & ~mask);
      } else if (rp || w.kind == WriteKind::Whole || w.kind == WriteKind::BitToggle) {
        state.bank.reset();
      }
    }
    writes.push_back(std::move(w));
  }
  // A pointer named with an increment or a decrement moves whether the line
  // reads or writes through it (movf POSTINC0,w; movff POSTINC0,x).
  if (kind->layout == OperandLayout::File || kind->layout == OperandLayout::FileDestination ||
      kind->layout == OperandLayout::FileBit || kind->layout == OperandLayout::FileToFile) {
    const std::size_t files = kind->layout == OperandLayout::FileToFile ? 2 : 1;
    for (std::size_t k = 0; k < files && k < s.operands.size(); ++k) {
      const std::size_t accessAt = kind->layout == OperandLayout::File ? 1 : 2;
      const std::string_view access =
          files == 2 || accessAt >= s.operands.size() ? std::string_view() : std::string_view(s.operands[accessAt]);
      const std::optional<long> at = FileAddress(s.operands[k], access, files == 2 && wide);
      std::string name = at ? NameAt(*at) : std::string();
      if (name.empty()) name = vb::UCase(FileOperandName(core_, s.operands[k], {}, false));
      const auto indirect = IndirectOf(core_, name);
      if (!indirect || indirect->second == Indirect::Plain || indirect->second == Indirect::PlusW) continue;
      const int p = indirect->first;
      if (!state.low[p]) continue;
      const long step = indirect->second == Indirect::PostDecrement ? -1 : 1;
      const long low = *state.low[p] + step;
      if (state.high[p] && (low < 0 || low > 0xFF)) state.high[p] = (*state.high[p] + (low < 0 ? -1 : 1)) & 0x0F;
      state.low[p] = low & 0xFF;
    }
  }
  for (std::string& name : ImpliedWrites(core_, s.mnemonic, s.operands)) {
    LineWrite w;
    w.kind = WriteKind::Whole;
    w.address = AddressOf(name).value_or(-1);
    w.name = std::move(name);
    writes.push_back(std::move(w));
  }
  // W after the line.
  if (s.mnemonic == "MOVLW" && !s.operands.empty()) {
    std::optional<long> k = AssemblerNumber(TrimBlanks(s.operands[0]));
    if (!k) k = AddressOf(TrimBlanks(s.operands[0]));
    state.w = k ? std::optional<long>(*k & 0xFF) : std::nullopt;
  } else if (s.mnemonic == "CLRW") {
    state.w = 0;
  } else if (kind->layout == OperandLayout::Literal &&
             std::find(kLiteralKeepsW.begin(), kLiteralKeepsW.end(), s.mnemonic) == kLiteralKeepsW.end()) {
    state.w.reset();
  } else if (kind->layout == OperandLayout::FileDestination && r.kind == WriteKind::None) {
    state.w.reset();
  }
  if (kind->flow == Flow::Call) state.Forget();
  // A line a skip guards may not run: what it made known is not.
  if (guarded) {
    if (state.w != before.w) state.w.reset();
    if (state.bank != before.bank) state.bank.reset();
    for (int p = 0; p < kPointers; ++p) {
      if (state.low[p] != before.low[p]) state.low[p].reset();
      if (state.high[p] != before.high[p]) state.high[p].reset();
    }
  }
}

void WrittenProgram::ReadWrites() {
  writes_.assign(Size(), {});
  pointers_.assign(Size(), {});
  Tracked state;
  bool inMacro = false;
  bool guarded = false;
  for (std::size_t i = 0; i < Size(); ++i) {
    const AsmStatement& s = statements_[i];
    if (inMacro) {
      if (EndsMacro(s)) inMacro = false;
      continue;
    }
    if (s.mnemonic == "MACRO") {
      inMacro = true;
      continue;
    }
    // A label joins ways that may know other values.
    if (!s.label.empty()) state.Forget();
    const auto origin = [this](std::size_t line) { return line < origins_.size() ? origins_[line] : -1L; };
    if (i > 0 && origin(i) >= 0 && origin(i - 1) < 0) state.Forget();
    if (s.mnemonic.empty()) continue;
    ReadLine(s, state, guarded, writes_[i], pointers_[i], 0);
    const std::optional<InstructionKind> kind = KindOf(core_, s.mnemonic);
    guarded = kind && GuardsNextLine(kind->flow);
    if (kind && (kind->flow == Flow::Jump || kind->flow == Flow::Return)) state.Forget();
  }
}

bool WrittenProgram::MaySet(std::size_t line, const DataPlace& place) const {
  const long byteAddress = place.address;
  for (const LineWrite& w : writes_[line]) {
    if (w.address < 0) continue;
    if (w.anyBank ? (w.address & 0x7F) != (byteAddress & 0x7F) : w.address != byteAddress) continue;
    switch (w.kind) {
      case WriteKind::Whole:
        if (!w.value || place.bit < 0 || ((*w.value >> place.bit) & 1) != 0) return true;
        break;
      case WriteKind::BitSet:
      case WriteKind::BitToggle:
        if (w.bit < 0 || place.bit < 0 || w.bit == place.bit) return true;
        break;
      default:
        break;
    }
  }
  for (const PointerLoad& p : pointers_[line]) {
    if (p.address >= 0 && p.address == byteAddress) return true;
    if (p.address < 0 && p.low >= 0 && p.low == (byteAddress & 0xFF)) return true;
  }
  return false;
}

}  // namespace veldrano::compiler
