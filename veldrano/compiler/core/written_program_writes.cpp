// What one instruction of the written program writes, from what is known
// before it, and what is known after it.
#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "veldrano/base/runtime_text.h"
#include "veldrano/compiler/core/asm_numbers.h"
#include "veldrano/compiler/core/asm_words.h"
#include "veldrano/compiler/core/written_program.h"
#include "veldrano/compiler/core/written_program_tracked.h"

namespace veldrano::compiler {
namespace {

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

bool IsNameStart(char ch) { return std::isalpha(static_cast<unsigned char>(ch)) || ch == '_'; }

// An operand expression read as the assembler reads it, the names by
// `nameValue`. `named` says a name stood in it.
class Expression {
 public:
  Expression(std::string_view text, const std::function<std::optional<long>(std::string_view)>& nameValue)
      : t_(text), name_(nameValue) {}
  std::optional<long> Value() {
    std::optional<long> v = Or();
    Blanks();
    if (at_ != t_.size()) return std::nullopt;
    return v;
  }
  bool named = false;
  bool byteTaken = false;  // LOW, HIGH, UPPER or & took part of a value

 private:
  void Blanks() {
    while (at_ < t_.size() && (t_[at_] == ' ' || t_[at_] == '\t')) ++at_;
  }
  bool Take(std::string_view op) {
    Blanks();
    if (t_.substr(at_, op.size()) != op) return false;
    // << and >> are not < and >; && and || are not & and |.
    if (op.size() == 1 && at_ + 1 < t_.size() && t_[at_ + 1] == op[0]) return false;
    at_ += op.size();
    return true;
  }
  using Op = long (*)(long, long);
  std::optional<long> Binary(std::optional<long> (Expression::*next)(),
                             std::initializer_list<std::pair<std::string_view, Op>> ops) {
    std::optional<long> v = (this->*next)();
    for (;;) {
      bool found = false;
      for (const auto& [text, op] : ops) {
        if (!Take(text)) continue;
        const std::optional<long> r = (this->*next)();
        v = v && r ? std::optional<long>(op(*v, *r)) : std::nullopt;
        found = true;
        break;
      }
      if (!found) return v;
    }
  }
  std::optional<long> Or() { return Binary(&Expression::Xor, {{"|", [](long a, long b) { return a | b; }}}); }
  std::optional<long> Xor() { return Binary(&Expression::And, {{"^", [](long a, long b) { return a ^ b; }}}); }
  std::optional<long> And() {
    const std::size_t start = at_;
    std::optional<long> v = Binary(&Expression::Shift, {{"&", [](long a, long b) { return a & b; }}});
    if (t_.substr(start, at_ - start).find('&') != std::string_view::npos) byteTaken = true;
    return v;
  }
  std::optional<long> Shift() {
    return Binary(&Expression::Sum, {{"<<", [](long a, long b) { return b >= 0 && b < 32 ? a << b : 0L; }},
                                     {">>", [](long a, long b) { return b >= 0 && b < 32 ? a >> b : 0L; }}});
  }
  std::optional<long> Sum() {
    return Binary(&Expression::Product,
                  {{"+", [](long a, long b) { return a + b; }}, {"-", [](long a, long b) { return a - b; }}});
  }
  std::optional<long> Product() {
    return Binary(&Expression::Unary, {{"*", [](long a, long b) { return a * b; }},
                                       {"/", [](long a, long b) { return b == 0 ? 0L : a / b; }},
                                       {"%", [](long a, long b) { return b == 0 ? 0L : a % b; }}});
  }
  std::optional<long> Unary() {
    Blanks();
    if (Take("-")) {
      const std::optional<long> v = Unary();
      return v ? std::optional<long>(-*v) : std::nullopt;
    }
    if (Take("~")) {
      const std::optional<long> v = Unary();
      return v ? std::optional<long>(~*v) : std::nullopt;
    }
    if (Take("+")) return Unary();
    const std::size_t start = at_;
    std::size_t end = at_;
    while (end < t_.size() && IsWordCharacter(t_[end])) ++end;
    const std::string word = vb::UCase(t_.substr(start, end - start));
    const int shift = word == "LOW" ? 0 : word == "HIGH" ? 8 : word == "UPPER" ? 16 : -1;
    if (shift >= 0 && end < t_.size() && (t_[end] == ' ' || t_[end] == '\t' || t_[end] == '(')) {
      at_ = end;
      byteTaken = true;
      const std::optional<long> v = Unary();
      return v ? std::optional<long>((*v >> shift) & 0xFF) : std::nullopt;
    }
    return Primary();
  }
  std::optional<long> Primary() {
    Blanks();
    if (at_ >= t_.size()) return std::nullopt;
    if (t_[at_] == '(') {
      ++at_;
      const std::optional<long> v = Or();
      if (!Take(")")) return std::nullopt;
      return v;
    }
    const std::size_t start = at_;
    if (t_[at_] == '\'') {
      const std::size_t close = t_.find('\'', at_ + 1);
      if (close == std::string_view::npos) return std::nullopt;
      at_ = close + 1;
      return AssemblerNumber(t_.substr(start, at_ - start));
    }
    if (t_[at_] == '.') ++at_;
    while (at_ < t_.size() && IsWordCharacter(t_[at_])) ++at_;
    // H'1F', D'10', B'101' ...
    if (at_ - start == 1 && at_ < t_.size() && t_[at_] == '\'') {
      const std::size_t close = t_.find('\'', at_ + 1);
      if (close == std::string_view::npos) return std::nullopt;
      at_ = close + 1;
      return AssemblerNumber(t_.substr(start, at_ - start));
    }
    const std::string_view word = t_.substr(start, at_ - start);
    if (word.empty()) return std::nullopt;
    if (IsNameStart(word[0])) {
      if (const std::optional<long> v = name_(word)) {
        named = true;
        return v;
      }
    }
    return AssemblerNumber(word);
  }

