// Every comparison template run on the simulator at boundary values against
// the truth table of its operator.
#include <functional>

#include "veldrano/compiler/expr/comparison_generator.h"
#include "veldrano/compiler/expr/condition_test_program.h"
#include "veldrano/compiler/postpass/post_passes.h"

using namespace veldrano;
using namespace veldrano::compiler;
using namespace veldrano::compiler::testing;

namespace {

using Lines = std::vector<std::string>;

// A literal is a kind of its own because it takes no storage and is run with its one fixed value,
// where the variable kinds run through a list.
enum class Kind { Bit, Byte, Word, Long, Literal };

// One side of a comparison: a variable of a kind, or a literal text.
struct Side {
  Kind kind;
  std::string text;       // variable name or literal
  uint32_t literal = 0;   // the literal's value
};

// The lists put neighbours on both sides of each byte boundary and add values that differ in one
// byte. 0x123456 against 0x124456 differs only in the middle byte, 0x3412 is 0x1234 with its bytes
// swapped, and 0xFEFFFF against 0xFFFFFE is smaller although its lower bytes are not, so a stage
// that tests the wrong byte gives a wrong answer.
const std::vector<uint32_t>& Values(Kind kind) {
  static const std::vector<uint32_t> bits{0, 1};
  static const std::vector<uint32_t> bytes{0, 1, 2, 0x7F, 0x80, 254, 255};
  static const std::vector<uint32_t> words{0, 1, 255, 256, 257, 0x1234, 0x1235, 0x3412, 0xFFFE, 0xFFFF};
  static const std::vector<uint32_t> longs{0,       1,        2,        254,      255,      256,      257,
                                           0xFFFE,   0xFFFF,   0x10000,  0x10001,  0x123456, 0x123457, 0x124456,
                                           0x563412, 0xFEFFFF, 0xFFFFFE, 0xFFFFFF};
  switch (kind) {
    case Kind::Bit: return bits;
    case Kind::Byte: return bytes;
    case Kind::Word: return words;
    // A literal would land here too, but RunBlocks takes its value from the Side instead.
    default: return longs;
  }
}

// The literals: boundary values in the dialect's forms.
std::vector<Side> Literals() {
  std::vector<Side> out;
  for (uint32_t v : {0u, 1u, 2u, 254u, 255u, 256u, 257u, 0xFFFEu, 0xFFFFu, 0x10000u, 0x10001u, 0xFFFFFEu, 0xFFFFFFu})
    out.push_back({Kind::Literal, "." + std::to_string(v), v});
  // The remaining forms are hexadecimal, binary and character. Their values are written out by
  // hand, so the truth table does not depend on how the compiler reads the text.
  out.push_back({Kind::Literal, "0x00FF", 0xFF});
  out.push_back({Kind::Literal, "0x1234", 0x1234});
  out.push_back({Kind::Literal, "b'100000000'", 0x100});
  out.push_back({Kind::Literal, "'A'", 'A'});
  return out;
}

bool Holds(const std::string& op, uint32_t l, uint32_t r) {
  if (op == "=") return l == r;
  if (op == ">") return l > r;
  if (op == "<") return l < r;
  if (op == ">=" || op == "=>") return l >= r;
  if (op == "<=" || op == "=<") return l <= r;
  // What is left are the three spellings of not equal: <>, >< and #.
  return l != r;
}

const char* const kOperators[] = {"=", "<>", "><", "#", ">", "<", ">=", "=>", "<=", "=<"};

// Whether the generator has a template for the pair.
bool Expected(const std::string& op, const Side& l, const Side& r) {
  // Bits have templates for equality only, so an ordering operator with a bit on either side must
  // be refused.
  const bool equality = op == "=" || op == "<>" || op == "><" || op == "#";
  if (l.kind == Kind::Literal && r.kind == Kind::Literal) return false;
  if (l.kind == Kind::Bit || r.kind == Kind::Bit) {
    if (!equality) return false;
    if (l.kind == Kind::Bit && r.kind == Kind::Bit) return true;
    const Side& lit = l.kind == Kind::Literal ? l : r;
    // With no literal in the pair, lit is simply the right side, so its kind has to be tested
    // before its value. A bit against .1 is accepted; a bit against .2 or against a byte is
    // refused.
    return lit.kind == Kind::Literal && lit.literal <= 1;
  }
  const Side& lit = l.kind == Kind::Literal ? l : r;
  const Side& other = l.kind == Kind::Literal ? r : l;
  // The byte and word templates have no place for an upper literal byte: .65535 against a byte is
  // accepted, .65536 only against a long.
  if (lit.kind == Kind::Literal && other.kind != Kind::Long) return lit.literal <= 0xFFFF;
  return true;
}

struct Block {
  std::string label;
  std::string op;
  Side left, right;
};

// On the 18-series the blocks go through the relative-jump and the
// pseudo-instruction passes first, as in a compiled program.
class ComparisonRun : public ::testing::TestWithParam<const char*> {
 protected:
  ComparisonRun() : device_(GetParam()), x_(device_), program_(x_, device_) {
    x_.Bit("ta");
    x_.Bit("tb");
    for (const char* n : {"na", "nb"}) x_.Byte(n);
    for (const char* n : {"wa", "wb"}) x_.Word(n);
    for (const char* n : {"la", "lb"}) x_.Long(n);
    // Both targets jump to themselves, and a run is decided as soon as the program counter reaches
    // one of them.
    program_.Head({"LTRUE", "        goto    LTRUE", "LFALSE", "        goto    LFALSE"});
  }

