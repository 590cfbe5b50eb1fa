#include "veldrano/compiler/verify/program_check.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>

#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/bank_rules.h"
#include "veldrano/compiler/core/program_items.h"

namespace veldrano::compiler {
namespace {

// A set of bank or page values that reach an item; kUnknown stands for
// values the check cannot tell (after a call, a macro, a computed write).
using ValueSet = uint32_t;
constexpr ValueSet kUnknown = 1u << 31;
constexpr int kValueLimit = 31;
constexpr long kPageWords = 2048;

ValueSet Only(int value) { return value >= 0 && value < kValueLimit ? 1u << value : kUnknown; }

struct State {
  ValueSet banks = 0;
  ValueSet pages = 0;
  bool Reached() const { return banks != 0 || pages != 0; }
  bool Join(const State& s) {
    const State before = *this;
    banks |= s.banks;
    pages |= s.pages;
    return banks != before.banks || pages != before.pages;
  }
};

const State kUnknownState{kUnknown, kUnknown};

// Every name an operand holds ("LOW Table" gives LOW and Table).
std::vector<std::string> NamesIn(const std::string& operand) {
  std::vector<std::string> names;
  auto inName = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
  for (std::size_t k = 0; k < operand.size();) {
    if (!inName(operand[k])) {
      ++k;
      continue;
    }
    const std::size_t start = k;
    while (k < operand.size() && inName(operand[k])) ++k;
    if (!std::isdigit(static_cast<unsigned char>(operand[start]))) names.push_back(operand.substr(start, k - start));
  }
  return names;
}

ValueSet WithBit(ValueSet set, int bit, bool on) {
  ValueSet out = set & kUnknown;
  for (int v = 0; v < kValueLimit; ++v) {
    if ((set & (1u << v)) == 0) continue;
    const int n = on ? (v | (1 << bit)) : (v & ~(1 << bit));
    out |= Only(n);
  }
  return out;
}

// Where control goes after a mnemonic of the core; Next for a macro or a
// directive.
Flow FlowOf(CoreWidth core, const std::string& mnemonic) {
  const std::optional<InstructionKind> kind = KindOf(core, mnemonic);
  return kind ? kind->flow : Flow::Next;
}

class Checker {
 public:
  Checker(const std::vector<std::string>& lines, const ProgramTarget& t)
      : lines_(lines), t_(t), p_(ReadProgramItems(lines, t)), in_(p_.items.size()) {}

  std::vector<ProgramFault> Run() {
    CheckSkips();
    FollowFlow();
    CheckStates();
    return std::move(faults_);
  }

 private:
  bool Wide() const { return t_.core == CoreWidth::Bits16; }
  bool Paged() const { return !Wide() && t_.pageSelectWords > 0; }

  void Fault(std::size_t line, const std::string& text) { faults_.push_back({line, text}); }

  std::string TextOf(std::size_t line) const {
    std::string_view s = lines_[line];
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return std::string(s);
  }

  void CheckSkips() {
    for (std::size_t n = 0; n < p_.items.size(); ++n) {
      TickNow(t_, n);
      if (FlowOf(t_.core, p_.items[n].mnemonic) != Flow::Skip) continue;
      std::size_t next = n + 1;
      // Items of no word (a PAGESEL on one page) are stepped over.
      while (next < p_.items.size() && p_.items[next].words == 0 && !p_.items[next].labelled) ++next;
      if (next >= p_.items.size()) continue;
      // A label between the skip and the item it guards is an idiom of the
      // templates (TOGGLE jumps to the bcf it guards); what it may break, the
      // bits that the paths meeting there select, the state checks test.
      const CodeItem& guarded = p_.items[next];
      if (Wide() ? guarded.instructions > 1 : guarded.words > 1) {
        Fault(p_.items[n].line, "the skip skips only the first of the instructions of " + TextOf(guarded.line));
      }
    }
  }