  std::string_view t_;
  std::size_t at_ = 0;
  const std::function<std::optional<long>(std::string_view)>& name_;
};

// A byte as the signed offset PLUSW adds.
long SignedByte(long v) { return (v & 0x80) != 0 ? (v & 0xFF) - 0x100 : (v & 0xFF); }

// What an instruction leaves in its destination from the register's value
// `f` and W; nullopt when either is not known or the rule is not followed.
std::optional<long> ResultOf(const std::string& m, std::optional<long> f, std::optional<long> w) {
  std::optional<long> r;
  if (m == "MOVWF") r = w;
  else if (m == "CLRF") r = 0;
  else if (m == "SETF") r = 0xFF;
  else if (!f) return std::nullopt;
  else if (m == "MOVF") r = f;
  else if (m == "INCF" || m == "INCFSZ" || m == "INFSNZ") r = *f + 1;
  else if (m == "DECF" || m == "DECFSZ" || m == "DCFSNZ") r = *f - 1;
  else if (m == "COMF") r = ~*f;
  else if (m == "NEGF") r = -*f;
  else if (m == "SWAPF") r = ((*f & 0x0F) << 4) | ((*f >> 4) & 0x0F);
  else if (!w) return std::nullopt;
  else if (m == "ADDWF") r = *f + *w;
  else if (m == "SUBWF") r = *f - *w;
  else if (m == "ANDWF") r = *f & *w;
  else if (m == "IORWF") r = *f | *w;
  else if (m == "XORWF") r = *f ^ *w;
  if (!r) return std::nullopt;
  return *r & 0xFF;
}

// W after a literal instruction, from W before.
std::optional<long> LiteralResult(const std::string& m, std::optional<long> k, std::optional<long> w) {
  if (!k) return std::nullopt;
  if (m == "MOVLW" || m == "RETLW") return *k & 0xFF;
  if (!w) return std::nullopt;
  if (m == "ADDLW") return (*w + *k) & 0xFF;
  if (m == "SUBLW") return (*k - *w) & 0xFF;
  if (m == "ANDLW") return *w & *k & 0xFF;
  if (m == "IORLW") return (*w | *k) & 0xFF;
  if (m == "XORLW") return (*w ^ *k) & 0xFF;
  return std::nullopt;
}

}  // namespace

bool IsFilePointerName(CoreWidth core, const std::string& name) {
  return IndirectOf(core, name) || PointerByteOf(core, name);
}

std::optional<long> WrittenProgram::OperandValue(std::string_view operand) const {
  const std::function<std::optional<long>(std::string_view)> name = [this](std::string_view n) {
    return AddressOf(n);
  };
  Expression e(TrimBlanks(operand), name);
  return e.Value();
}

// The full address a file operand reaches: a number, a name of the map, or
// an expression of them (wa+1, LOW PIE1, (PIE1)). On the 18 series a byte
// address is the access bank's unless the operand says the bank of BSR
// (then nullopt: the caller places it by BSR); `full` is movff's twelve bits.
std::optional<long> WrittenProgram::FileAddress(std::string_view operand, std::string_view access, bool full) const {
  const std::function<std::optional<long>(std::string_view)> lookup = [this](std::string_view n) {
    return AddressOf(n);
  };
  Expression e(TrimBlanks(operand), lookup);
  std::optional<long> v = e.Value();
  if (!v) return std::nullopt;
  // A name stands for its full address; a byte taken of it is a byte address.
  const bool named = e.named && !e.byteTaken;
  if (core_ == CoreWidth::Bits14) return *v & 0x1FF;
  if (full || named || *v > 0xFF) return *v & 0xFFF;
  const std::string a = vb::UCase(TrimBlanks(access));
  const bool banked = a == "BANKED" || a == "B" || (AssemblerNumber(a).value_or(0) & 1) != 0;
  if (banked) return std::nullopt;
  return *v >= 0x80 ? 0xF00 | *v : *v;
}

// A mirror's address as its register's own; any other address as it is.
long WrittenProgram::OwnAddress(long address) const {
  const std::string name = NameAt(address);
  if (name.empty()) return address;
  return AddressOf(name).value_or(address);
}

// A write at a known address: its register's name, a mirror's address as
// its register's own.
LineWrite WrittenProgram::AtAddress(long address) const {
  LineWrite w;
  w.address = address;
  w.name = NameAt(address);
  if (!w.name.empty())
    if (const std::optional<long> own = AddressOf(w.name)) w.address = *own;
  return w;
}

std::vector<LineWrite> WrittenProgram::Place(std::string_view operand, std::string_view access, bool full,
                                             const Tracked& state) const {
  LineWrite w;
  std::optional<long> address = FileAddress(operand, access, full);
  const std::string trimmed(TrimBlanks(operand));
  // A 14-bit address below 0x80, by a number or an expression that is not
  // a name's own address (EEADR & 0x7F), is in the bank RP1:RP0 select;
  // while that is not known, in any bank.
  std::optional<long> number = AssemblerNumber(trimmed);
  if (!number && core_ == CoreWidth::Bits14) {
    const std::function<std::optional<long>(std::string_view)> lookup = [this](std::string_view n) {
      return AddressOf(n);
    };
    Expression e(trimmed, lookup);
    if (const std::optional<long> v = e.Value(); v && (!e.named || e.byteTaken)) number = *v;
  }
  if (core_ == CoreWidth::Bits14 && number && *number >= 0 && *number < 0x80) {
    if (state.bank) address = *state.bank * 0x80 + *number;
    else w.anyBank = true;
  }
  // An 18-series byte address in the bank of BSR.
  if (core_ == CoreWidth::Bits16 && !address && !full) {
    const std::optional<long> byte = OperandValue(trimmed);
    if (byte && *byte >= 0 && *byte <= 0xFF) {
      if (!state.bsr) {
        w.unknown = true;
        return {w};
      }
      address = (*state.bsr & 0x0F) << 8 | *byte;
    }
  }
  std::string name = address ? NameAt(*address) : std::string();
  if (name.empty() && !address) {
    // A name the map does not have stands as written; an expression the
    // reader cannot evaluate is no place.
    const bool plainName = !trimmed.empty() && IsNameStart(trimmed[0]) &&
                           std::all_of(trimmed.begin(), trimmed.end(), [](char ch) { return IsWordCharacter(ch); });
    if (!plainName) {
      w.unknown = true;
      return {w};
    }
    name = FileOperandName(core_, operand, access, full);
  }
  w.address = address.value_or(-1);
  // A mirror's address as its register's own.
  if (!name.empty())
    if (const std::optional<long> own = AddressOf(name)) w.address = *own;
  w.name = name;
  const auto indirect = IndirectOf(core_, vb::UCase(name));
  if (!indirect) return {w};
  // Through a file pointer: where it points, when that is known.
  LineWrite through;
  through.throughPointer = true;
  const int p = indirect->first;
  if (core_ == CoreWidth::Bits14 && highBanks_ && !state.irp && state.low[0]) {
    // The IRP bit not known: FSR's address in banks 0 and 1 or in 2 and 3.
    std::vector<LineWrite> both;
    for (const long bank : {0L, 0x100L}) {
      LineWrite one = AtAddress(bank | (*state.low[0] & 0xFF));
      one.throughPointer = true;
      if (both.empty() || both.front().address != one.address) both.push_back(std::move(one));
    }
    return both;
  }
  std::optional<long> at = state.Pointer(core_, p, highBanks_);
  if (at && indirect->second == Indirect::PreIncrement) at = (*at + 1) & 0xFFF;
  if (at && indirect->second == Indirect::PlusW)
    at = state.w ? std::optional<long>((*at + SignedByte(*state.w)) & 0xFFF) : std::nullopt;
  if (!at) {
    through.unknown = true;
    return {through};
  }
  LineWrite placed = AtAddress(*at);
  placed.throughPointer = true;
  return {placed};
}

std::optional<long> WrittenProgram::TrackedValue(const Tracked& state, const std::string& name) const {
  if (const auto pointer = PointerByteOf(core_, name))
    return pointer->second ? state.high[pointer->first] : state.low[pointer->first];
  if (name == "BSR") return state.bsr;
  if (name == "WREG") return state.w;
  return std::nullopt;
}

void WrittenProgram::SetTracked(Tracked& state, const std::string& name, std::optional<long> value) const {
  if (value) *value &= 0xFF;
  if (const auto pointer = PointerByteOf(core_, name)) {
    (pointer->second ? state.high[pointer->first] : state.low[pointer->first]) =
        value && pointer->second ? std::optional<long>(*value & 0x0F) : value;
  } else if (name == "BSR") {
    state.bsr = value ? std::optional<long>(*value & 0x0F) : std::nullopt;
  } else if (name == "WREG") {
    state.w = value;
  } else if (name == "STATUS" && core_ == CoreWidth::Bits14) {
    state.bank = value ? std::optional<long>((*value >> 5) & 3) : std::nullopt;
    state.irp = value ? std::optional<long>((*value >> 7) & 1) : std::nullopt;
  }
}

void WrittenProgram::Step(const AsmStatement& s, Tracked& state, std::vector<LineWrite>* writes,
                          std::vector<PointerLoad>* loads, bool& wild) const {
  if (s.mnemonic.empty() || macros_.contains(s.mnemonic)) return;
  const bool wide = core_ == CoreWidth::Bits16;
  const auto record = [writes](LineWrite w) {
    if (writes) writes->push_back(std::move(w));
  };
  const auto named = [this](const std::string& name, WriteKind kind, int bit) {
    LineWrite w;
    w.kind = kind;
    w.name = name;
    w.address = AddressOf(name).value_or(-1);
    w.bit = bit;
    return w;
  };
  const std::optional<long> first = s.operands.empty() ? std::nullopt : OperandValue(s.operands[0]);
  // The selection directives: the bank bits or BSR, IRP, PCLATH's page bits.
  if (s.mnemonic == "BANKSEL") {
    if (!wide) {
      state.bank = first ? std::optional<long>((*first >> 7) & 3) : std::nullopt;
      const WriteKind rp0 = !first ? WriteKind::BitToggle : ((*first >> 7) & 1) ? WriteKind::BitSet : WriteKind::BitClear;
      const WriteKind rp1 = !first ? WriteKind::BitToggle : ((*first >> 8) & 1) ? WriteKind::BitSet : WriteKind::BitClear;
      record(named("STATUS", rp0, 5));
      record(named("STATUS", rp1, 6));
    } else {
      state.bsr = first ? std::optional<long>((*first >> 8) & 0x0F) : std::nullopt;
      LineWrite w = named("BSR", WriteKind::Whole, -1);
      w.value = state.bsr;
      record(std::move(w));
    }
    return;
  }
  if (s.mnemonic == "BANKISEL") {
    if (wide) return;
    state.irp = first ? std::optional<long>((*first >> 8) & 1) : std::nullopt;
    record(named("STATUS", !first ? WriteKind::BitToggle : (*first >> 8) & 1 ? WriteKind::BitSet : WriteKind::BitClear,
                 7));
    return;
  }
  if (s.mnemonic == "PAGESEL" || s.mnemonic == "PAGESELW") {
    if (wide) return;
    if (s.mnemonic == "PAGESELW") {
      state.w.reset();
      record(named("PCLATH", WriteKind::Whole, -1));
    } else {
      record(named("PCLATH", WriteKind::BitToggle, 3));
      record(named("PCLATH", WriteKind::BitToggle, 4));
    }
    return;
  }
  const std::optional<InstructionKind> kind = KindOf(core_, s.mnemonic);
  if (!kind) {
    // An element of an array by the include file's macro (movwf@ tab,i):
    // a write somewhere in the array, named by its first element.
    const std::size_t at = s.mnemonic.find('@');
    if (at == std::string::npos || at == 0 || s.operands.size() < 2) return;
    const std::string instruction = s.mnemonic.substr(0, at) + s.mnemonic.substr(at + 1);
    std::vector<std::string> operands = {s.operands[0]};
    if (s.operands.size() > 2) operands.push_back(s.operands[2]);
    const RegisterWrite r = WrittenRegister(core_, instruction, operands);
    if (r.kind == WriteKind::None) return;
    for (LineWrite& w : Place(s.operands[0], {}, false, state)) {
      w.kind = r.kind;
      record(std::move(w));
    }
    return;
  }
  if (s.mnemonic == "LFSR" && s.operands.size() >= 2) {
    const std::optional<long> n = AssemblerNumber(TrimBlanks(s.operands[0]));
    const std::optional<long> k = OperandValue(s.operands[1]);
    if (n && *n >= 0 && *n < kPointers) {
      const int p = static_cast<int>(*n);
      state.low[p] = k ? std::optional<long>(*k & 0xFF) : std::nullopt;
      state.high[p] = k ? std::optional<long>((*k >> 8) & 0x0F) : std::nullopt;
      if (k && loads) loads->push_back({OwnAddress(*k & 0xFFF), *k & 0xFF});
    }
  }
  const std::optional<long> wBefore = state.w;
  const RegisterWrite r = WrittenRegister(core_, s.mnemonic, s.operands);
  if (r.kind != WriteKind::None) {
    std::vector<LineWrite> placed;
    if (s.mnemonic == "MOVLB") {
      LineWrite w = named("BSR", WriteKind::Whole, -1);
      w.value = first ? std::optional<long>(*first & 0x0F) : std::nullopt;
      placed.push_back(std::move(w));
    } else {
      const bool second = s.mnemonic == "MOVFF";
      const auto operand = [&s](std::size_t k) {
        return k < s.operands.size() ? std::string_view(s.operands[k]) : std::string_view();
      };
      // The access operand follows f (f,a) or f and d or b (f,d,a / f,b,a).
      const std::string_view access = second                                 ? std::string_view()
                                      : kind->layout == OperandLayout::File ? operand(1)
                                                                             : operand(2);
      placed = Place(r.file, access, second && wide, state);
    }
    for (LineWrite& w : placed) {
      w.kind = r.kind;
      w.bit = r.bit;
      if (r.kind != WriteKind::Whole && !s.operands.empty() && map_.bitOf && !w.unknown) {
        // A bit by its name alone (bsf I2C_Error, the 18 series' access
        // operand after it): its register and number by the map.
        const std::string_view firstOperand = TrimBlanks(s.operands[0]);
        const std::optional<DataPlace> bitNamed = AssemblerNumber(firstOperand) || AddressOf(firstOperand)
                                                      ? std::nullopt
                                                      : map_.bitOf(firstOperand);
        if (bitNamed) {
          w.address = bitNamed->address;
          w.bit = bitNamed->bit;
          if (std::string at = NameAt(bitNamed->address); !at.empty()) w.name = std::move(at);
        } else if (w.bit < 0 && s.operands.size() > 1) {
          if (const std::optional<DataPlace> bit = map_.bitOf(TrimBlanks(s.operands[1]))) w.bit = bit->bit;
        }
      }
    }
    // The value the line leaves in its register, where one place is written.
    const bool one = placed.size() == 1 && !placed[0].unknown;
    const std::string written = one ? vb::UCase(placed[0].name) : std::string();
    std::optional<long> before = one ? TrackedValue(state, written) : std::nullopt;
    if (one && written == "STATUS" && !wide) before.reset();
    std::optional<long> after;
    if (r.kind == WriteKind::Whole) {
      if (s.mnemonic == "MOVFF") {
        const std::optional<long> from = FileAddress(s.operands.empty() ? "" : s.operands[0], {}, true);
        after = from ? TrackedValue(state, NameAt(*from)) : std::nullopt;
      } else if (s.mnemonic == "MOVLB") {
        after = placed[0].value;
      } else {
        after = ResultOf(s.mnemonic, before, wBefore);
      }
      for (LineWrite& w : placed) {
        if (s.mnemonic == "MOVWF") w.value = wBefore;
        else if (s.mnemonic == "CLRF") w.value = 0;
        else if (s.mnemonic == "SETF") w.value = 0xFF;
        else if (s.mnemonic == "MOVLB") w.value = after;
      }
    } else if (before && r.bit >= 0) {
      const long mask = 1L << r.bit;
      after = r.kind == WriteKind::BitSet ? (*before | mask) : r.kind == WriteKind::BitClear ? (*before & ~mask)
                                                                                               : (*before ^ mask);
    }
    if (one) {
      if (written == "STATUS" && !wide) {
        // The bank and IRP bits of STATUS.
        const LineWrite& w = placed[0];
        const bool bitWrite = w.kind == WriteKind::BitSet || w.kind == WriteKind::BitClear;
        if ((w.bit == 5 || w.bit == 6) && bitWrite) {
          const long mask = w.bit == 5 ? 1 : 2;
          if (state.bank) state.bank = w.kind == WriteKind::BitSet ? (*state.bank | mask) : (*state.bank & ~mask);
        } else if (w.bit == 7 && bitWrite) {
          state.irp = w.kind == WriteKind::BitSet ? 1 : 0;
        } else if (w.kind == WriteKind::Whole || w.bit < 0 || w.kind == WriteKind::BitToggle) {
          SetTracked(state, "STATUS", w.kind == WriteKind::Whole ? w.value : std::nullopt);
        }
      } else {
        SetTracked(state, written, after);
      }
      if (const auto pointer = PointerByteOf(core_, written); pointer && TrackedValue(state, written) && loads) {
        const std::optional<long> whole = state.Pointer(core_, pointer->first, highBanks_);
        loads->push_back({whole ? OwnAddress(*whole) : -1, state.low[pointer->first].value_or(-1)});
      }
    } else {
      // A write the reader cannot place, or one of two places, may change
      // what it follows.
      for (const LineWrite& w : placed) {
        if (w.unknown) {
          const std::optional<long> w0 = state.w;
          state.Forget();
          state.w = wide ? std::nullopt : w0;
        } else {
          SetTracked(state, vb::UCase(w.name), std::nullopt);
        }
      }
    }
    // A write of the program counter's low byte jumps where the reader
    // cannot follow. (A write through a pointer it cannot place is taken as
    // data: the program's own code does not jump so.)
    for (const LineWrite& w : placed)
      if (!w.unknown && vb::UCase(w.name) == "PCL") wild = true;
    for (LineWrite& w : placed) record(std::move(w));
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
    record(std::move(w));
  }
  // W after the line.
  if (kind->layout == OperandLayout::Literal &&
      std::find(kLiteralKeepsW.begin(), kLiteralKeepsW.end(), s.mnemonic) == kLiteralKeepsW.end()) {
    state.w = LiteralResult(s.mnemonic, first, wBefore);
  } else if (s.mnemonic == "CLRW") {
    state.w = 0;
  } else if (s.mnemonic == "DAW") {
    state.w.reset();
  } else if (kind->layout == OperandLayout::FileDestination && r.kind == WriteKind::None) {
    // The result in W: of a register the reader follows, else not known.
    const std::optional<long> at = s.operands.empty() ? std::nullopt : FileAddress(s.operands[0], {}, false);
    const std::optional<long> f = at ? TrackedValue(state, NameAt(*at)) : std::nullopt;
    state.w = ResultOf(s.mnemonic, f, wBefore);
  }
}

}  // namespace veldrano::compiler