  // Writes one block when the generator has a template; checks the refusal otherwise.
  void Add(const std::string& op, const Side& l, const Side& r) {
    const std::size_t start = x_.Asm().size();
    EmitCompare(x_.c(), x_.Operand(l.text), x_.Operand(r.text), op);
    // Only the lines added by this one call are taken.
    const Lines lines(x_.Asm().begin() + static_cast<std::ptrdiff_t>(start), x_.Asm().end());
    const bool expected = Expected(op, l, r);
    // A refusal has to show in two ways: no lines written and a diagnostic given. An accepted pair
    // must show neither sign.
    EXPECT_EQ(!lines.empty(), expected) << l.text << op << r.text;
    EXPECT_EQ(x_.Diagnostics().empty(), expected) << l.text << op << r.text;
    x_.ClearOutput();
    if (lines.empty()) return;
    const std::string label = "CMP" + std::to_string(count_++);
    pending_.push_back(label);
    pending_.insert(pending_.end(), lines.begin(), lines.end());
    // The order of these two lines matters: a template skips exactly one line, the false one, when
    // the condition holds, and its longer jumps count on that too.
    pending_.push_back("        goto    LFALSE");
    pending_.push_back("        goto    LTRUE");
    blocks_.push_back({label, op, l, r});
    if (pending_.size() > 1500) RunBlocks();
  }

  void Store(qorsim::Simulator& sim, const Side& side, uint32_t value) {
    if (side.kind == Kind::Literal) return;
    if (side.kind == Kind::Bit) {
      SymbolLookupContext lookup = x_.c().Lookup();
      EXPECT_TRUE(FindBitSymbol(lookup, side.text, ""));
      const FoundRegister& f = x_.d().FoundRegister;
      const uint32_t address = static_cast<uint32_t>(f.Bank * (x_.d().BankTopAddress + 1) + f.Address);
      const uint8_t mask = static_cast<uint8_t>(1u << f.Bit);
      // Reads, changes one bit and writes back, since both bit variables may share a register and
      // the second store must not wipe out the first.
      sim.Write(address, static_cast<uint8_t>(value ? sim.Read(address) | mask : sim.Read(address) & ~mask));
      return;
    }
    const int bytes = side.kind == Kind::Byte ? 1 : side.kind == Kind::Word ? 2 : 3;
    const uint32_t address = AddressOf(x_, side.text);
    // The low byte goes to the lowest address, as the templates expect with <L>, <L>+1 and <L>+2:
    // 0x123456 is stored as 0x56, 0x34, 0x12.
    for (int k = 0; k < bytes; ++k) sim.Write(address + static_cast<uint32_t>(k), static_cast<uint8_t>(value >> (8 * k)));
  }