  std::optional<std::size_t> Target(const CodeItem& item, const std::string& operand) const {
    if (operand.empty()) return std::nullopt;
    if (operand[0] == '$') {
      long offset = 0;
      if (operand.size() > 2) {
        if (operand[1] != '+' && operand[1] != '-') return std::nullopt;
        const std::optional<long> distance = AssemblerNumber(operand.substr(2));
        if (!distance) return std::nullopt;
        offset = operand[1] == '-' ? -*distance : *distance;
      }
      const std::size_t from = static_cast<std::size_t>(&item - p_.items.data());
      const std::optional<InnerStart> at = InstructionAt(p_, from, offset);
      if (!at || at->offset != 0) return std::nullopt;
      return at->item;
    }
    auto it = p_.labels.find(operand);
    if (it == p_.labels.end()) return std::nullopt;
    return it->second;
  }

  std::optional<long> TargetAddress(const CodeItem& item, const std::string& operand) const {
    if (const std::optional<std::size_t> n = Target(item, operand); n && *n < p_.items.size()) {
      // Past an item of a size not known no address is known.
      if (p_.unsizedAbove[*n] > 0) return std::nullopt;
      return p_.items[*n].address;
    }
    if (auto it = p_.labelAddress.find(operand); it != p_.labelAddress.end()) return it->second;
    return std::nullopt;
  }

  void Reach(std::size_t n, const State& s) {
    if (n >= in_.size()) return;
    if (in_[n].Join(s)) work_.push_back(n);
  }

  State After(const CodeItem& item, State s) const {
    const std::string& m = item.mnemonic;
    const std::string op0 = item.operands.empty() ? std::string() : item.operands[0];
    if ((item.macro && !KeepsBank(item)) || FlowOf(t_.core, m) == Flow::Call) return kUnknownState;
    if (m == "BANKSEL") {
      const std::optional<int> bank = t_.bankOf ? t_.bankOf(OperandName(op0)) : std::nullopt;
      s.banks = bank ? Only(*bank) : kUnknown;
      return s;
    }
    if (m == "MOVLB") {
      const std::optional<long> bank = AssemblerNumber(op0);
      s.banks = bank ? Only(static_cast<int>(*bank & 0xF)) : kUnknown;
      return s;
    }
    if (m == "PAGESEL") {
      const std::optional<long> address = TargetAddress(item, op0);
      s.pages = address ? Only(static_cast<int>(*address / kPageWords)) : kUnknown;
      return s;
    }
    const RegisterWrite w = WrittenRegister(t_.core, m, item.operands);
    const bool bitWrite = w.kind == WriteKind::BitSet || w.kind == WriteKind::BitClear;
    if (ChangesDataBank(t_.deviceName, m, item.operands)) {
      if (m == "CLRF") {
        s.banks = Only(0);
      } else if (!Wide() && bitWrite && (w.bit == 5 || w.bit == 6)) {
        s.banks = WithBit(s.banks, w.bit - 5, w.kind == WriteKind::BitSet);
      } else {
        s.banks = kUnknown;
      }
      return s;
    }
    if (w.kind != WriteKind::None && w.name == "PCLATH") {
      if (m == "CLRF") {
        s.pages = Only(0);
      } else if (bitWrite && (w.bit == 3 || w.bit == 4)) {
        s.pages = WithBit(s.pages, w.bit - 3, w.kind == WriteKind::BitSet);
      } else if (!bitWrite || w.bit < 0) {
        s.pages = kUnknown;  // a whole write, or a bit the check cannot read
      }
    }
    return s;
  }

  // A macro of the program head over one file instruction keeps the bank.
  bool KeepsBank(const CodeItem& item) const {
    const std::optional<InstructionKind> kind = KindOf(t_.core, item.mnemonic);
    return kind && kind->form == RowForm::FileMacro;
  }

  bool WritesPcl(const CodeItem& item) const {
    const RegisterWrite w = WrittenRegister(t_.core, item.mnemonic, item.operands);
    return w.kind != WriteKind::None && w.name == "PCL";
  }

  void FollowFlow() {
    // Entry points: the origins, and labels whose address the program takes
    // (tables, handlers): they are entered with bits the check cannot tell.
    for (std::size_t n = 0; n < p_.items.size(); ++n) {
      TickNow(t_, n);
      if (p_.items[n].entry) Reach(n, kUnknownState);
      const CodeItem& item = p_.items[n];
      const std::optional<InstructionKind> kind = KindOf(t_.core, item.mnemonic);
      const bool jump = kind && kind->layout == OperandLayout::Address;
      for (const std::string& op : item.operands) {
        if (jump && &op == &item.operands.front()) continue;
        for (const std::string& name : NamesIn(op)) {
          if (auto it = p_.labels.find(name); it != p_.labels.end()) Reach(it->second, kUnknownState);
        }
      }
      // Words after a computed jump are reached through it.
      if (WritesPcl(item) && n + 1 < p_.items.size()) Reach(n + 1, kUnknownState);
    }
    std::size_t steps = 0;
    while (!work_.empty()) {
      TickNow(t_, steps++);
      const std::size_t n = work_.front();
      work_.pop_front();
      const CodeItem& item = p_.items[n];
      const Flow flow = item.macro ? Flow::Next : FlowOf(t_.core, item.mnemonic);
      const State out = After(item, in_[n]);
      const std::string op0 = item.operands.empty() ? std::string() : item.operands[0];
      if (flow == Flow::Jump) {
        if (const auto target = Target(item, op0)) Reach(*target, out);
        continue;
      }
      if (flow == Flow::Return || WritesPcl(item)) continue;
      if (flow == Flow::Call) {
        if (const auto target = Target(item, op0)) Reach(*target, in_[n]);
      }
      if (flow == Flow::Branch) {
        if (const auto target = Target(item, op0)) Reach(*target, out);
      }
      Reach(n + 1, out);
      if (flow == Flow::Skip) Reach(n + 2, out);
    }
  }

  void CheckStates() {
    for (std::size_t n = 0; n < p_.items.size(); ++n) {
      TickNow(t_, n);
      const CodeItem& item = p_.items[n];
      const State& s = in_[n];
      if (!s.Reached() || item.operands.empty()) continue;
      const std::string& m = item.mnemonic;
      if (IsFileRegisterInstruction(t_.deviceName, m) && t_.reachedFrom && !AccessBitSet(item)) {
        const std::string reg = OperandName(item.operands[0]);
        if (!reg.empty() && !ReachedFromAll(s.banks, item, reg)) {
          Fault(item.line, "a path reaches this line with the bank of " + reg + " not selected: " + TextOf(item.line));
        }
      }
      const Flow flow = FlowOf(t_.core, m);
      if (Paged() && (flow == Flow::Jump || flow == Flow::Call) && !SelectsOwnPage(t_.core, m)) {
        const std::optional<long> address = TargetAddress(item, item.operands[0]);
        if (!address) continue;
        const ValueSet wrong = s.pages & ~kUnknown & ~Only(static_cast<int>(*address / kPageWords));
        if (wrong != 0) {
          Fault(item.line, "a path reaches this jump with the page of " + item.operands[0] +
                               " not selected: " + TextOf(item.line));
        }
      }
    }
  }

  // Whether every bank in `banks` reaches the register. A bank the check
  // cannot tell reaches it on the user's lines; on the compiler's it does
  // when every bank of the device does.
  bool ReachedFromAll(ValueSet banks, const CodeItem& item, const std::string& reg) const {
    if ((banks & kUnknown) != 0 && !(t_.userLine && t_.userLine(item.line))) {
      banks |= (2u << std::clamp(t_.lastBank, 0, kValueLimit - 1)) - 1;
    }
    for (int b = 0; b < kValueLimit; ++b) {
      if ((banks & (1u << b)) == 0) continue;
      const std::optional<bool> reached = t_.reachedFrom(b, reg);
      if (reached && !*reached) return false;
    }
    return true;
  }

  // An 18-series access bit given as 0: the register is reached without BSR.
  bool AccessBitSet(const CodeItem& item) const {
    return AccessOperand(t_.core, item.mnemonic, item.operands) == 0;
  }

  const std::vector<std::string>& lines_;
  const ProgramTarget& t_;
  ProgramItems p_;
  std::vector<State> in_;
  std::deque<std::size_t> work_;
  std::vector<ProgramFault> faults_;
};

}  // namespace

std::vector<ProgramFault> CheckFinishedProgram(const std::vector<std::string>& lines, const ProgramTarget& target) {
  return Checker(lines, target).Run();
}

}  // namespace veldrano::compiler