  void RunBlocks() {
    if (pending_.empty()) return;
    const bool qor18 = device_.rfind("18", 0) == 0;
    if (qor18) {
      Compiler& c = x_.c();
      x_.ClearOutput();
      for (const std::string& line : pending_) c.out.Line(line);
      // The $+n distances count template lines, while 18-series program addresses count bytes and
      // a goto takes two words. The jumps are therefore resolved before the pseudo-instructions
      // are expanded.
      ResolveRelativeJumps(c);
      ExpandQor18PseudoOps(c);
      EXPECT_TRUE(x_.Diagnostics().empty()) << ::testing::PrintToString(x_.Diagnostics());
      pending_ = x_.Asm();
      x_.ClearOutput();
    }
    program_.Append(pending_);
    pending_.clear();
    auto sim = program_.Assemble("part" + std::to_string(part_++),
                                 qor18 ? qorsim::Device18F452() : qorsim::Device16F877A());
    const uint32_t yes = sim->LabelAddress("LTRUE"), no = sim->LabelAddress("LFALSE");
    for (const Block& b : blocks_) {
      const std::vector<uint32_t> lits{b.left.literal};
      const std::vector<uint32_t> rits{b.right.literal};
      const auto& lv = b.left.kind == Kind::Literal ? lits : Values(b.left.kind);
      const auto& rv = b.right.kind == Kind::Literal ? rits : Values(b.right.kind);
      for (uint32_t l : lv)
        for (uint32_t r : rv) {
          // Each pair starts from a reset, so no flag or value of the previous pair can decide the
          // result. The program counter is set after it.
          sim->Reset();
          Store(*sim, b.left, l);
          Store(*sim, b.right, r);
          sim->SetPc(sim->LabelAddress(b.label));
          // The step limit ends a run that reaches neither target; the assertion after the loop
          // then reports its label.
          for (int step = 0; step < 100 && sim->Pc() != yes && sim->Pc() != no; ++step) sim->Step();
          ASSERT_TRUE(sim->Pc() == yes || sim->Pc() == no) << b.label;
          // The operands and the operator are passed as written in the source, so a mistake in
          // turning < or <= round shows up here.
          EXPECT_EQ(sim->Pc() == yes, Holds(b.op, l, r))
              << b.left.text << " " << b.op << " " << b.right.text << " with " << l << ", " << r;
          ++runs_;
        }
    }
    blocks_.clear();
  }

  // The order of these three members matters: x_ is built from device_, and program_ from both.
  std::string device_;
  ExprDevice x_;
  TestProgram program_;
  Lines pending_;
  std::vector<Block> blocks_;
  int count_ = 0, part_ = 0, runs_ = 0;
};

TEST_P(ComparisonRun, VariablesAgainstVariables) {
  const Side sides[] = {{Kind::Bit, "ta"},  {Kind::Byte, "na"}, {Kind::Word, "wa"}, {Kind::Long, "la"}};
  const Side others[] = {{Kind::Bit, "tb"}, {Kind::Byte, "nb"}, {Kind::Word, "wb"}, {Kind::Long, "lb"}};
  for (const char* op : kOperators)
    for (const Side& l : sides)
      for (const Side& r : others) Add(op, l, r);
  // Runs the last batch, which has not reached the line limit in Add.
  RunBlocks();
  // Guards against a test that passes because nothing ran. The value lists give 12250 runs for
  // bytes, words and longs and 16 for the bit pair.
  EXPECT_GT(runs_, 5000);
}

TEST_P(ComparisonRun, VariablesAgainstLiterals) {
  const Side sides[] = {{Kind::Bit, "ta"}, {Kind::Byte, "na"}, {Kind::Word, "wa"}, {Kind::Long, "la"}};
  for (const char* op : kOperators)
    for (const Side& v : sides)
      for (const Side& lit : Literals()) {
        Add(op, v, lit);
        // Both orders are needed, because a literal on the left has templates of its own.
        Add(op, lit, v);
      }
  RunBlocks();
  EXPECT_GT(runs_, 5000);
}

INSTANTIATE_TEST_SUITE_P(Devices, ComparisonRun, ::testing::Values("16F877A", "18F452"));

}  // namespace
